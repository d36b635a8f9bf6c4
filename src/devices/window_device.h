// What a window is to the program, whichever system draws it: its waits and
// what wakes them, the frame's pacing and its shows, the keys of the
// keyboard and the mouse, the speaker, the pointer that hides when still,
// and F1's title. Written once over the few things a window system does,
// which the SDL window and the Win32 window each provide.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "bgi/frame.h"
#include "devices/device.h"
#include "devices/frame_pacing.h"
#include "devices/hint_title.h"
#include "devices/input_keys.h"
#include "devices/letterbox.h"
#include "devices/speaker.h"
#include "devices/window_options.h"

namespace devices {

class WindowDevice : public Device {
public:
    std::int64_t now_ms() final;
    void present(const bgi::Frame& frame) final;
    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms, bool looking_for_key) final;
    std::optional<std::uint16_t> next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) final;
    // The speaker's thread opens the audio device; the game does not wait.
    void tone(int hz) final;

protected:
    explicit WindowDevice(std::unique_ptr<AudioOutput> audio) : speaker_(std::move(audio)) {}

    // The window is open: its milliseconds count from now, and it takes the
    // program's options. `wake` ends a wait, from the hint's thread, when an
    // answer comes.
    void opened(const WindowOptions& options, std::function<void()> wake);
    // Before what `wake` reaches goes: no answer wakes the window after this.
    void stop_hint_wakes() { hint_title_.reset(); }

    // The window's milliseconds, on the clock_ms() of its opening.
    double elapsed_ms() const { return clock_ms() - opened_ms_; }
    double opened_ms() const { return opened_ms_; }

    // What take_events() hands on. A press gave `key`, or no PC key.
    void typed(std::optional<std::uint16_t> key);
    // A key went down: true when the window takes it, F1 for the hint and
    // F11 or Alt+Enter for full screen; any other key puts the plain title
    // back first.
    bool window_key_down(int usage, unsigned modifiers, bool repeat);
    // The picture is the window's, brought up to what the game has drawn.
    void print_screen_pressed(bool repeat);
    void pointer_moved();
    // Any button's press puts the plain title back; the main button's press
    // and release are the pointer's clicks, through the letterbox.
    void mouse_button_down(bool main_button, WindowPoint at);
    void mouse_button_up(bool main_button, WindowPoint at);
    // The window is new, resized or exposed: the bars and all rows go out,
    // now or at the next show.
    void show_whole_window();
    void whole_window_changed() { whole_window_ = true; }

    bool pointer_shown() const { return pointer_shown_; }
    bool awaiting_hint() const { return hint_title_ && hint_title_->awaiting(); }
    // What the window shows once the last show has gone out.
    const bgi::Frame& shown() const { return pacing_.shown(); }

private:
    // What the window system does for the window.
    // Its steady clock, in milliseconds.
    virtual double clock_ms() const = 0;
    // Throws RunEnded when a stop came from outside (a signal, the console).
    virtual void end_run_if_stopped() = 0;
    // Takes every event the window system has for the window, handing them on.
    virtual void take_events() = 0;
    // Sleeps until the window system has something for the window, another
    // thread wakes it, or `until_ms` in the window's milliseconds (kNever:
    // no end); false when it ends with nothing new to take.
    virtual bool wait_for_events(double until_ms) = 0;
    // Puts shown() in the window: `rows` differ from what it showed before,
    // and `whole_window` asks for all of it and the black bars around it.
    // False when nothing went out.
    virtual bool show_frame(const bgi::ChangedArea& rows, bool whole_window) = 0;
    virtual void show_pointer(bool shown) = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void toggle_full_screen() = 0;
    // Where the screen stands in the window, in the window's coordinates,
    // which are the mouse's.
    virtual WindowArea window_letterbox() const = 0;
    // An answer is about to be looked for: a window that the hint's thread
    // wakes by other means than its events forgets the wakes so far, so that
    // one after the look is one more turn and none is lost.
    virtual void forget_answer_wakes() {}

    // next_key; in a polling wait the program polls next at `next_poll`,
    // kNever in another.
    std::optional<std::uint16_t> wait_for_key(std::int64_t deadline_ms, bool looking_for_key, double next_poll);
    double ends(double deadline, double next_poll) const;
    void show();
    void follow_hint();
    void title_back();
    double pointer_hides_ms() const;
    void hide_pointer();

    FramePacing pacing_;
    Speaker speaker_;
    std::function<void(const bgi::Frame&)> print_screen_;
    std::optional<HintTitle> hint_title_;  // with the program's hints
    InputKeys keys_;
    double pointer_moved_ms_ = 0;
    bool pointer_shown_ = true;
    double opened_ms_ = 0;
    bool whole_window_ = true;  // new, resized or exposed: bars and all rows to draw
};

}  // namespace devices
