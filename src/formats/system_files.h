// The calls of the file layer that differ between POSIX systems and
// Windows (system_files_posix.cpp, system_files_windows.cpp); files.cpp
// builds the behaviour both share on them. Every name is UTF-8.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

enum class OpenFor {
    reading,                  // waits for what it was named: a FIFO, a terminal
    reading_without_waiting,  // never waits on a FIFO or a device
    writing_in_place,         // created when missing, never emptied; a FIFO or a pipe refused (ENXIO)
    creating_new,             // only when missing (EEXIST)
};

// A descriptor in binary mode, kept from child processes; -1 with errno.
int open_descriptor(const char* name, OpenFor how, mode_t mode);

// What stands at a name, links followed.
enum class FileKind {
    missing,
    regular,
    folder,
    waiting,  // a FIFO or a socket: opening waits for the other end, or cannot be done
    device,
    refused,  // a name the system would not keep as given (a Windows stream, a trailing dot)
};
struct FoundFile {
    FileKind kind;
    int error;      // for missing: ENOENT, or why the name could not be looked at
    mode_t mode;    // a regular file's permissions
    bool writable;  // a regular file the user may write
};
FoundFile look_at(const std::string& name);

// What a name that look_at finds waiting or refused is, for a message: "a
// FIFO", "a socket", "an NTFS stream"; empty for other names.
std::string_view refusal_of(const std::string& name);

// Where a chain of symbolic links starting at `name` ends; "" when it cannot be followed.
std::string final_target(const char* name);

// The characters that end a folder's part of a path.
extern const char* const kPathSeparators;

// The permissions the umask gives a new file (0666 where there is none).
mode_t system_new_file_mode();
// Gives a file the permissions of the one it replaces, where the file system keeps any.
void keep_mode(int fd, mode_t mode);
// Hands what was written to the disk; false with errno.
bool flush_to_disk(int fd);
// Renames `from` over `to`, replacing a file there; 0 or the errno.
int rename_over(const std::string& from, const std::string& to);

// A file's identity on its system: the volume and the file's number in it.
struct FileIdentity {
    std::uint64_t volume, file;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identity_of(const std::string& name);

// The names in a folder, but "." and ".."; empty when it cannot be read.
std::vector<std::string> names_in(const std::string& folder);
// Whether anything has the name, a dangling link included.
bool name_taken(const std::string& name);

}  // namespace formats
