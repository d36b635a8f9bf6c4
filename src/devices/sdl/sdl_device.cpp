// The SDL2 window: shows the frame letterboxed at any window size, turns key
// and mouse events into PC keys, and plays the speaker's square wave through
// SDL audio.
//
// The picture goes through the window surface with framebuffer acceleration
// off, so no OpenGL stack is loaded: the process stays near 13 MB instead of
// the 100 MB that SDL's default renderer pulls in.
#include "devices/sdl/sdl_device.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "bgi/palette.h"
#include "devices/frame_pacing.h"
#include "devices/hint_title.h"
#include "devices/input_keys.h"
#include "devices/letterbox.h"
#include "devices/pc_keys.h"
#include "devices/sdl/quiet_libraries.h"
#include "devices/sdl/sdl_audio.h"
#include "devices/sdl/stop_signals.h"
#include "devices/speaker.h"

namespace devices {

namespace {

constexpr double kNever = FramePacing::kNever;

// SDL's pumps are skipped while the window system sends nothing, up to this
// before a sleep.
constexpr double kLongestUnpumpedMs = 250;

// A mouse pointer left still this long over the window hides, as in games.
constexpr double kPointerHidesAfterMs = 2000;

// Under a video driver without a connection to sleep on, a wait looks this
// often whether the hint's answer has come.
constexpr double kHintLookMs = 20;

double clock_ms() {
    static const auto epoch = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - epoch).count();
}

// Left to itself SDL falls back to drawing offscreen, in no window at all;
// unless SDL_VIDEODRIVER names a driver, only those that show a picture will do.
void ask_for_a_real_screen() {
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        drivers += (drivers.empty() ? "" : ",") + name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// SDL's own messages are off for good, on every thread; the libraries'
// go nowhere while the video starts. The audio starts later, on the
// speaker's thread (speaker.h).
bool start_sdl(std::string& why) {
    SdlStartingOrStopping starting;
    ask_for_a_real_screen();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    const StderrMuted quiet;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        SDL_Quit();
        return false;
    }
    starting.mark_running(true);
    return true;
}

// Stops SDL when the device that started it goes.
struct SdlStarted {
    SdlStarted() = default;
    SdlStarted(const SdlStarted&) = delete;
    SdlStarted& operator=(const SdlStarted&) = delete;
    ~SdlStarted() {
        SdlStartingOrStopping stopping;
        stopping.mark_running(false);
        SDL_Quit();
    }
};

// The X connection's descriptor, for a wait to sleep on; -1 under other
// video drivers.
int x11_connection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        return ConnectionNumber(info.info.x11.display);
    }
#endif
    return -1;
}

// Xlib's own farewell to a lost display speaks of connections, requests and
// events; the player gets one line saying what happened, then Xlib's exit
// with status 1.
// Xlib is SDL's to load, so its handler is set through SDL's loader.
void say_so_when_the_display_is_lost() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0) return;
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (!xlib) return;
    using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (auto set_handler = reinterpret_cast<SetHandler>(SDL_LoadFunction(xlib, "XSetIOErrorHandler"))) {
        set_handler([](Display* display) {
            std::fprintf(stderr, "pelligran: the display %s was lost\n", DisplayString(display));
            return 0;
        });
    }
    SDL_UnloadObject(xlib);
#endif
}

// SDL's modifier state as the key table's flags.
unsigned pc_modifiers(unsigned sdl_mod) {
    constexpr struct {
        unsigned sdl, pc;
    } kFlags[] = {{KMOD_LSHIFT, kLeftShift}, {KMOD_RSHIFT, kRightShift}, {KMOD_LCTRL, kLeftCtrl},
                  {KMOD_RCTRL, kRightCtrl},  {KMOD_LALT, kLeftAlt},     {KMOD_RALT, kRightAlt},
                  {KMOD_NUM, kNumLock},      {KMOD_CAPS, kCapsLock}};
    unsigned pc = 0;
    for (const auto& flag : kFlags) {
        if ((sdl_mod & flag.sdl) != 0) pc |= flag.pc;
    }
    return pc;
}

