// F1's answer in the window: the solver's hint for the game's board, from the
// census table the build made, checked before use, or from the bounded
// search alone without it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "view/game_view.h"

namespace program {

// Where the census table may be, in the order looked at: beside the
// program's prefix (PREFIX/bin/pelligran, PREFIX/share/pelligran), beside
// the program in its build folder (BUILD/pelligran, BUILD/share/pelligran),
// then the data folder the build was configured with.
std::vector<std::filesystem::path> table_places(const std::filesystem::path& program, const char* data_dir);

// What the table is that the build made: its size and SHA-256.
struct TableDigest {
    std::size_t size;
    std::string_view sha256;
};

// The table at the first of `places` where there is a file, into `bytes`,
// when it is the one `expected` describes: a regular file, opened without
// waiting on it, of its size and digest. Otherwise `bytes` is empty and the
// result says what was found instead, or that nothing was.
std::string read_table(const std::vector<std::filesystem::path>& places, const TableDigest& expected,
                       std::string& bytes);

// The hint's sentence for the board of `shown`. The table is read at the
// first call; one that is not the build's is refused with a line on
// standard error, and the search answers alone.
std::string hint(const view::GameView& shown);

}  // namespace program
