// What F1 puts in a window's title, whichever window it is: the answer at
// once when the program knows it, "Hint: thinking…" while it looks, the
// answer once it comes for the board still shown, and the plain title back
// once that board has changed, or at the key or click after an answer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "view/game_view.h"

namespace devices {

// The window's title when it holds no hint.
inline constexpr char kWindowTitle[] = "Pelligran";

// F1 before a game, in a window's title or below the page's screen: until
// the game's loop takes over the playfield there is no board of a game to
// ask about.
inline constexpr char kHintBeforeAGame[] = "The hint answers during a game.";
inline bool before_a_game(const view::GameView& shown) {
    return shown.screen == view::Screen::none || shown.screen == view::Screen::title;
}

// F1's answers, found off the game's thread: a window asks from its waits
// and never waits for one.
class Hints {
public:
    virtual ~Hints() = default;
    // The answer for the board of `shown` when it is known now; otherwise
    // nothing, and it is looked for, in place of any other board's.
    virtual std::optional<std::string> ask(const view::GameView& shown) = 0;
    // The answer for the board of `shown` once it has come, without asking.
    virtual std::optional<std::string> known(const view::GameView& shown) = 0;
    // `wake` is called, on the thread that found it, each time an answer
    // comes; an empty function ends the calls, none running once it returns.
    virtual void call_when_answered(std::function<void()> wake) = 0;
};

class HintTitle {
public:
    // `wake` ends the window's wait, from another thread, when an answer comes.
    HintTitle(std::shared_ptr<Hints> hints, std::function<void()> wake);
    ~HintTitle();
    HintTitle(const HintTitle&) = delete;
    HintTitle& operator=(const HintTitle&) = delete;

    // F1, asked of the board as the game last showed it: the title now.
    std::string ask(const view::GameView& shown);
    // At each turn of the window's waits: the title, when it is to change.
    std::optional<std::string> follow(const view::GameView& shown);
    // A key but F1, or a click: the plain title back, when an answer stood.
    std::optional<std::string> key_or_click();
    // Whether an answer is awaited, which `wake` tells the coming of.
    bool awaiting() const { return state_ == State::thinking; }

private:
    enum class State { plain, thinking, answer };

    std::shared_ptr<Hints> hints_;
    State state_ = State::plain;
    view::GameView asked_;  // the view the hint was last asked about
};

}  // namespace devices
