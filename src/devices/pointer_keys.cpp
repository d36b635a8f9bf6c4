// The pointer's clicks as keys.
#include "devices/pointer_keys.h"

#include <cstdlib>

#include "formats/cursor_route.h"

namespace devices {

namespace {

using formats::Arrow;
using formats::Place;
using view::GameView;
using view::Waiting;

constexpr std::uint16_t kSpace = 0x3920, kEnter = 0x1C0D;

std::uint16_t arrow_key(Arrow arrow) {
    switch (arrow) {
    case Arrow::Up: return 0x4800;
    case Arrow::Down: return 0x5000;
    case Arrow::Left: return 0x4B00;
    case Arrow::Right: return 0x4D00;
    }
    return 0;
}

// The hole centres lie 40 pixels apart from (200, 100); each hole takes the
// square of the board around it.
constexpr int kHoleSpacing = 40, kFirstHoleX = 200, kFirstHoleY = 100;

std::int16_t cell(const GameView& game, Place p) { return game.board[p.column][p.row]; }

std::optional<Place> hole_at(const GameView& game, ScreenPoint at) {
    const int left = kFirstHoleX - kHoleSpacing / 2, top = kFirstHoleY - kHoleSpacing / 2;
    if (at.x < left || at.y < top) return std::nullopt;
    const Place place{(at.x - left) / kHoleSpacing, (at.y - top) / kHoleSpacing};
    if (place.column > 6 || place.row > 6 || cell(game, place) == -1) return std::nullopt;
    return place;
}

std::optional<Place> cursor_place(const GameView& game) {
    const int dx = game.cursor_x - kFirstHoleX, dy = game.cursor_y - kFirstHoleY;
    if (dx % kHoleSpacing != 0 || dy % kHoleSpacing != 0) return std::nullopt;
    const Place place{dx / kHoleSpacing, dy / kHoleSpacing};
    if (place.column < 0 || place.column > 6 || place.row < 0 || place.row > 6) return std::nullopt;
    return place;
}

// The arrow that jumps a marble at `from` into `to`, if `to` lies two holes
// away in a line.
std::optional<Arrow> jump_arrow(Place from, Place to) {
    const int dc = to.column - from.column, dr = to.row - from.row;
    if (dc == 0 && dr == -2) return Arrow::Up;
    if (dc == 0 && dr == 2) return Arrow::Down;
    if (dr == 0 && dc == -2) return Arrow::Left;
    if (dr == 0 && dc == 2) return Arrow::Right;
    return std::nullopt;
}

class Keys {
public:
    explicit Keys(const GameView& game) : game_(game), cursor_(cursor_place(game)) {}

    void add(std::uint16_t key, Waiting for_waiting) { keys_.push_back({key, for_waiting}); }

    // The game loop's keys that walk the cursor to `to`, then pick up the
    // marble there; false when no walk of holes leads there.
    bool walk_and_pick_up(Place to) {
        const auto route = cursor_ ? formats::cursor_route(game_.board, *cursor_, to) : std::nullopt;
        if (!route) return false;
        for (Arrow arrow : *route) add(arrow_key(arrow), Waiting::play);
        cursor_ = to;
        if (cell(game_, to) == 1) add(kEnter, Waiting::play);
        return true;
    }

    // The key that jumps the marble picked up at `from` to `to`, or refuses.
    void jump(Place from, Place to) {
        const auto arrow = jump_arrow(from, to);
        add(arrow ? arrow_key(*arrow) : kSpace, Waiting::direction);
    }

