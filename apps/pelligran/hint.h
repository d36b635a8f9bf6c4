// F1's answer in the window: the solver's hint for the game's board, from the
// installed census table, or from its bounded search alone without it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "view/game_view.h"

namespace program {

// Where the census table may be installed, in the order looked at: beside
// the program's prefix (PREFIX/bin/pelligran, PREFIX/share/pelligran), then
// the data folder the build was configured with.
std::vector<std::filesystem::path> table_places(const std::filesystem::path& program, const char* data_dir);

// The hint's sentence for the board of `shown`; the table is read at the first call.
std::string hint(const view::GameView& shown);

}  // namespace program
