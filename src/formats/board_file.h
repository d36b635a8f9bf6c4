// The saved game file: a board as 98 bytes, the 49 cells column by column,
// each a 16-bit little-endian integer. Nothing of the screen or the prompt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace formats {

constexpr std::size_t kBoardFileSize = 98;

// Writes `cells` to the file `name` so that the old file stays whole until the
// new one is: through a temporary file in the same folder, renamed over it.
// A symbolic link is followed to the file it points to; a folder, a device or
// a pipe is refused. Permissions the file system cannot keep (FAT) do not
// fail it. Returns 1 when the file was written, 0 on any failure, with
// nothing of the old file changed.
int write_board(const char* name, const std::int16_t cells[7][7]);

// Reads a saved board into `cells`. Takes only a regular file of exactly 98
// bytes whose cells are all -1, 0 or 1; anything else returns 0 and leaves
// `cells` untouched, with errno the system's reason when the file could not
// be opened or read, and 0 when it is no saved board. Never blocks on a pipe
// or a device.
int read_board(const char* name, std::int16_t cells[7][7]);

// The same from an open file of any kind, a pipe included, read to its end
// or one byte past a board: standard input given as "-".
int read_board_from(int fd, std::int16_t cells[7][7]);

// Why read_board refuses the file `name`, in words for the player: "it is
// 97 bytes, and a board file is exactly 98 bytes", or the first cell that is
// not -1, 0 or 1. "" when read_board takes it.
std::string board_file_problem(const char* name);

}  // namespace formats
