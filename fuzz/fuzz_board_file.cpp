// Fuzzes the saved-board reader with files of any content. It must take
// exactly the 98-byte boards whose cells are all -1, 0 or 1, read them as
// 16-bit little-endian cells column by column, and leave the board as it was
// for anything else; and say why it refused a file exactly when it does.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/board_file.h"

namespace {

// One file, rewritten for every input: in memory, so that the fuzzer is not
// held up by the disk, but opened by its name like any other.
class ScratchFile {
public:
    ScratchFile() : fd_(memfd_create("pelligran-fuzz-board", MFD_CLOEXEC)) {
        if (fd_ < 0) std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~ScratchFile() { close(fd_); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const char* write(const std::uint8_t* data, std::size_t size) {
        if (ftruncate(fd_, 0) != 0) std::abort();
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<std::size_t>(n);
        }
        return path_.c_str();
    }

private:
    int fd_;
    std::string path_;
};

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "board file: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile file;

    // What the file ought to give: the cells as written, and whether they are a board.
    std::int16_t expected[7][7] = {};
    bool board_like = size == formats::kBoardFileSize;
    for (int c = 0; c < 7 && board_like; ++c) {
        for (int r = 0; r < 7; ++r) {
            const std::size_t at = 14 * static_cast<std::size_t>(c) + 2 * static_cast<std::size_t>(r);
            expected[c][r] = static_cast<std::int16_t>(data[at] | data[at + 1] << 8);
            if (expected[c][r] < -1 || expected[c][r] > 1) board_like = false;
        }
    }

    // A pattern no board has, to see whether a refusal wrote anything.
    std::int16_t cells[7][7];
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) cells[c][r] = static_cast<std::int16_t>(0x5A00 + 7 * c + r);
    std::int16_t before[7][7];
    std::memcpy(before, cells, sizeof cells);

    const char* path = file.write(data, size);
    const int taken = formats::read_board(path, cells);
    if (taken != 0 && taken != 1) fault("a result other than 0 or 1");
    if (taken && !board_like) fault("took a file that is not a saved board");
    if (!taken && board_like) fault("refused a saved board");
    if (taken && std::memcmp(cells, expected, sizeof cells) != 0) fault("read other cells than the file holds");
    if (!taken && std::memcmp(cells, before, sizeof cells) != 0) fault("a refused file changed the board");
    if (formats::board_file_problem(path).empty() != board_like) fault("the problem told disagrees with the reader");
    return 0;
}