    std::optional<Place> cursor() const { return cursor_; }
    std::vector<PointerKey>& list() { return keys_; }

private:
    const GameView& game_;
    std::optional<Place> cursor_;
    std::vector<PointerKey> keys_;
};

std::vector<PointerKey> click_keys(const GameView& game, Place at) {
    Keys keys(game);
    if (!game.marble_picked_up()) {
        keys.walk_and_pick_up(at);
        return keys.list();
    }
    if (!keys.cursor()) return {};
    const Place picked = *keys.cursor();
    if (jump_arrow(picked, at)) {
        keys.jump(picked, at);
        return keys.list();
    }
    keys.add(kSpace, Waiting::direction);
    if (at != picked && cell(game, at) == 1) keys.walk_and_pick_up(at);
    return keys.list();
}

std::vector<PointerKey> drag_keys(const GameView& game, Place from, Place to) {
    if (cell(game, from) != 1) return {};
    Keys keys(game);
    if (!game.marble_picked_up() || keys.cursor() != from) {
        if (game.marble_picked_up()) keys.add(kSpace, Waiting::direction);
        if (!keys.walk_and_pick_up(from)) return {};
    }
    keys.jump(from, to);
    return keys.list();
}

// Play, a marble picked up, or the tone of a refused jump, after which play
// goes on.
bool in_play(Waiting waiting) {
    return waiting == Waiting::play || waiting == Waiting::direction || waiting == Waiting::tone;
}

bool takes_clicks(Waiting waiting) { return waiting == Waiting::any_key || in_play(waiting); }

bool is_click(ScreenPoint down, ScreenPoint up) {
    return std::abs(up.x - down.x) <= kClickSlop && std::abs(up.y - down.y) <= kClickSlop;
}

}  // namespace

std::vector<PointerKey> pointer_keys(const GameView& game, ScreenPoint down, ScreenPoint up) {
    switch (game.waiting) {
    case Waiting::any_key: return {{kSpace, Waiting::any_key}};
    case Waiting::play:
    case Waiting::direction: break;
    case Waiting::nothing:
    case Waiting::yes_or_no:
    case Waiting::file_name:
    case Waiting::tone: return {};
    }
    const auto from = hole_at(game, down);
    const auto to = is_click(down, up) ? from : hole_at(game, up);
    if (!from || !to) return {};
    return *to == *from ? click_keys(game, *from) : drag_keys(game, *from, *to);
}

void PointerKeys::press(ScreenPoint at) {
    pressed_.reset();
    if (takes_clicks(game_.waiting)) pressed_ = Press{at, in_play(game_.waiting)};
}

void PointerKeys::release(ScreenPoint at) {
    const auto down = pressed_;
    pressed_.reset();
    if (!down || !takes_clicks(game_.waiting) || clicks_.size() >= kMostClicks) return;
    clicks_.push_back({*down, at, {}});
}

bool PointerKeys::keep_behind_clicks(std::uint16_t typed_key) {
    if (!clicks_.empty()) {
        clicks_.back().typed_after.push_back(typed_key);
    } else if (!keys_.empty() || !typed_after_.empty()) {
        typed_after_.push_back(typed_key);
    } else {
        return false;
    }
    return true;
}

// A click made in play that meets the rating, a prompt or "Play Again
// [y/n] :" gives nothing there.
void PointerKeys::begin(Click& click) {
    typed_after_ = std::move(click.typed_after);
    if (click.down.in_play != in_play(game_.waiting)) return;
    const std::vector<PointerKey> keys = pointer_keys(game_, click.down.at, click.up);
    keys_.assign(keys.begin(), keys.end());
}

std::optional<std::uint16_t> PointerKeys::next_key(bool asks) {
    for (;;) {
        if (!keys_.empty()) {
            if (!asks) return std::nullopt;
            const PointerKey next = keys_.front();
            keys_.pop_front();
            if (next.for_waiting == game_.waiting) return next.key;
            keys_.clear();
            continue;
        }
        if (!typed_after_.empty()) {
            const std::uint16_t key = typed_after_.front();
            typed_after_.pop_front();
            return key;
        }
        if (!asks || clicks_.empty()) return std::nullopt;
        begin(clicks_.front());
        clicks_.pop_front();
    }
}

}  // namespace devices
