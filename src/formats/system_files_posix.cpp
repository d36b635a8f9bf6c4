// The file layer's calls on Linux and other POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>

#include "formats/files.h"
#include "formats/system_files.h"

namespace formats {

namespace {

constexpr int kMaxLinkHops = 40;  // the kernel gives up on a chain of links there too

}  // namespace

const char* const kPathSeparators = "/";

int open_descriptor(const char* name, OpenFor how, mode_t mode) {
    constexpr int kAlways = O_NOCTTY | O_CLOEXEC;
    switch (how) {
    case OpenFor::reading:
        return open(name, O_RDONLY | kAlways);
    case OpenFor::reading_without_waiting:
        return open(name, O_RDONLY | O_NONBLOCK | kAlways);
    case OpenFor::creating_new:
        return open(name, O_WRONLY | O_CREAT | O_EXCL | kAlways, mode);
    case OpenFor::writing_in_place:
        break;
    }
    // Opened without waiting for the reader of a FIFO, then a FIFO or a
    // socket is refused; a device or a file is handed back blocking as usual.
    const int fd = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | kAlways, mode);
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

std::FILE* open_file(const char* name, const char* mode) { return std::fopen(name, mode); }

FoundFile look_at(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return {FileKind::missing, errno, 0, false};
    if (S_ISDIR(st.st_mode)) return {FileKind::folder, 0, 0, false};
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return {FileKind::waiting, 0, 0, false};
    if (!S_ISREG(st.st_mode)) return {FileKind::device, 0, 0, false};
    return {FileKind::regular, 0, static_cast<mode_t>(st.st_mode & 07777), access(name.c_str(), W_OK) == 0};
}

std::string_view refusal_of(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return {};
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return {};
}

std::string final_target(const char* name) {
    std::string path = name;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char link[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), link, sizeof link);
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof link) return {};
        std::string to(link, static_cast<std::size_t>(length));
        if (to[0] != '/') {
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos) to.insert(0, path.substr(0, slash + 1));
        }
        path = std::move(to);
    }
    return {};
}

mode_t system_new_file_mode() {
    // The mask can only be read by setting it, and at once back.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A file system without permissions (FAT, as on USB sticks) refuses fchmod;
// the file is saved all the same, with what that file system gives.
void keep_mode(int fd, mode_t mode) { static_cast<void>(fchmod(fd, mode)); }

bool flush_to_disk(int fd) { return fsync(fd) == 0; }

int rename_over(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno; }

void remove_file(const std::string& name) { unlink(name.c_str()); }

std::optional<FileIdentity> identity_of(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
    if (!listing) return names;
    while (const dirent* entry = readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return names;
}

namespace {

// Whether a failed link() says the file system has no hard links at all.
bool has_no_hard_links(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EMLINK; }

// Copies the file `from` into `to`, which it creates and which must not
// exist, with what the umask gives a new file.
int copy_into_new_file(const std::string& from, const std::string& to) {
    const int out = open_descriptor(to.c_str(), OpenFor::creating_new, 0666);
    if (out < 0) return errno;
    const int in = open_descriptor(from.c_str(), OpenFor::reading, 0);
    bool copied = in >= 0;
    char block[16384];
    for (ssize_t n = 0; copied && (n = read_all(in, block, sizeof block)) != 0;) {
        copied = n > 0 && write_all(out, block, static_cast<std::size_t>(n));
    }
    const int error = errno;
    if (in >= 0) close(in);
    copied = close(out) == 0 && copied;
    if (copied) return 0;
    unlink(to.c_str());
    return error != 0 ? error : EIO;
}

}  // namespace

int add_name(const std::string& from, const std::string& to) {
    if (link(from.c_str(), to.c_str()) == 0) return 0;
    // A folder without hard links (FAT, as on USB sticks) gets the file
    // copied into a file that this creates, never over one.
    return has_no_hard_links(errno) ? copy_into_new_file(from, to) : errno;
}

bool name_taken(const std::string& name) {
    struct stat st;
    return lstat(name.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace formats
