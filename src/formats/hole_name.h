// Holes as players write them: columns a..g from the left, rows 1..7 from
// the top, so the centre is d4. The solver writes its lines in these names
// and the page says the game's holes aloud in them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace formats {

struct HoleAt {
    int column, row;  // 0..6 each, as the board's cells
};

std::string hole_name(HoleAt hole);
// The hole a name denotes, or nothing.
std::optional<HoleAt> hole_named(std::string_view name);

}  // namespace formats
