// What both windows share, over a window system of the test's own with a
// virtual clock: when a wait sleeps and for how long, when frames go out,
// which keys the window keeps, the mouse through the letterbox, the
// pointer that hides, and F1's title.
#include "devices/window_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "devices/pc_keys.h"
#include "formats/board_picture.h"
#include "formats/key_script.h"

namespace {

using devices::FramePacing;
using devices::kForever;
using devices::WindowArea;
using devices::WindowOptions;
using devices::WindowPoint;
using view::Waiting;

constexpr double kNever = FramePacing::kNever;

struct Sleep {
    double from_ms, until_ms;
    bool operator==(const Sleep&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Sleep& s) {
        return out << s.from_ms << "->" << s.until_ms;
    }
};

struct Show {
    double at_ms;
    bool whole_window;
    bool operator==(const Show&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Show& s) {
        return out << s.at_ms << (s.whole_window ? " whole" : "");
    }
};

// A sound card that takes the speaker's tones and plays nothing.
struct SilentOutput final : devices::AudioOutput {
    bool open(Fill) override { return true; }
    void close() override {}
};

// Hints that know the answers put in `answers`, by the board's first cell.
struct HeldHints final : devices::Hints {
    std::map<int, std::string> answers;
    std::function<void()> wake;

    std::optional<std::string> ask(const view::GameView& shown) override { return known(shown); }
    std::optional<std::string> known(const view::GameView& shown) override {
        const auto found = answers.find(shown.board[0][0]);
        return found == answers.end() ? std::nullopt : std::optional(found->second);
    }
    void call_when_answered(std::function<void()> woken) override { wake = std::move(woken); }
};

// A window system whose clock moves only as its waits sleep, whose events
// come at the times set for them, and which notes all it is asked to do.
class TestWindow final : public devices::WindowDevice {
public:
    explicit TestWindow(const WindowOptions& options = {})
        : WindowDevice(std::make_unique<SilentOutput>()) {
        opened(options, [this] { ++answer_wakes; });
    }
    ~TestWindow() override { stop_hint_wakes(); }

    // What the window's events hand on, for the tests' events to call.
    using WindowDevice::mouse_button_down;
    using WindowDevice::mouse_button_up;
    using WindowDevice::pointer_moved;
    using WindowDevice::print_screen_pressed;
    using WindowDevice::show_whole_window;
    using WindowDevice::typed;
    using WindowDevice::window_key_down;

    // An event the window system has for the window from `ms` on.
    void at(double ms, std::function<void(TestWindow&)> event) { events_.emplace(ms, std::move(event)); }
    // What another thread does at `ms`, waking the window's wait.
    void elsewhere_at(double ms, std::function<void()> done) { elsewhere_.emplace(ms, std::move(done)); }

    std::vector<Sleep> sleeps;
    int looks = 0;  // calls of take_events
    std::vector<Show> shows;
    std::vector<std::string> titles;
    std::vector<bool> pointer;  // each show (true) or hide
    int full_screen_toggles = 0;
    int answer_wakes = 0, wakes_forgotten = 0;
    bool frames_go_out = true;
    WindowArea picture = devices::letterbox(640, 480);

private:
    double clock_ms() const override { return now_ms_; }
    void end_run_if_stopped() override {}

    void take_events() override {
        ++looks;
        while (!events_.empty() && events_.begin()->first <= now_ms_) {
            const auto event = events_.begin()->second;
            events_.erase(events_.begin());
            event(*this);
        }
    }

    bool wait_for_events(double until_ms) override {
        if (++waits_ > 1000) throw std::logic_error("the wait spins");
        const double next_event = events_.empty() ? kNever : events_.begin()->first;
        const double next_elsewhere = elsewhere_.empty() ? kNever : elsewhere_.begin()->first;
        const double woken = std::min(next_event, next_elsewhere);
        if (until_ms > now_ms_) {
            if (until_ms == kNever && woken == kNever) throw std::logic_error("a wait that never ends");
            sleeps.push_back({now_ms_, until_ms});
            now_ms_ = std::min(until_ms, woken);
        }
        while (!elsewhere_.empty() && elsewhere_.begin()->first <= now_ms_) {
            elsewhere_.begin()->second();
            elsewhere_.erase(elsewhere_.begin());
        }
        return woken <= now_ms_;
    }

    bool show_frame(const bgi::ChangedArea&, bool whole_window) override {
        if (frames_go_out) shows.push_back({now_ms_, whole_window});
        return frames_go_out;
    }
    void show_pointer(bool shown) override { pointer.push_back(shown); }
    void set_title(const std::string& title) override { titles.push_back(title); }
    void toggle_full_screen() override { ++full_screen_toggles; }
    WindowArea window_letterbox() const override { return picture; }
    void forget_answer_wakes() override { ++wakes_forgotten; }

