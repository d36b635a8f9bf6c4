// The classic problems of the 33-hole board, as pictures, and the hole each
// one's last marble should end in. boards/NAME.board holds each, as the game
// saves it.
#pragma once

#include <array>

#include "formats/board_picture.h"

namespace formats {

struct ClassicProblem {
    const char* name;
    formats::BoardPicture rows;
    const char* last_hole;
};

// clang-format off
inline const std::array<ClassicProblem, 7> kClassicProblems = {{
    {"central",   {"  ooo  ", "  ooo  ", "ooooooo", "ooo.ooo", "ooooooo", "  ooo  ", "  ooo  "}, "d4"},
    {"cross",     {"  ...  ", "  .o.  ", "..ooo..", "...o...", "...o...", "  ...  ", "  ...  "}, "d4"},
    {"plus",      {"  ...  ", "  .o.  ", "...o...", ".ooooo.", "...o...", "  .o.  ", "  ...  "}, "d4"},
    {"fireplace", {"  ooo  ", "  ooo  ", "..ooo..", "..o.o..", ".......", "  ...  ", "  ...  "}, "d4"},
    {"pyramid",   {"  ...  ", "  .o.  ", "..ooo..", ".ooooo.", "ooooooo", "  ...  ", "  ...  "}, "d4"},
    {"arrow",     {"  .o.  ", "  ooo  ", ".ooooo.", "...o...", "...o...", "  ooo  ", "  ooo  "}, "d4"},
    {"diamond",   {"  .o.  ", "  ooo  ", ".ooooo.", "ooo.ooo", ".ooooo.", "  ooo  ", "  .o.  "}, "d4"},
}};
// clang-format on

}  // namespace formats
