// How the mouse and touch play: a press and a release on the screen become
// the PC keys a player would type for the same move, chosen by what the game
// waits for (view/game_view.h). The devices report where the pointer went
// down and up; the game takes the keys as typed ones, so every rule of the
// game holds for the pointer as it does for the keyboard.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "view/game_view.h"

namespace devices {

// A point of the 640 x 480 screen, in its pixels.
struct ScreenPoint {
    int x, y;
};

// A key a click gives, and what the game must be waiting for to take it as
// meant; a key of the cursor's walk is not meant for the file-name prompt.
struct PointerKey {
    std::uint16_t key;
    view::Waiting for_waiting;
    bool operator==(const PointerKey&) const = default;
};

// A release this close to its press, in pixels either way, is a click where
// the pointer went down: a tap that slides a little stays a tap.
constexpr int kClickSlop = 12;

// The keys of a press at `down` and its release at `up`, for the game as
// `game` shows it; a hole is the 40 x 40 square of the board around it:
// - waiting for any key: Space, one code, however the click lands;
// - in play: a click on a hole walks the cursor there with the arrow keys,
//   the shortest way, and picks up a marble there with Enter;
// - with a marble picked up: a click on its landing hole, two holes away in
//   a line, is that arrow key; on the marble itself it puts it down again
//   (Space, which refuses the jump); on any other hole it refuses the jump
//   the same way and, if that hole holds a marble, picks that one up;
// - a drag, from a marble to another hole, picks up the marble and ends
//   with the arrow key of that hole, or Space, which refuses the jump, when
//   it is no landing hole of the marble;
// - nothing for a click off the holes, a drag let go off them, a drag that
//   starts on no marble, and for "Play Again [y/n] :", the file name or no
//   wait.
std::vector<PointerKey> pointer_keys(const view::GameView& game, ScreenPoint down, ScreenPoint up);

// The clicks a device takes, turned into keys when the game next asks for a
// key and handed over one at a time, each as the game asks
// (devices/when_asked.h). A click is made when it is let go, and it keeps
// its turn among the keys typed: a key typed while clicks wait, or while a
// click's keys are handed over, waits behind them.
class PointerKeys {
public:
    explicit PointerKeys(const view::GameView& game = view::game_view) : game_(game) {}

    // A click made while the game waits for a key, or while it is busy in
    // play, is kept; one made during a wipe, at a file name or at "Play
    // Again [y/n] :" is dropped.
    void press(ScreenPoint at);
    void release(ScreenPoint at);

    // Keeps a typed key behind the clicks that wait, to be handed over right
    // after the last key of the click before it; false when no click waits,
    // and the key goes to the program at once.
    bool keep_behind_clicks(std::uint16_t typed_key);

    // The next key, when the game asks for a key in this call of next_key;
    // a typed key kept behind a click comes whether it asks or not. A click
    // made in play becomes keys only if the game still plays when its turn
    // comes, and a key whose wait has passed, because a typed key changed
    // what the game waits for, is dropped with the rest of its click.
    std::optional<std::uint16_t> next_key(bool asks);

    // Whether clicks, or keys of one, wait to be handed over.
    bool waiting() const { return !clicks_.empty() || !keys_.empty(); }

    // Clicks kept while the game is busy with earlier ones, as many as the
    // PC's key buffer holds keys; more are dropped.
    static constexpr std::size_t kMostClicks = 15;

private:
    struct Press {
        ScreenPoint at;
        bool in_play;  // made while the game played or was busy with its play
    };
    struct Click {
        Press down;
        ScreenPoint up;
        std::deque<std::uint16_t> typed_after;
    };

    void begin(Click& click);

    const view::GameView& game_;
    std::optional<Press> pressed_;
    std::deque<Click> clicks_;
    std::deque<PointerKey> keys_;            // of the click being played
    std::deque<std::uint16_t> typed_after_;  // the keys typed after it
};

}  // namespace devices
