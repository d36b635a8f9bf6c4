// The waits, shows, keys and title of a window, whichever system draws it.
#include "devices/window_device.h"

#include <algorithm>
#include <utility>

#include "devices/pc_keys.h"
#include "view/game_view.h"

namespace devices {

namespace {

constexpr double kNever = FramePacing::kNever;

// A mouse pointer left still this long over the window hides, as in games.
constexpr double kPointerHidesAfterMs = 2000;

}  // namespace

std::int64_t WindowDevice::now_ms() { return static_cast<std::int64_t>(elapsed_ms()); }

void WindowDevice::present(const bgi::Frame& frame) {
    end_run_if_stopped();
    pacing_.offer(frame);
}

std::optional<std::uint16_t> WindowDevice::next_key(std::int64_t deadline_ms, bool looking_for_key) {
    return wait_for_key(deadline_ms, looking_for_key, kNever);
}

std::optional<std::uint16_t> WindowDevice::next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) {
    return wait_for_key(deadline_ms, true, static_cast<double>(next_poll_ms));
}

void WindowDevice::tone(int hz) { speaker_.set(hz, clock_ms()); }

void WindowDevice::opened(const WindowOptions& options, std::function<void()> wake) {
    print_screen_ = options.print_screen;
    if (options.hints) hint_title_.emplace(options.hints, std::move(wake));
    opened_ms_ = clock_ms();
}

// When a wait until `deadline` ends: a click's keys wait for the program's
// next poll.
double WindowDevice::ends(double deadline, double next_poll) const {
    return keys_.wait_for_a_poll() ? std::min(deadline, next_poll) : deadline;
}

std::optional<std::uint16_t> WindowDevice::wait_for_key(std::int64_t deadline_ms, bool looking_for_key,
                                                        double next_poll) {
    if (looking_for_key && pacing_.holding()) show();
    keys_.wait_begins(deadline_ms, looking_for_key);
    // Compared with the same elapsed time that now_ms() rounds down, so a
    // wait ends exactly when now_ms() reaches its deadline.
    const double deadline = deadline_ms == kForever ? kNever : static_cast<double>(deadline_ms);
    for (;;) {
        end_run_if_stopped();
        follow_hint();
        take_events();
        if (const auto key = keys_.next()) return key;
        const double now = elapsed_ms();
        if (now >= pacing_.due_ms(deadline)) show();
        speaker_.close_if_due(clock_ms());
        if (now >= pointer_hides_ms()) hide_pointer();

        // Sleep until an event, the end of the wait, or a held-back frame,
        // the speaker's close or the pointer's hiding falls due; never a
        // spinning poll. Past the end this only looks for events already there.
        const double wake = std::min({ends(deadline, next_poll), pacing_.due_ms(deadline),
                                      speaker_.close_due_ms() - opened_ms_, pointer_hides_ms()});
        if (!wait_for_events(wake) && elapsed_ms() >= ends(deadline, next_poll)) return std::nullopt;
    }
}

// At a whole scale a window may send only the rows drawn since the last show.
void WindowDevice::show() {
    const bgi::ChangedArea rows = pacing_.begin_show(elapsed_ms());
    if (!show_frame(rows, whole_window_)) return;
    whole_window_ = false;
    pacing_.end_show(elapsed_ms());
}

void WindowDevice::show_whole_window() {
    whole_window_ = true;
    show();
}

void WindowDevice::typed(std::optional<std::uint16_t> key) {
    if (key) keys_.typed(*key);
}

bool WindowDevice::window_key_down(int usage, unsigned modifiers, bool repeat) {
    if (usage == usb::F1) {
        // The game gets nothing.
        if (!repeat && hint_title_) set_title(hint_title_->ask(view::game_view));
        return true;
    }
    title_back();
    if (!is_window_key(usage, modifiers)) return false;
    if (!repeat) toggle_full_screen();
    return true;
}

void WindowDevice::print_screen_pressed(bool repeat) {
    title_back();
    if (pacing_.holding()) show();
    if (!repeat && print_screen_) print_screen_(pacing_.shown());
}

void WindowDevice::mouse_button_down(bool main_button, WindowPoint at) {
    pointer_moved();
    title_back();
    if (main_button) keys_.pointer().press(screen_point(window_letterbox(), at));
}

void WindowDevice::mouse_button_up(bool main_button, WindowPoint at) {
    pointer_moved();
    if (main_button) keys_.pointer().release(screen_point(window_letterbox(), at));
}

// At each turn of a wait: the hint's answer once it has come, or the title
// back once the board asked about has changed.
void WindowDevice::follow_hint() {
    if (!hint_title_) return;
    if (hint_title_->awaiting()) forget_answer_wakes();
    if (const auto title = hint_title_->follow(view::game_view)) set_title(*title);
}

// The title as it was before F1 put an answer there.
void WindowDevice::title_back() {
    if (!hint_title_) return;
    if (const auto title = hint_title_->key_or_click()) set_title(*title);
}

void WindowDevice::pointer_moved() {
    pointer_moved_ms_ = elapsed_ms();
    if (pointer_shown_) return;
    pointer_shown_ = true;
    show_pointer(true);
}

double WindowDevice::pointer_hides_ms() const {
    return pointer_shown_ ? pointer_moved_ms_ + kPointerHidesAfterMs : kNever;
}

void WindowDevice::hide_pointer() {
    pointer_shown_ = false;
    show_pointer(false);
}

}  // namespace devices
