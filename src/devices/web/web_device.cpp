// The web page as a device. The program runs in a worker of the page under
// Asyncify: a wait for a key is one awaited promise that a key or a timer
// resolves, so the blinking cursor's half-second is one timer. A page's own
// thread pays for every task it runs, the renderer's frames among them, so
// the program's wakes stay off it; the page gets a message only when there
// is something to show or sound, and sends back the keys. The pacing and
// the key rules are those of the window; the script half below only moves
// pixels, keys, sound and saved games between the worker and the page.
#include "devices/web/web_device.h"

#include <emscripten.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "bgi/palette.h"
#include "devices/frame_pacing.h"
#include "devices/input_keys.h"
#include "devices/web_keys.h"

// clang-format off
// The worker's script (apps/web/worker.js) does the talking to the page;
// these only call it.

// Sleeps for `ms` (Infinity for ever) unless wake_from_sleep ends it first.
EM_ASYNC_JS(void, sleep_in_page, (double ms), {
    await Module.sleep(ms);
});

EM_JS(void, wake_from_sleep, (), {
    Module.wake();
});

// A width x height RGBA picture at `rgba` to the page's canvas at (left, top).
EM_JS(void, put_on_canvas, (const void* rgba, int left, int top, int width, int height), {
    Module.putOnCanvas(HEAPU8.subarray(rgba, rgba + width * height * 4), left, top, width, height);
});

EM_JS(void, play_tone, (int hz), {
    Module.playTone(hz);
});

EM_JS(void, toggle_full_screen, (), {
    Module.toggleFullScreen();
});

// Whether the console reads a typed line: a touch screen's page then brings
// up the phone's keyboard.
EM_JS(void, tell_page_reading_line, (int reading), {
    Module.tellReadingLine(reading != 0);
});

EM_JS(void, tell_page_key_codes, (const char* keys, const char* text_keys), {
    Module.tellKeyCodes(UTF8ToString(keys).split(" "), UTF8ToString(text_keys).split(" "));
});

// Stores the saved game `name` of the working directory in the browser and
// waits until it is stored; 0 when the browser refused it, as the page says.
EM_ASYNC_JS(int, store_saved_game, (const char* name), {
    return await Module.storeSavedGame(UTF8ToString(name));
});

// The page says why a game saved as `name` is not kept.
EM_JS(void, tell_page_save_left_folder, (const char* name), {
    Module.tellSaveLeftFolder(UTF8ToString(name));
});
// clang-format on

namespace devices {

namespace {

constexpr double kNever = FramePacing::kNever;
// A timer in a page wakes a millisecond or two late on average. A delay
// sleeps this much less and waits out the rest on the clock, so that it
// ends on time; the page's other work waits the same few milliseconds.
// (Zero waits through messages would yield instead, but a page that has
// had no input for ten seconds gets them ever later.)
constexpr double kTimerSlackMs = 3;

// The name of the file `path` in the working directory, or "" for a file
// elsewhere.
std::string name_in_working_directory(const char* path) {
    char here[PATH_MAX];
    char file[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr || realpath(path, file) == nullptr) return {};
    const std::string full = file;
    const std::size_t slash = full.rfind('/');
    return full.substr(0, slash == 0 ? 1 : slash) == here ? full.substr(slash + 1) : std::string();
}

// The palette as the canvas's RGBA bytes, read as little-endian words.
std::array<std::uint32_t, 16> rgba_palette() {
    std::array<std::uint32_t, 16> rgba{};
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        const std::uint32_t rgb = bgi::kPalette[i];
        rgba[i] = 0xFF000000U | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    }
    return rgba;
}

class WebDevice final : public Device {
public:
    WebDevice() : opened_ms_(emscripten_get_now()) {
        tell_page_key_codes(key_code_names(false).c_str(), text_key_code_names().c_str());
        running = this;
    }
    WebDevice(const WebDevice&) = delete;
    WebDevice& operator=(const WebDevice&) = delete;
    // Once the program has ended, the keys are the page's again.
    ~WebDevice() override { running = nullptr; }

    // The one device the page's keys go to, while the program runs.
    static inline WebDevice* running = nullptr;

    std::int64_t now_ms() override { return static_cast<std::int64_t>(elapsed_ms()); }

    void present(const bgi::Frame& frame) override { pacing_.offer(frame); }

    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms, bool looking_for_key) override {
        return wait_for_key(deadline_ms, looking_for_key, kNever);
    }

