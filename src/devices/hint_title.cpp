#include "devices/hint_title.h"

#include <cstring>
#include <utility>

namespace devices {

namespace {

constexpr char kThinkingTitle[] = "Hint: thinking\u2026";

}  // namespace

HintTitle::HintTitle(std::shared_ptr<Hints> hints, std::function<void()> wake) : hints_(std::move(hints)) {
    hints_->call_when_answered(std::move(wake));
}

HintTitle::~HintTitle() { hints_->call_when_answered({}); }

std::string HintTitle::ask(const view::GameView& shown) {
    if (before_a_game(shown)) {
        state_ = State::answer;
        return kHintBeforeAGame;
    }
    asked_ = shown;
    const std::optional<std::string> answer = hints_->ask(asked_);
    state_ = answer ? State::answer : State::thinking;
    return answer.value_or(kThinkingTitle);
}

std::optional<std::string> HintTitle::follow(const view::GameView& shown) {
    if (state_ != State::thinking) return std::nullopt;
    if (std::memcmp(shown.board, asked_.board, sizeof asked_.board) != 0) {
        state_ = State::plain;
        return kWindowTitle;
    }
    std::optional<std::string> answer = hints_->known(asked_);
    if (answer) state_ = State::answer;
    return answer;
}

std::optional<std::string> HintTitle::key_or_click() {
    if (state_ != State::answer) return std::nullopt;
    state_ = State::plain;
    return kWindowTitle;
}

}  // namespace devices
