// What the game shows of itself to whatever stands in for the player's hand:
// what it waits for, where the cursor is and what lies on the board. The game
// fills it in before each key it reads; the pointer's translation into keys
// only reads it. It sits below the game and the devices, so that neither
// has to include the other.
// For the player's ears as well: which screen is up and the console's text
// on it, which the PC's console fills in as it writes; what the page says
// aloud is made from successive views.
#pragma once

#include <cstdint>
#include <string>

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

// The screen the game has put up.
enum class Screen {
    none,       // nothing yet
    title,
    playfield,  // with the end-of-game dialogs over it
    text,       // the text screen after the game, the credits on it
};

struct GameView {
    Waiting waiting = Waiting::nothing;
    // The screen position of the cursor's hole; with a marble picked up, the
    // marble's hole.
    std::int16_t cursor_x = 320, cursor_y = 100;
    // board[column][row]: -1 no hole, 0 an empty hole, 1 a marble, as the
    // game's own board.
    std::int16_t board[7][7] = {};
    Screen screen = Screen::none;
    // The console's text on the screen, its rows that hold any one to a line:
    // the save prompt and the name typed into it, the credits.
    std::string console_text;

    bool marble_picked_up() const { return waiting == Waiting::direction; }
};

// The one view of the running game: written by the game, its console text
// by the PC's console.
inline GameView game_view;

}  // namespace view
