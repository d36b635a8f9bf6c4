// What the page says aloud, for a player who does not see the screen: a few
// words on what changed from one view of the game to the next, as a
// sighted player sees it change, and the whole board on demand. Made from
// the game's views alone (view/game_view.h), never from its pixels; holes
// are named as formats/hole_name.h names them.
#pragma once

#include <string>

#include "view/game_view.h"

namespace devices {

// The words for the view `now` after the view `before`: "d2, marble", "d2
// over d3 to d4, 31 left", the prompt and what is typed, the rating, the
// question; "" when nothing a player sees has changed.
std::string what_changed(const view::GameView& before, const view::GameView& now);

// Each view the game waits for a key in, told once: the news since the last
// view told. A view that waits for no key (a wipe, the beep) is passed
// over, so that a jump refused with its beep is still told as refused.
class Narration {
public:
    std::string news(const view::GameView& now);

private:
    view::GameView told_;
};

// The board, row by row: each hole's name and what is in it, then the
// marbles and the cursor's hole.
std::string board_aloud(const view::GameView& view);

}  // namespace devices
