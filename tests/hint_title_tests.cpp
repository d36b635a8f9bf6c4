// What F1 puts in a window's title, on hints of the test's own: at once or
// "Hint: thinking…", the answer only for the board still shown, the plain
// title back after it, and nothing to ask before a game.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/hint_title.h"

namespace {

using devices::HintTitle;
using view::GameView;
using view::Screen;
using view::Waiting;

const std::string kThinking = "Hint: thinking\u2026";

// Hints that know the answers put in `answers`, by the board's first cell.
struct HeldHints final : devices::Hints {
    std::map<int, std::string> answers;
    std::vector<int> asked;
    std::function<void()> wake;

    std::optional<std::string> ask(const GameView& shown) override {
        asked.push_back(shown.board[0][0]);
        return known(shown);
    }
    std::optional<std::string> known(const GameView& shown) override {
        const auto found = answers.find(shown.board[0][0]);
        return found == answers.end() ? std::nullopt : std::optional(found->second);
    }
    void call_when_answered(std::function<void()> woken) override { wake = std::move(woken); }
};

GameView view_of(Waiting waiting, int first_cell, Screen screen = Screen::playfield) {
    GameView shown;
    shown.waiting = waiting;
    shown.screen = screen;
    shown.board[0][0] = static_cast<std::int16_t>(first_cell);
    return shown;
}

class F1Title : public testing::Test {
protected:
    std::shared_ptr<HeldHints> hints_ = std::make_shared<HeldHints>();
    int woken_ = 0;
    HintTitle title_{hints_, [this] { ++woken_; }};
};

TEST_F(F1Title, BeforeTheGameTakesThePlayfieldThereIsNoGameToAsk) {
    // Nothing up yet; the title screen, its wipe and the playfield drawn under it.
    for (const Screen screen : {Screen::none, Screen::title}) {
        for (const Waiting waiting : {Waiting::any_key, Waiting::nothing}) {
            EXPECT_EQ(title_.ask(view_of(waiting, 1, screen)), "The hint answers during a game.");
            EXPECT_EQ(title_.key_or_click(), devices::kWindowTitle);
        }
    }
    EXPECT_TRUE(hints_->asked.empty());
    // Then the rating and the text screen after the game are asked about too.
    hints_->answers[1] = "No jump is left.";
    for (const Screen screen : {Screen::playfield, Screen::text}) {
        EXPECT_EQ(title_.ask(view_of(Waiting::any_key, 1, screen)), "No jump is left.");
    }
    EXPECT_EQ(hints_->asked, (std::vector<int>{1, 1}));
}

TEST_F(F1Title, AKnownAnswerComesAtOnceAndTheNextKeyPutsThePlainTitleBack) {
    hints_->answers[1] = "One marble can still be left, in the centre. Next: d2-d4.";
    EXPECT_EQ(title_.ask(view_of(Waiting::play, 1)), hints_->answers[1]);
    EXPECT_FALSE(title_.awaiting());
    EXPECT_EQ(title_.follow(view_of(Waiting::play, 1)), std::nullopt);
    EXPECT_EQ(title_.key_or_click(), devices::kWindowTitle);
    EXPECT_EQ(title_.key_or_click(), std::nullopt);
}

TEST_F(F1Title, ThinkingUntilTheAnswerComesForTheBoardStillShown) {
    EXPECT_EQ(title_.ask(view_of(Waiting::play, 1)), kThinking);
    EXPECT_TRUE(title_.awaiting());
    // Keys meanwhile leave the title as it is; the board stays the same.
    EXPECT_EQ(title_.key_or_click(), std::nullopt);
    EXPECT_EQ(title_.follow(view_of(Waiting::direction, 1)), std::nullopt);
    hints_->answers[1] = "From here the fewest is 2 marbles. Next: d4-f4.";
    hints_->wake();
    EXPECT_EQ(woken_, 1);
    EXPECT_EQ(title_.follow(view_of(Waiting::play, 1)), hints_->answers[1]);
    EXPECT_FALSE(title_.awaiting());
    EXPECT_EQ(title_.key_or_click(), devices::kWindowTitle);
}

TEST_F(F1Title, ABoardThatChangesWhileThinkingPutsThePlainTitleBackAndItsAnswerNeverShows) {
    EXPECT_EQ(title_.ask(view_of(Waiting::play, 1)), kThinking);
    EXPECT_EQ(title_.follow(view_of(Waiting::nothing, 0)), devices::kWindowTitle);
    EXPECT_FALSE(title_.awaiting());
    hints_->answers[1] = "for the board gone";
    EXPECT_EQ(title_.follow(view_of(Waiting::play, 1)), std::nullopt);
    EXPECT_EQ(title_.key_or_click(), std::nullopt);
    // F1 on the new board asks about it.
    EXPECT_EQ(title_.ask(view_of(Waiting::play, 0)), kThinking);
    EXPECT_EQ(hints_->asked, (std::vector<int>{1, 0}));
}

TEST_F(F1Title, TellsTheHintsWhomToWakeForAsLongAsItLives) {
    const auto hints = std::make_shared<HeldHints>();
    {
        const HintTitle title(hints, [] {});
        EXPECT_TRUE(hints->wake);
    }
    EXPECT_FALSE(hints->wake);
}

}  // namespace