SDL_Rect sdl_rect(const WindowArea& area) { return {area.left, area.top, area.width, area.height}; }

// A pipe that wakes the window's waits from another thread: a byte written
// there, read again before the wait looks why it woke.
class WakePipe {
public:
    WakePipe() {
        if (pipe2(ends_.data(), O_CLOEXEC | O_NONBLOCK) != 0) ends_ = {-1, -1};
    }
    ~WakePipe() {
        for (const int end : ends_)
            if (end >= 0) close(end);
    }
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    void wake() const { [[maybe_unused]] const ssize_t written = write(ends_[1], "", 1); }
    void empty() const {
        char bytes[64];
        while (ends_[0] >= 0 && read(ends_[0], bytes, sizeof bytes) > 0) {
        }
    }
    int descriptor() const { return ends_[0]; }

private:
    std::array<int, 2> ends_{-1, -1};
};

class SdlDevice final : public Device {
public:
    bool create_window(const WindowOptions& options, std::string& why) {
        print_screen_ = options.print_screen;
        if (options.hints) hint_title_.emplace(options.hints, [this] { hint_answered_.wake(); });
        SDL_Rect usable{0, 0, bgi::kScreenWidth, bgi::kScreenHeight};
        SDL_GetDisplayUsableBounds(0, &usable);
        const int fitting = std::max(1, std::min(usable.w / bgi::kScreenWidth, usable.h / bgi::kScreenHeight));
        const int scale = options.scale > 0 ? options.scale : fitting;
        const Uint32 flags = SDL_WINDOW_RESIZABLE | (options.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        window_.reset(SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       bgi::kScreenWidth * scale, bgi::kScreenHeight * scale, flags));
        say_so_when_the_display_is_lost();
        if (window_ && SDL_GetWindowSurface(window_.get())) {
            picture_.reset(SDL_CreateRGBSurfaceWithFormatFrom(pixels_.data(), bgi::kScreenWidth, bgi::kScreenHeight, 32,
                                                              bgi::kScreenWidth * 4, SDL_PIXELFORMAT_RGB888));
        }
        if (!picture_) why = SDL_GetError();
        connection_ = x11_connection(window_.get());
        opened_ms_ = clock_ms();
        return picture_ != nullptr;
    }

    std::int64_t now_ms() override { return static_cast<std::int64_t>(elapsed_ms()); }

    void present(const bgi::Frame& frame) override {
        throw_if_stopped();
        pacing_.offer(frame);
    }

    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms, bool looking_for_key) override {
        return wait_for_key(deadline_ms, looking_for_key, kNever);
    }

    std::optional<std::uint16_t> next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) override {
        return wait_for_key(deadline_ms, true, static_cast<double>(next_poll_ms));
    }

    // The speaker's thread opens the audio device; the game does not wait.
    void tone(int hz) override { speaker_.set(hz, clock_ms()); }

    // Text input stays on, since the letter keys come with it; an input
    // method's window goes beside the line being typed.
    void reading_line(std::optional<ScreenArea> cell) override {
        if (!cell) return;
        SDL_Rect at = sdl_rect(window_area(window_letterbox(), *cell));
        SDL_SetTextInputRect(&at);
    }