    std::optional<std::uint16_t> next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) override {
        return wait_for_key(deadline_ms, true, static_cast<double>(next_poll_ms));
    }

    void tone(int hz) override { play_tone(hz); }

    // Said at every character of the line; the page hears only the changes.
    // Tab is the game's only while a line is read.
    void reading_line(std::optional<ScreenArea> cell) override {
        if (cell.has_value() == reading_line_) return;
        reading_line_ = cell.has_value();
        keyboard_.set_reading_line(reading_line_);
        name_field_.clear();
        tell_page_key_codes(key_code_names(reading_line_).c_str(), text_key_code_names().c_str());
        tell_page_reading_line(reading_line_ ? 1 : 0);
    }

    // The browser keeps the one folder of saved games, the working
    // directory; a file written anywhere else would be gone with the page,
    // so it counts as not written and goes at once.
    bool store_file(const char* path) override {
        const std::string name = name_in_working_directory(path);
        if (name.empty()) {
            unlink(path);
            tell_page_save_left_folder(path);
            return false;
        }
        return store_saved_game(name.c_str()) != 0;
    }

    void key_down(const char* code, const char* key, bool shift, bool ctrl, bool alt, bool repeat) {
        const auto pc_key = keyboard_.key_down(code, key, shift, ctrl, alt);
        if (keyboard_.full_screen_key()) {
            if (!repeat) toggle_full_screen();
            return;
        }
        if (!pc_key) return;
        keys_.typed(*pc_key);
        wake_from_sleep();
    }

    void key_up(const char* code) { keyboard_.key_up(code); }

    void name_field_changed(const char* text) {
        for (const std::uint16_t key : name_field_.changed_to(text)) keys_.typed(key);
        wake_from_sleep();
    }

    void pointer_down(ScreenPoint at) { keys_.pointer().press(at); }

    void pointer_up(ScreenPoint at) {
        keys_.pointer().release(at);
        wake_from_sleep();
    }

private:
    double elapsed_ms() const { return emscripten_get_now() - opened_ms_; }

    // next_key; in a polling wait the program polls next at `next_poll`,
    // kNever in another.
    std::optional<std::uint16_t> wait_for_key(std::int64_t deadline_ms, bool looking_for_key, double next_poll) {
        if (looking_for_key && pacing_.holding()) show();
        keys_.wait_begins(deadline_ms, looking_for_key);
        const double deadline = deadline_ms == kForever ? kNever : static_cast<double>(deadline_ms);
        for (;;) {
            if (const auto key = keys_.next()) return key;
            const double now = elapsed_ms();
            // A click's keys wait for the program's next poll.
            const double ends = keys_.wait_for_a_poll() ? std::min(deadline, next_poll) : deadline;
            if (now >= ends) return std::nullopt;
            if (now >= pacing_.due_ms(deadline)) show();
            const double wake = std::min(ends, pacing_.due_ms(deadline));
            const double left = wake - elapsed_ms();
            // Only a delay needs its end to the millisecond; a wait for a key
            // or a tick keeps the processor idle.
            if (!looking_for_key && left <= kTimerSlackMs) {
                while (elapsed_ms() < wake) {
                }
                continue;
            }
            const double slack = looking_for_key ? 0 : kTimerSlackMs;
            // Whole milliseconds, rounded up: a timer rounds down and would
            // wake just before its time, only to sleep once more.
            sleep_in_page(left == kNever ? kNever : std::ceil(left - slack));
        }
    }

    void show() {
        const bgi::ChangedArea rows = pacing_.begin_show(elapsed_ms());
        if (rows.empty()) return;
        static const std::array<std::uint32_t, 16> kRgba = rgba_palette();
        const bgi::Frame& shown = pacing_.shown();
        std::uint32_t* out = rgba_.data();
        for (int y = rows.top; y <= rows.bottom; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * bgi::kScreenWidth;
            for (int x = rows.left; x <= rows.right; ++x) *out++ = kRgba[shown[row + x] & 15];
        }
        put_on_canvas(rgba_.data(), rows.left, rows.top, rows.right - rows.left + 1, rows.bottom - rows.top + 1);
        pacing_.end_show(elapsed_ms());
    }

    double opened_ms_;
    FramePacing pacing_;
    std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(bgi::kScreenWidth * bgi::kScreenHeight);  // the area put
    BrowserKeyboard keyboard_;
    NameField name_field_;
    InputKeys keys_;
    bool reading_line_ = false;
};

}  // namespace

std::shared_ptr<Device> open_web_device(std::string&) { return std::make_shared<WebDevice>(); }

}  // namespace devices

// The page's key events, as the worker's script passes them on.
extern "C" EMSCRIPTEN_KEEPALIVE void pelligran_key_down(const char* code, const char* key, int shift, int ctrl,
                                                        int alt, int repeat) {
    if (auto* device = devices::WebDevice::running) device->key_down(code, key, shift, ctrl, alt, repeat);
}

extern "C" EMSCRIPTEN_KEEPALIVE void pelligran_key_up(const char* code) {
    if (auto* device = devices::WebDevice::running) device->key_up(code);
}

// What the page's name field holds now, after a phone's keyboard changed it.
extern "C" EMSCRIPTEN_KEEPALIVE void pelligran_name_field(const char* text) {
    if (auto* device = devices::WebDevice::running) device->name_field_changed(text);
}

// Where the page's pointer went down on the canvas and came up, in the
// screen's pixels.
extern "C" EMSCRIPTEN_KEEPALIVE void pelligran_pointer_down(int x, int y) {
    if (auto* device = devices::WebDevice::running) device->pointer_down({x, y});
}

extern "C" EMSCRIPTEN_KEEPALIVE void pelligran_pointer_up(int x, int y) {
    if (auto* device = devices::WebDevice::running) device->pointer_up({x, y});
}
