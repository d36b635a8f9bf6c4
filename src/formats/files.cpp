// The file handling both systems share, over the calls of system_files.h.
#include "formats/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <utility>

#include "formats/system_files.h"

namespace formats {

namespace {

// The folder part of a path with its separator, or "" for the working directory.
std::string folder_of(const std::string& path) {
    const std::size_t end = path.find_last_of(kPathSeparators);
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// The errno of a failed call, or EIO for a write that gave up without one.
int failure_errno() { return errno != 0 ? errno : EIO; }

int write_into_device(const char* name, std::string_view bytes) {
    const int fd = open_descriptor(name, OpenFor::writing_in_place, 0666);
    if (fd < 0) return errno;
    errno = 0;
    int error = write_all(fd, bytes.data(), bytes.size()) ? 0 : failure_errno();
    if (close(fd) != 0 && error == 0) error = errno;
    return error;
}

// The length of the UTF-8 sequence of a printable character at the start of
// `text`, or 0 for a byte that must be escaped.
std::size_t printable_length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    std::size_t length = 0;
    char32_t point = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        point = point << 6 | (byte(i) & 0x3F);
    }
    const bool shortest = (length == 3 && point >= 0x800) || (length == 4 && point >= 0x10000) || length == 2;
    const bool c1_control = point >= 0x80 && point <= 0x9F;
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    return shortest && !c1_control && !surrogate && point <= 0x10FFFF ? length : 0;
}

}  // namespace

mode_t new_file_mode() { return system_new_file_mode(); }

int create_temporary(const std::string& prefix, mode_t mode, std::string& path) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::minstd_rand random(static_cast<std::minstd_rand::result_type>(
        std::random_device{}() ^ std::chrono::steady_clock::now().time_since_epoch().count()));
    constexpr int kMostTries = 100;
    for (int tries = 0; tries < kMostTries; ++tries) {
        path = prefix;
        for (int i = 0; i < 6; ++i) path += kLetters[random() % (sizeof kLetters - 1)];
        const int fd = open_descriptor(path.c_str(), OpenFor::creating_new, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool write_all(int fd, const void* bytes, std::size_t size) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        const ssize_t n = write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

ssize_t read_all(int fd, void* bytes, std::size_t size) {
    auto* at = static_cast<unsigned char*>(bytes);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, at + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

int read_to_end(int fd, std::size_t limit, std::string& text) {
    constexpr std::size_t kBlock = 64 * 1024;
    text.clear();
    for (;;) {
        // One byte past the limit tells a file of exactly the limit from a longer one.
        const std::size_t wanted = std::min(kBlock, limit + 1 - text.size());
        const std::size_t had = text.size();
        text.resize(had + wanted);
        const ssize_t n = read(fd, text.data() + had, wanted);
        text.resize(had + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        if (text.size() > limit) return EFBIG;
    }
}

int read_file(const std::string& name, std::size_t limit, std::string& text) {
    if (name == "-") return read_to_end(STDIN_FILENO, limit, text);
    const int fd = open_descriptor(name.c_str(), OpenFor::reading, 0);
    if (fd < 0) return errno;
    const int error = read_to_end(fd, limit, text);
    close(fd);
    return error;
}

int read_regular_file(const std::string& name, std::size_t limit, std::string& text) {
    text.clear();
    const int fd = open_descriptor(name.c_str(), OpenFor::reading_without_waiting, 0);
    if (fd < 0) return errno == EISDIR ? EINVAL : errno;  // Windows opens no folder
    struct stat st;
    int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? read_to_end(fd, limit, text) : EINVAL;
    close(fd);
    if (error != 0) text.clear();
    return error;
}

std::string_view refused_output(const char* name) {
    const FileKind kind = look_at(name).kind;
    return kind == FileKind::waiting || kind == FileKind::refused ? refusal_of(name) : std::string_view();
}

int open_output(const char* name) {
    if (look_at(name).kind == FileKind::refused) {
        errno = EINVAL;
        return -1;
    }
    return open_descriptor(name, OpenFor::writing_in_place, 0666);
}

int replace_file(const char* name, std::string_view bytes, bool into_devices) {
    const std::string target = final_target(name);
    if (target.empty()) return ELOOP;

    // Refused before anything is created: a folder, a pipe, a device unless
    // asked for, and a file that could not have been overwritten in place.
    const FoundFile found = look_at(target);
    switch (found.kind) {
    case FileKind::missing:
        if (found.error != ENOENT) return found.error;
        break;
    case FileKind::folder:
        return EISDIR;
    case FileKind::waiting:
        return ENXIO;
    case FileKind::device:
        return into_devices ? write_into_device(target.c_str(), bytes) : ENODEV;
    case FileKind::refused:
        return EINVAL;
    case FileKind::regular:
        if (!found.writable) return EACCES;
        break;
    }
    const mode_t mode = found.kind == FileKind::regular ? found.mode : new_file_mode();

    // In the target's own folder, so that the rename cannot cross file systems.
    std::string temp;
    const int fd = create_temporary(folder_of(target) + ".pelligran-", 0600, temp);
    if (fd < 0) return errno;
    keep_mode(fd, mode);
    errno = 0;
    int error = write_all(fd, bytes.data(), bytes.size()) && flush_to_disk(fd) ? 0 : failure_errno();
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) error = rename_over(temp, target);
    if (error != 0) remove_file(temp);
    return error;
}

bool same_file(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return false;
    if (a == b) return true;
    const auto identity_a = identity_of(a);
    return identity_a && identity_a == identity_of(b);
}

std::string printable(std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        const std::size_t length = printable_length(text);
        if (length > 0) {
            shown.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(text[0]));
        shown += escaped;
        text.remove_prefix(1);
    }
    return shown;
}

}  // namespace formats
