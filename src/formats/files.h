// File handling that every writer and reader of the formats shares, on
// POSIX systems and on Windows alike: the mode a new file gets, whole reads
// and writes that go on after EINTR, reads that stop at a limit, outputs
// that never wait on a pipe, files replaced whole, and names and bytes shown
// safely in a message. Names are UTF-8 on both; files are always binary.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace formats {

// What the umask gives a new file: 0666 less the mask; 0666 on Windows,
// which has none.
mode_t new_file_mode();

// std::fopen for a UTF-8 name, always in binary mode (no newline translation).
std::FILE* open_file(const char* name, const char* mode);

// Creates a new file of a name no file has, `prefix` and six random
// characters, with `mode`; the descriptor, with the name in `path`, or -1
// with errno.
int create_temporary(const std::string& prefix, mode_t mode, std::string& path);

// Writes all `size` bytes to `fd`; false on an error or a write that gives up.
bool write_all(int fd, const void* bytes, std::size_t size);

// Reads until `size` bytes or the end of the file; the bytes read, or -1 on an error.
ssize_t read_all(int fd, void* bytes, std::size_t size);

// Reads `fd` to its end into `text`, but never more than `limit` bytes, so
// that /dev/zero or a pipe that never ends cannot take all memory. Returns 0
// when the whole file was read, EFBIG when it goes on past the limit, or the
// read's own errno (EISDIR for a folder).
int read_to_end(int fd, std::size_t limit, std::string& text);

// Opens the file `name` ("-": standard input) and reads it as read_to_end
// does; a FIFO or a terminal is waited for, as it is what was named.
int read_file(const std::string& name, std::size_t limit, std::string& text);

// Reads `name` as read_to_end does when it is a regular file; anything else
// (a FIFO, a device, a folder) is refused with EINVAL without waiting on it,
// for files the program looks for itself rather than ones it was told to
// read. `text` is empty unless the whole file was read.
int read_regular_file(const std::string& name, std::size_t limit, std::string& text);

// Gives the whole file `from` the name `to` too, never over a file: EEXIST
// when `to` is taken, else 0 or the errno. A viewer watching the folder
// never sees half a file under `to`. `from` may be gone afterwards (Windows
// moves it); the caller removes it either way.
int add_name(const std::string& from, const std::string& to);

// Removes the file `name`, if it can.
void remove_file(const std::string& name);

// Why `name` cannot be an output at all: "a FIFO" or "a socket" (opening the
// one waits for a reader, the other cannot be opened), following links; on
// Windows also a name the system would not keep as given ("an NTFS stream",
// "a name ending in a dot or a blank"); an empty view for anything else, a
// missing file included.
std::string_view refused_output(const char* name);

// Opens `name` to be written in place: created when missing, but not
// emptied, so that the caller decides when an old file goes. Never waits:
// a FIFO or a socket is refused with ENXIO. The descriptor, or -1 with errno.
int open_output(const char* name);

// Writes `bytes` as the file `name` so that an old file of that name stays
// whole until the new one is: through a temporary file in the same folder,
// flushed and renamed over it. A symbolic link is followed and the file it
// points to replaced. Refused without creating anything: a folder (EISDIR),
// a FIFO or a socket (ENXIO), a file that could not be written in place
// (EACCES), a name the system would change (EINVAL), and a device (ENODEV)
// unless `into_devices`, when the bytes are written into the device itself
// (/dev/null, /dev/stdout; NUL, CON and COM1 and the like on Windows, with
// or without an extension). The file keeps
// the old one's permissions, or gets what the umask gives a new file, where
// the file system keeps permissions at all. Returns 0, or the errno of the
// step that failed, with the old file as it was and no temporary file left.
int replace_file(const char* name, std::string_view bytes, bool into_devices);

// Whether two names are one file: the same name, or names of one file
// that exists (through a link, "./", another case on Windows), by the
// system's identity of the file. "-" names no file here: standard input and
// output are two streams.
bool same_file(const std::string& a, const std::string& b);

// `text` with every byte that is no printable character of UTF-8 (a control
// character, the start of an escape sequence, a broken sequence) written as
// \xHH, so that a name or a file's bytes quoted in a message can neither
// steer the terminal nor cut the message short.
std::string printable(std::string_view text);

}  // namespace formats