private:
    double elapsed_ms() const { return clock_ms() - opened_ms_; }

    // When a wait until `deadline` ends: a click's keys wait for the
    // program's next poll.
    double ends(double deadline, double next_poll) const {
        return keys_.wait_for_a_poll() ? std::min(deadline, next_poll) : deadline;
    }

    // next_key; in a polling wait the program polls next at `next_poll`,
    // kNever in another.
    std::optional<std::uint16_t> wait_for_key(std::int64_t deadline_ms, bool looking_for_key, double next_poll) {
        if (looking_for_key && pacing_.holding()) show();
        keys_.wait_begins(deadline_ms, looking_for_key);
        // Compared with the same elapsed time that now_ms() rounds down, so a
        // wait ends exactly when now_ms() reaches its deadline.
        const double deadline = deadline_ms == kForever ? kNever : static_cast<double>(deadline_ms);
        for (;;) {
            throw_if_stopped();
            follow_hint();
            take_events();
            if (const auto key = keys_.next()) return key;
            const double now = elapsed_ms();
            if (now >= pacing_.due_ms(deadline)) show();
            speaker_.close_if_due(clock_ms());
            if (now >= pointer_hides_ms()) hide_pointer();

            // Sleep until an event, the end of the wait, or a held-back frame
            // or the speaker's close falls due; never a spinning poll. Past
            // the end this only looks for events already there.
            const double wake = std::min(
                {ends(deadline, next_poll), pacing_.due_ms(deadline), speaker_.close_due_ms() - opened_ms_,
                 pointer_hides_ms(), hint_look_ms()});
            if (!wait_for_events(wake) && elapsed_ms() >= ends(deadline, next_poll)) return std::nullopt;
        }
    }

    // The events SDL has, fetched from the window system only when it has
    // sent something or a call to it may have read some: a pump costs four
    // reads of the connection even when there is nothing to read.
    void take_events() {
        if (pump_due_) {
            pump_due_ = false;
            pumped_ms_ = elapsed_ms();
            SDL_PumpEvents();
        }
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle(event);
    }

    // Sleeps until the window system sends something, a stop signal or the
    // hint's answer comes, or `until`, to the microsecond; says whether SDL
    // has events to fetch.
    // What SDL puts off to a later pump (a focus change, the screen saver)
    // is done before a sleep, when the last pump is a while ago. A look
    // without a sleep in the same millisecond as one that found nothing is
    // left out: a key that came since is taken at the next wait, as if it
    // had come a moment later.
    bool wait_for_events(double until) {
        if (pump_due_) return true;
        const double now = elapsed_ms();
        if (until > now && now >= pumped_ms_ + kLongestUnpumpedMs) return pump_due_ = true;
        if (until <= now && static_cast<std::int64_t>(now) == static_cast<std::int64_t>(quiet_ms_)) return false;
        const bool events = connection_ < 0 ? wait_in_sdl(until) : wait_on_connection(until);
        if (!events) quiet_ms_ = elapsed_ms();
        return events;
    }

    bool wait_on_connection(double until) {
        std::array<pollfd, 3> ready{
            {{connection_, POLLIN, 0}, {stop_signal_descriptor(), POLLIN, 0}, {hint_descriptor(), POLLIN, 0}}};
        timespec timeout{};
        const bool forever = until == kNever;
        if (!forever) {
            const auto left = std::chrono::duration<double, std::milli>(std::max(0.0, until - elapsed_ms()));
            const std::int64_t ns = std::chrono::ceil<std::chrono::nanoseconds>(left).count();
            timeout = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        }
        if (ppoll(ready.data(), ready.size(), forever ? nullptr : &timeout, nullptr) <= 0) return false;
        pump_due_ = ready[0].revents != 0;
        return pump_due_;
    }

    // Under a video driver without a connection to sleep on, SDL waits for
    // the whole milliseconds and a plain sleep takes the rest.
    bool wait_in_sdl(double until) const {
        const double left = until - elapsed_ms();
        if (until == kNever || left >= 1) {
            const double whole = std::min(left, static_cast<double>(std::numeric_limits<int>::max()));
            if (SDL_WaitEventTimeout(nullptr, until == kNever ? -1 : static_cast<int>(whole))) return true;
        }
        const double rest = until - elapsed_ms();
        if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(rest));
        return SDL_PollEvent(nullptr) == 1;
    }

    // The frame to the window, letterboxed in black. At a whole scale only
    // the area drawn since the last show is converted and copied, unless the
    // window needs all of it.
    void show() {
        pump_due_ = true;  // getting the surface and updating it may read events
        const bgi::ChangedArea rows = pacing_.begin_show(elapsed_ms());
        if (!rows.empty()) bgi::convert_rows(pacing_.shown(), rows.top, rows.bottom - rows.top + 1, pixels_.data());
        SDL_Surface* surface = SDL_GetWindowSurface(window_.get());
        if (!surface) return;  // mid-resize: the size change that follows shows it
        const WindowArea picture = letterbox(surface->w, surface->h);
        const SDL_Rect place = sdl_rect(picture);
        const std::optional<int> scale = whole_scale(picture);
        const bool only_unshown = !whole_window_ && scale.has_value();
        if (only_unshown && rows.empty()) return;
        const SDL_Rect from{rows.left, rows.top, rows.right - rows.left + 1, rows.bottom - rows.top + 1};
        if (only_unshown) {
            SDL_Rect to{place.x + from.x * *scale, place.y + from.y * *scale, from.w * *scale, from.h * *scale};
            SDL_BlitScaled(picture_.get(), &from, surface, &to);
            SDL_UpdateWindowSurfaceRects(window_.get(), &to, 1);
        } else {
            const SDL_Rect bars[] = {
                {0, 0, place.x, surface->h},
                {place.x + place.w, 0, surface->w - place.x - place.w, surface->h},
                {0, 0, surface->w, place.y},
                {0, place.y + place.h, surface->w, surface->h - place.y - place.h},
            };
            SDL_FillRects(surface, bars, 4, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_Rect target = place;  // the blit clips its target rectangle in place
            SDL_BlitScaled(picture_.get(), nullptr, surface, &target);
            SDL_UpdateWindowSurface(window_.get());
            whole_window_ = false;
        }
        pacing_.end_show(elapsed_ms());
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT:
            throw_if_stopped();
            throw RunEnded{0};
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                whole_window_ = true;
                show();
            }
            break;
        case SDL_KEYDOWN:
            take_key_down(event.key);
            break;
        case SDL_TEXTINPUT:
            add(pc_key(usb::NONE, pc_modifiers(SDL_GetModState()), event.text.text));
            break;
        case SDL_MOUSEMOTION:
            pointer_moved();
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            pointer_moved();
            if (event.type == SDL_MOUSEBUTTONDOWN) title_back();
            if (event.button.button != SDL_BUTTON_LEFT) break;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                keys_.pointer().press(mouse_pixel(event.button.x, event.button.y));
            } else {
                keys_.pointer().release(mouse_pixel(event.button.x, event.button.y));
            }
            break;
        default:
            break;
        }
    }

    void take_key_down(const SDL_KeyboardEvent& key) {
        const int scancode = key.keysym.scancode;
        const unsigned mod = pc_modifiers(key.keysym.mod);
        if (scancode == SDL_SCANCODE_F1) {
            // The game gets nothing.
            if (!key.repeat && hint_title_) set_title(hint_title_->ask(view::game_view));
            return;
        }
        title_back();
        if (is_window_key(scancode, mod)) {
            if (!key.repeat) toggle_full_screen();
            return;
        }
        if (scancode == SDL_SCANCODE_PRINTSCREEN) {
            // The picture is the window's, brought up to what the game has drawn.
            if (pacing_.holding()) show();
            if (!key.repeat && print_screen_) print_screen_(pacing_.shown());
            return;
        }
        // SDL queues the character of a press as a text event right behind its
        // key event; taking it here makes the two one key.
        SDL_Event text;
        const bool typed = SDL_PeepEvents(&text, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                           text.type == SDL_TEXTINPUT &&
                           SDL_PeepEvents(&text, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1;
        add(pc_key(scancode, mod, typed ? text.text.text : nullptr));
    }

    // At each turn of a wait: the hint's answer once it has come, or the
    // title back once the board asked about has changed.
    void follow_hint() {
        if (!hint_title_) return;
        if (hint_title_->awaiting()) hint_answered_.empty();
        if (const auto title = hint_title_->follow(view::game_view)) set_title(*title);
    }

    bool awaiting_hint() const { return hint_title_ && hint_title_->awaiting(); }

    // The answer's pipe while one is awaited, for a wait to sleep on.
    int hint_descriptor() const { return awaiting_hint() ? hint_answered_.descriptor() : -1; }

    double hint_look_ms() const { return awaiting_hint() && connection_ < 0 ? elapsed_ms() + kHintLookMs : kNever; }

    void set_title(const std::string& title) {
        SDL_SetWindowTitle(window_.get(), title.c_str());
        pump_due_ = true;
    }

    // The title as it was before F1 put an answer there.
    void title_back() {
        if (!hint_title_) return;
        if (const auto title = hint_title_->key_or_click()) set_title(*title);
    }

    void add(std::optional<std::uint16_t> key) {
        if (key) keys_.typed(*key);
    }

    // Where the screen stands in the window, in the window's coordinates,
    // which are the mouse's.
    WindowArea window_letterbox() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_.get(), &w, &h);
        return letterbox(w, h);
    }

    // The screen's pixel under the mouse; over the bars, the nearest one at
    // the screen's edge.
    ScreenPoint mouse_pixel(int x, int y) const { return screen_point(window_letterbox(), {x, y}); }

    void pointer_moved() {
        pointer_moved_ms_ = elapsed_ms();
        if (pointer_shown_) return;
        SDL_ShowCursor(SDL_ENABLE);
        pointer_shown_ = true;
        pump_due_ = true;  // a call to X may read events
    }

    double pointer_hides_ms() const { return pointer_shown_ ? pointer_moved_ms_ + kPointerHidesAfterMs : kNever; }

    void hide_pointer() {
        SDL_ShowCursor(SDL_DISABLE);
        pointer_shown_ = false;
        pump_due_ = true;
    }

    void toggle_full_screen() {
        const bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        pump_due_ = true;
    }

    // Destroyed in reverse: the speaker, picture and window go before SDL stops.
    SdlStarted started_;
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window_{nullptr, &SDL_DestroyWindow};
    FramePacing pacing_;  // pixels_ holds what it has shown
    std::vector<std::uint32_t> pixels_ = std::vector<std::uint32_t>(bgi::kScreenWidth * bgi::kScreenHeight);
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> picture_{nullptr, &SDL_FreeSurface};
    Speaker speaker_{sdl_audio()};
    std::function<void(const bgi::Frame&)> print_screen_;
    WakePipe hint_answered_;               // outlives the hint's title, which wakes through it
    std::optional<HintTitle> hint_title_;  // with the program's hints
    InputKeys keys_;
    double pointer_moved_ms_ = 0;
    bool pointer_shown_ = true;
    int connection_ = -1;  // the X connection's descriptor
    bool pump_due_ = true;
    double pumped_ms_ = 0;
    double quiet_ms_ = -1;  // when a look found nothing to fetch
    double opened_ms_ = 0;
    bool whole_window_ = true;  // new, resized or exposed: bars and all rows to draw
};

}  // namespace

std::shared_ptr<Device> open_sdl_device(const WindowOptions& options, std::string& why) {
    throw_if_stopped();
    // Xlib ends the process with exit() when the display goes away. Shutting
    // SDL down against the dead display from the exit handlers would hang,
    // so a device still open by then is left to the end of the process.
    static std::atomic<bool> exiting{false};
    [[maybe_unused]] static const int registered = std::atexit([] { exiting = true; });
    if (!start_sdl(why)) return nullptr;
    std::shared_ptr<SdlDevice> device(new SdlDevice, [](SdlDevice* d) {
        if (!exiting) delete d;
    });
    if (!device->create_window(options, why)) return nullptr;
    throw_if_stopped();
    return device;
}

}  // namespace devices
