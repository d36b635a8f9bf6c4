// The board file on disk, through the file layer's descriptors so that
// every step of a save can be checked and a failed one leaves nothing behind.
#include "formats/board_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "formats/files.h"
#include "formats/system_files.h"

namespace formats {

namespace {

// Field by field, low byte first, so a file is the same on every machine.
void encode(const std::int16_t cells[7][7], unsigned char bytes[kBoardFileSize]) {
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 7; ++r) {
            const auto value = static_cast<std::uint16_t>(cells[c][r]);
            bytes[14 * c + 2 * r] = static_cast<unsigned char>(value & 0xFF);
            bytes[14 * c + 2 * r + 1] = static_cast<unsigned char>(value >> 8);
        }
    }
}

std::int16_t cell_at(const unsigned char bytes[kBoardFileSize], std::size_t offset) {
    return static_cast<std::int16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// "1 byte", "5,242,880 bytes".
std::string byte_count(long long count) {
    std::string digits = std::to_string(count);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return digits + (count == 1 ? " byte" : " bytes");
}

std::string size_problem(long long size) {
    return "it is " + byte_count(size) + ", and a board file is exactly " + byte_count(kBoardFileSize);
}

// Takes the cells of a board's bytes into `cells` and returns ""; or says
// which cell is none of the three, with `cells` untouched.
std::string decode(const unsigned char bytes[kBoardFileSize], std::int16_t cells[7][7]) {
    for (std::size_t offset = 0; offset < kBoardFileSize; offset += 2) {
        const std::int16_t value = cell_at(bytes, offset);
        if (value < -1 || value > 1) {
            return "the cell in column " + std::to_string(offset / 14 + 1) + ", row " +
                   std::to_string(offset % 14 / 2 + 1) + " (from the top left) holds " + std::to_string(value) +
                   ", which is neither a marble (1), a hole (0) nor outside the board (-1)";
        }
    }
    for (std::size_t c = 0; c < 7; ++c) {
        for (std::size_t r = 0; r < 7; ++r) cells[c][r] = cell_at(bytes, 14 * c + 2 * r);
    }
    return {};
}

// Reads a board from `fd` to its end, or one byte past a board to notice a
// file that grew since it was looked at; "" or why it holds none, with
// errno the system's reason for a read that failed and 0 otherwise.
std::string read_cells_from(int fd, std::int16_t cells[7][7]) {
    unsigned char bytes[kBoardFileSize + 1];
    const ssize_t got = formats::read_all(fd, bytes, sizeof bytes);
    if (got < 0) return "it cannot be read";
    errno = 0;
    if (got > static_cast<ssize_t>(kBoardFileSize)) return "it is longer than a board file's " + byte_count(kBoardFileSize);
    if (got != static_cast<ssize_t>(kBoardFileSize)) return size_problem(got);
    return decode(bytes, cells);
}

// The same for the file `name`, which must be a regular file of 98 bytes.
std::string read_cells(const char* name, std::int16_t cells[7][7]) {
    const int fd = open_descriptor(name, OpenFor::reading_without_waiting, 0);
    if (fd < 0 && errno == EISDIR) {  // Windows opens no folder
        errno = 0;
        return "it is not a plain file";
    }
    if (fd < 0) return "it cannot be opened";
    struct stat st;
    std::string problem;
    if (fstat(fd, &st) != 0) {
        problem = "it cannot be read";
    } else if (errno = 0; !S_ISREG(st.st_mode)) {
        problem = "it is not a plain file";
    } else if (st.st_size != static_cast<off_t>(kBoardFileSize)) {
        problem = size_problem(st.st_size);
    } else {
        problem = read_cells_from(fd, cells);
    }
    const int error = errno;
    close(fd);
    errno = error;
    return problem;
}

}  // namespace

int write_board(const char* name, const std::int16_t cells[7][7]) {
    unsigned char bytes[kBoardFileSize];
    encode(cells, bytes);
    return formats::replace_file(name, {reinterpret_cast<const char*>(bytes), sizeof bytes}, false) == 0;
}

int read_board(const char* name, std::int16_t cells[7][7]) { return read_cells(name, cells).empty() ? 1 : 0; }

int read_board_from(int fd, std::int16_t cells[7][7]) { return read_cells_from(fd, cells).empty() ? 1 : 0; }

std::string board_file_problem(const char* name) {
    std::int16_t cells[7][7];
    return read_cells(name, cells);
}

}  // namespace formats