    double now_ms_ = 0;
    int waits_ = 0;
    std::multimap<double, std::function<void(TestWindow&)>> events_;
    std::multimap<double, std::function<void()>> elsewhere_;
};

const std::uint16_t kEnter = 0x1C0D;
const std::uint16_t kRight = 0x4D00;
const std::uint16_t kDown = 0x5000;

// A pixel of the screen drawn, as the graphics operations mark it.
void draw_on_screen(int x, int y) {
    bgi::screen()[static_cast<std::size_t>(y) * bgi::kScreenWidth + x] ^= 1;
    bgi::mark_pixel_changed(x, y);
}

class Window : public testing::Test {
protected:
    void SetUp() override {
        bgi::screen().fill(0);
        bgi::take_changed_area();
        view::game_view = {};
    }
    void TearDown() override { view::game_view = {}; }
};

TEST_F(Window, AWaitSleepsUntilTheFirstThingDueAndWakesForNothingElse) {
    struct Case {
        const char* what;
        std::function<void(TestWindow&)> before;
        std::int64_t deadline_ms;
        std::vector<Sleep> sleeps;
    };
    const Case cases[] = {
        {"nothing due: one sleep to the end", {}, 500, {{0, 500}}},
        {"without an end: to the pointer's hiding, then until a key",
         [](TestWindow& w) { w.at(2500, [](TestWindow& later) { later.typed(kEnter); }); }, kForever,
         {{0, 2000}, {2000, kNever}}},
        {"the pointer left still hides 2 s after the opening", {}, 3000, {{0, 2000}, {2000, 3000}}},
        {"a move puts the hiding 2 s after it",
         [](TestWindow& w) { w.at(1500, [](TestWindow& later) { later.pointer_moved(); }); }, 4000,
         {{0, 2000}, {1500, 3500}, {3500, 4000}}},
        {"the speaker closes 250 ms after its tone ends",
         [](TestWindow& w) {
             w.tone(800);
             w.at(50, [](TestWindow& later) { later.tone(0); });
         },
         1000, {{0, 1000}, {50, 300}, {300, 1000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow window;
        if (c.before) c.before(window);
        window.next_key(c.deadline_ms, false);
        EXPECT_EQ(window.sleeps, c.sleeps);
    }
}

TEST_F(Window, AKeyEndsTheWaitWhenItComes) {
    TestWindow window;
    window.at(30, [](TestWindow& w) { w.typed(kEnter); });
    EXPECT_EQ(window.next_key(1000, false), kEnter);
    EXPECT_EQ(window.now_ms(), 30);
    EXPECT_EQ(window.sleeps, (std::vector<Sleep>{{0, 1000}}));
}

TEST_F(Window, APollAtItsDeadlineLooksOnceAndNeverSleeps) {
    TestWindow window;
    EXPECT_EQ(window.next_key(0, true), std::nullopt);
    EXPECT_EQ(window.looks, 1);
    EXPECT_TRUE(window.sleeps.empty());
    window.at(0, [](TestWindow& w) { w.typed(kEnter); });
    EXPECT_EQ(window.next_key(0, true), kEnter);
}

TEST_F(Window, AHeldFrameGoesOutBeforeAWaitForAKeyAndInADelayWhenDue) {
    struct Case {
        bool looking_for_key;
        std::vector<Show> shows;
    };
    const Case cases[] = {{true, {{0, true}, {2, false}}}, {false, {{0, true}, {8, false}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.looking_for_key ? "a wait for a key" : "a delay");
        TestWindow window;
        draw_on_screen(1, 1);
        window.present(bgi::screen());
        window.next_key(2, true);
        draw_on_screen(2, 2);
        window.present(bgi::screen());
        window.next_key(50, c.looking_for_key);
        EXPECT_EQ(window.shows, c.shows);
    }
}

TEST_F(Window, TheWholeWindowIsAskedForUntilAShowGetsThere) {
    TestWindow window;
    window.frames_go_out = false;
    window.show_whole_window();
    window.frames_go_out = true;
    draw_on_screen(3, 3);
    window.present(bgi::screen());
    window.next_key(0, true);
    draw_on_screen(4, 4);
    window.present(bgi::screen());
    window.next_key(0, true);
    EXPECT_EQ(window.shows, (std::vector<Show>{{0, true}, {0, false}}));
}

TEST_F(Window, PrintScreenGetsTheScreenAsTheGameDrewItOncePerPress) {
    std::vector<bgi::Frame> pictures;
    WindowOptions options;
    options.print_screen = [&](const bgi::Frame& shown) { pictures.push_back(shown); };
    TestWindow window(options);
    draw_on_screen(5, 5);
    window.present(bgi::screen());
    window.print_screen_pressed(false);
    window.print_screen_pressed(true);
    ASSERT_EQ(pictures.size(), 1U);
    EXPECT_EQ(pictures[0], bgi::screen());
    EXPECT_EQ(window.shows.size(), 1U);
}

TEST_F(Window, TheWindowKeepsItsOwnKeysAndTheProgramGetsTheRest) {
    struct Case {
        const char* what;
        int usage;
        unsigned modifiers;
        bool repeat;
        bool window_takes;
        int full_screen_toggles;
    };
    const Case cases[] = {
        {"F1", devices::usb::F1, 0, false, true, 0},
        {"F11", devices::usb::F11, 0, false, true, 1},
        {"F11 held", devices::usb::F11, 0, true, true, 0},
        {"Alt+Enter", devices::usb::RETURN, devices::kLeftAlt, false, true, 1},
        {"Enter", devices::usb::RETURN, 0, false, false, 0},
        {"A", devices::usb::A, devices::kLeftShift, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow window;
        EXPECT_EQ(window.window_key_down(c.usage, c.modifiers, c.repeat), c.window_takes);
        EXPECT_EQ(window.full_screen_toggles, c.full_screen_toggles);
    }
}

TEST_F(Window, F1PutsTheAnswerInTheTitleWhenItComesAndAKeyOrClickTakesItAway) {
    view::game_view.waiting = Waiting::play;
    view::game_view.screen = view::Screen::playfield;
    const auto hints = std::make_shared<HeldHints>();
    WindowOptions options;
    options.hints = hints;
    TestWindow window(options);
    const auto answer_comes = [&] {
        hints->answers[0] = "One marble can still be left.";
        hints->wake();
    };

    struct Case {
        const char* what;
        std::function<void(TestWindow&)> after_the_answer;
    };
    const Case cases[] = {
        {"a key", [](TestWindow& w) { EXPECT_FALSE(w.window_key_down(devices::usb::RIGHT, 0, false)); }},
        {"a click of any button", [](TestWindow& w) { w.mouse_button_down(false, {0, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hints->answers.clear();
        window.titles.clear();
        window.wakes_forgotten = 0;
        EXPECT_TRUE(window.window_key_down(devices::usb::F1, 0, false));
        window.elsewhere_at(window.now_ms() + 100, answer_comes);
        window.at(window.now_ms() + 150, [](TestWindow& w) { w.pointer_moved(); });
        window.next_key(window.now_ms() + 200, true);
        c.after_the_answer(window);
        EXPECT_EQ(window.titles,
                  (std::vector<std::string>{"Hint: thinking\u2026", "One marble can still be left.", "Pelligran"}));
        EXPECT_EQ(window.wakes_forgotten, 2) << "before each look for the answer, and only then";
    }
    EXPECT_EQ(window.answer_wakes, 2);
}

TEST_F(Window, AStillPointerHidesAndAMoveBringsItBack) {
    TestWindow window;
    window.at(2100, [](TestWindow& w) { w.pointer_moved(); });
    window.next_key(2500, false);
    EXPECT_EQ(window.pointer, (std::vector<bool>{false, true}));
}

TEST_F(Window, TheMainButtonsClicksBecomeKeysAtTheScreensPixelUnderThem) {
    const formats::BoardPicture board = {"  ooo  ", "  ooo  ", "ooooooo", "ooo.ooo", "ooooooo", "  ooo  ", "  ooo  "};
    struct Button {
        bool down, main;
        WindowPoint at;
    };
    struct Case {
        const char* what;
        int window_width, window_height;
        std::vector<Button> buttons;
        std::vector<std::uint16_t> keys;
    };
    // The cursor on the marble at column 3, row 1, at the screen's (320, 140);
    // the hole right of it at (360, 140), the empty centre two below it.
    const WindowPoint marble{320, 140}, right{360, 140}, centre{320, 220};
    const Case cases[] = {
        {"on the cursor's marble", 640, 480, {{true, true, marble}, {false, true, marble}}, {kEnter}},
        {"on the hole right of it", 640, 480, {{true, true, right}, {false, true, right}}, {kRight, kEnter}},
        {"between bars, twice the size", 1280 + 200, 960, {{true, true, {821, 281}}, {false, true, {821, 281}}},
         {kRight, kEnter}},
        {"another button", 640, 480, {{true, false, right}, {false, false, right}}, {}},
        {"another button during a click", 640, 480,
         {{true, true, centre}, {true, false, marble}, {false, false, marble}, {false, true, centre}},
         {kDown, kDown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view::game_view.waiting = Waiting::play;
        view::game_view.cursor_x = 320;
        view::game_view.cursor_y = 140;
        ASSERT_TRUE(formats::cells_from_picture(board, view::game_view.board));
        TestWindow window;
        window.picture = devices::letterbox(c.window_width, c.window_height);
        for (const Button& button : c.buttons) {
            if (button.down) {
                window.mouse_button_down(button.main, button.at);
            } else {
                window.mouse_button_up(button.main, button.at);
            }
        }
        std::vector<std::uint16_t> keys;
        for (std::size_t i = 0; i < c.keys.size(); ++i) keys.push_back(window.next_key(kForever, true).value_or(0));
        EXPECT_EQ(keys, c.keys);
        window.next_key(0, true);
        EXPECT_EQ(window.next_key(0, true), std::nullopt) << "a poll after a poll asks, and nothing is left";
    }
}

}  // namespace
