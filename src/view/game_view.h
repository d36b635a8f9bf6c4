// What the game shows of itself to whatever stands in for the player's hand:
// what it waits for, where the cursor is and what lies on the board. The game
// fills it in before each key it reads; the pointer's translation into keys
// only reads it. It sits below the game and the devices, so that neither
// has to include the other.
#pragma once

#include <cstdint>

namespace view {

enum class Waiting {
    nothing,    // no key: a wipe runs, or the game has not started
    any_key,    // any key goes on: the title, the rating, the last wait
    play,       // a key of the game loop: arrows, Enter, and the rest of its table
    direction,  // a marble is picked up; an arrow key jumps it, any other key refuses
    yes_or_no,  // "Play Again [y/n] :"
    file_name,  // the word read of the save and load prompt
    tone,       // no key: a refused jump's tone sounds, and play goes on after it
};

struct GameView {
    Waiting waiting = Waiting::nothing;
    // The screen position of the cursor's hole; with a marble picked up, the
    // marble's hole.
    std::int16_t cursor_x = 320, cursor_y = 100;
    // board[column][row]: -1 no hole, 0 an empty hole, 1 a marble, as the
    // game's own board.
    std::int16_t board[7][7] = {};

    bool marble_picked_up() const { return waiting == Waiting::direction; }
};

// The one view of the running game: written by the game alone.
inline GameView game_view;

}  // namespace view
