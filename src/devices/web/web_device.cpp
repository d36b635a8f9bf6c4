// The web page as a device. The program runs under Asyncify: a wait for a
// key is one awaited promise that a key or a timer resolves, and the page's
// events arrive through html5.h's callbacks while the program is suspended.
// The pacing and the key rules are those of the window; the script half
// below only moves pixels, events and sound to the browser.
#include "devices/web/web_device.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "bgi/palette.h"
#include "devices/frame_pacing.h"
#include "devices/web/web_keys.h"

// clang-format off
// Sleeps for `ms` (Infinity for ever) unless wake_from_sleep ends it first.
EM_ASYNC_JS(void, sleep_in_page, (double ms), {
    await new Promise(function(resolve) {
        var timer = null;
        Module.wakeFromSleep = function() {
            Module.wakeFromSleep = null;
            if (timer) clearTimeout(timer);
            resolve();
        };
        if (ms != Infinity) timer = setTimeout(Module.wakeFromSleep, ms);
    });
});

EM_JS(void, wake_from_sleep, (), {
    if (Module.wakeFromSleep) Module.wakeFromSleep();
});

// A width x height RGBA picture at `rgba` to the canvas at (left, top). An
// image of only the area drawn: the browser copies a whole image however
// small the part of it put.
EM_JS(void, put_on_canvas, (const void* rgba, int left, int top, int width, int height), {
    if (!Module.canvasContext) Module.canvasContext = Module.canvas.getContext("2d", {alpha: false});
    var picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    Module.canvasContext.putImageData(picture, left, top);
});

// Browsers start sound only from a user's gesture: the first key is one.
// A running audio context keeps the output rendering silence, about a
// percent of a core, so it runs only around keys and tones: every key wakes
// it, since a key is what makes a beep, and it sleeps after a second of quiet.
EM_JS(void, wake_audio, (), {
    if (!Module.audio) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        Module.audio = new Context();
    }
    Module.audio.resume();
    clearTimeout(Module.audioSleep);
    Module.audioSleep = setTimeout(function() {
        if (!Module.tone) Module.audio.suspend();
    }, 1000);
});

EM_JS(void, play_tone, (int hz), {
    if (Module.tone) {
        Module.tone.stop();
        Module.tone = null;
    }
    if (hz <= 0 || !Module.audio) return;
    var oscillator = Module.audio.createOscillator();
    oscillator.type = "square";
    oscillator.frequency.value = hz;
    var volume = Module.audio.createGain();
    volume.gain.value = 0.1;
    oscillator.connect(volume);
    volume.connect(Module.audio.destination);
    oscillator.start();
    Module.tone = oscillator;
});

EM_JS(void, toggle_full_screen, (), {
    if (document.fullscreenElement) {
        document.exitFullscreen();
    } else {
        var stage = Module.canvas.parentElement;
        if (stage.requestFullscreen) stage.requestFullscreen();
    }
});
// clang-format on

namespace platform {

namespace {

constexpr double kNever = FramePacing::kNever;
// A timer in a page wakes a millisecond or two late on average. A delay
// sleeps this much less and waits out the rest on the clock, so that it
// ends on time; the page's other work waits the same few milliseconds.
// (Zero waits through messages would yield instead, but a page that has
// had no input for ten seconds gets them ever later.)
constexpr double kTimerSlackMs = 3;

// The palette as the canvas's RGBA bytes, read as little-endian words.
std::array<std::uint32_t, 16> rgba_palette() {
    std::array<std::uint32_t, 16> rgba{};
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        const std::uint32_t rgb = kPalette[i];
        rgba[i] = 0xFF000000U | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    }
    return rgba;
}

class WebDevice final : public Device {
public:
    WebDevice() : opened_ms_(emscripten_get_now()) {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebDevice::on_key_down);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &WebDevice::on_key_up);
    }
    WebDevice(const WebDevice&) = delete;
    WebDevice& operator=(const WebDevice&) = delete;
    // Once the program has ended, the keys belong to the page again.
    ~WebDevice() override {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, nullptr);
    }

    std::int64_t now_ms() override { return static_cast<std::int64_t>(elapsed_ms()); }

    void present(const Frame& frame) override { pacing_.offer(frame); }

    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms, bool looking_for_key) override {
        if (looking_for_key && pacing_.holding()) show();
        const double deadline = deadline_ms == kForever ? kNever : static_cast<double>(deadline_ms);
        for (;;) {
            if (!keys_.empty()) {
                const std::uint16_t key = keys_.front();
                keys_.pop_front();
                return key;
            }
            const double now = elapsed_ms();
            if (now >= deadline) return std::nullopt;
            if (now >= pacing_.due_ms(deadline)) show();
            const double wake = std::min(deadline, pacing_.due_ms(deadline));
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

    void tone(int hz) override {
        play_tone(hz);
        wake_audio();  // the second of quiet counts from the tone's end
    }

private:
    double elapsed_ms() const { return emscripten_get_now() - opened_ms_; }

    void show() {
        const ChangedArea rows = pacing_.begin_show(elapsed_ms());
        if (rows.empty()) return;
        static const std::array<std::uint32_t, 16> kRgba = rgba_palette();
        const Frame& shown = pacing_.shown();
        std::uint32_t* out = rgba_.data();
        for (int y = rows.top; y <= rows.bottom; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * kScreenWidth;
            for (int x = rows.left; x <= rows.right; ++x) *out++ = kRgba[shown[row + x] & 15];
        }
        put_on_canvas(rgba_.data(), rows.left, rows.top, rows.right - rows.left + 1, rows.bottom - rows.top + 1);
        pacing_.end_show(elapsed_ms());
    }

    static EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* event, void* device) {
        auto& self = *static_cast<WebDevice*>(device);
        wake_audio();
        const auto key = self.keyboard_.key_down(event->code, event->key, event->shiftKey != 0,
                                                 event->ctrlKey != 0, event->altKey != 0);
        if (self.keyboard_.full_screen_key()) {
            if (!event->repeat) toggle_full_screen();
            return EM_TRUE;
        }
        if (!key) return EM_FALSE;
        self.keys_.push_back(*key);
        wake_from_sleep();
        return EM_TRUE;  // no scrolling on the arrows, no going back on Backspace
    }

    static EM_BOOL on_key_up(int, const EmscriptenKeyboardEvent* event, void* device) {
        static_cast<WebDevice*>(device)->keyboard_.key_up(event->code);
        return EM_FALSE;
    }

    double opened_ms_;
    FramePacing pacing_;
    std::vector<std::uint32_t> rgba_ = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight);  // the area put
    BrowserKeyboard keyboard_;
    std::deque<std::uint16_t> keys_;
};

}  // namespace

std::shared_ptr<Device> open_web_device(std::string&) { return std::make_shared<WebDevice>(); }

}  // namespace platform
