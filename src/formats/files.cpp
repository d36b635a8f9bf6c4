#include "formats/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>

namespace formats {

namespace {

constexpr int kMaxLinkHops = 40;  // the kernel gives up on a chain of links there too

// The folder part of a path with its slash, or "" for the working directory.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where a chain of symbolic links starting at `name` ends, so that a file
// replaced is the one a link points to rather than the link. "" for a chain
// that cannot be followed.
std::string final_target(const char* name) {
    std::string path = name;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char link[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), link, sizeof link);
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof link) return {};
        std::string to(link, static_cast<std::size_t>(length));
        if (to[0] != '/') to.insert(0, folder_of(path));
        path = std::move(to);
    }
    return {};
}

// The errno of a failed call, or EIO for a write that gave up without one.
int failure_errno() { return errno != 0 ? errno : EIO; }

// Opens for writing without waiting for the reader of a FIFO, then refuses
// a FIFO or a socket; a device or a file is handed back blocking as usual.
int open_without_waiting(const char* name, int flags) {
    const int fd = open(name, flags | O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        errno = ENXIO;
        return -1;
    }
    return fd;
}

int write_into_device(const char* name, std::string_view bytes) {
    const int fd = open_without_waiting(name, 0);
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

mode_t new_file_mode() {
    // The mask can only be read by setting it, and at once back.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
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
    const int fd = open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = read_to_end(fd, limit, text);
    close(fd);
    return error;
}

int read_regular_file(const std::string& name, std::size_t limit, std::string& text) {
    text.clear();
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? read_to_end(fd, limit, text) : EINVAL;
    close(fd);
    if (error != 0) text.clear();
    return error;
}

std::string_view refused_output(const char* name) {
    struct stat st;
    if (stat(name, &st) != 0) return {};
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return {};
}

int open_output(const char* name) { return open_without_waiting(name, O_CREAT); }

int replace_file(const char* name, std::string_view bytes, bool into_devices) {
    const std::string target = final_target(name);
    if (target.empty()) return ELOOP;

    // Refused before anything is created: a folder, a pipe, a device unless
    // asked for, and a file that could not have been overwritten in place.
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return ENXIO;
        if (!S_ISREG(st.st_mode)) return into_devices ? write_into_device(target.c_str(), bytes) : ENODEV;
        if (access(target.c_str(), W_OK) != 0) return errno;
    }
    const mode_t mode = exists ? st.st_mode & 07777 : new_file_mode();

    // In the target's own folder, so that the rename cannot cross file systems.
    std::string temp = folder_of(target) + ".pelligran-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return errno;
    // A file system without permissions (FAT, as on USB sticks) refuses
    // fchmod; the file is saved all the same, with what that file system gives.
    static_cast<void>(fchmod(fd, mode));
    errno = 0;
    int error = write_all(fd, bytes.data(), bytes.size()) && fsync(fd) == 0 ? 0 : failure_errno();
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) unlink(temp.c_str());
    return error;
}

bool same_file(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return false;
    if (a == b) return true;
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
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
