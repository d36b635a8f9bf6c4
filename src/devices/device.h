// The small interface between the PC emulation and whatever shows the screen:
// an SDL2 window for players, a headless device with a virtual clock for
// tests and replays, and a web page.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "bgi/frame.h"

namespace devices {

constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

// A rectangle of the screen, in its pixels.
struct ScreenArea {
    int left, top, width, height;
};

class Device {
public:
    virtual ~Device() = default;

    // Milliseconds since the device was opened.
    virtual std::int64_t now_ms() = 0;

    // Offers the frame at every wait. A device may hold back frames that come
    // too fast; next_key shows what it held back before a wait for a key.
    virtual void present(const bgi::Frame& frame) = 0;

    // Returns the next key (scan code high, character low) as soon as one
    // arrives, or nothing once now_ms() has reached `deadline_ms`.
    // `looking_for_key` is true when the program waits for the key itself
    // (getch, kbhit, the console read) and false when it only lets time pass
    // (delay); a window presents any frame it held back before such a wait.
    virtual std::optional<std::uint16_t> next_key(std::int64_t deadline_ms,
                                                  bool looking_for_key) = 0;

    // The wait of a program that polls the keyboard in a loop and knows that
    // nothing but a key comes before `deadline_ms`; left to itself it would
    // poll again at `next_poll_ms`. A device sleeps as next_key(deadline_ms,
    // true) does; one whose keys come at the program's polls (a script's
    // untimed keys) may return nothing at `next_poll_ms`, and the program
    // then polls and waits anew.
    virtual std::optional<std::uint16_t> next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) {
        static_cast<void>(next_poll_ms);
        return next_key(deadline_ms, true);
    }

    // Starts a square-wave tone of `hz`, or stops it when `hz` is 0.
    virtual void tone(int hz) = 0;

    // The console reads a typed line, its next character going into `cell`;
    // nothing once the line is read. A device with an input method shows the
    // method's window by the cell.
    virtual void reading_line(std::optional<ScreenArea> cell) { static_cast<void>(cell); }

    // The program has written the file `path` whole. A device whose files
    // live elsewhere stores it there (a page keeps them in the browser);
    // false when that failed, so that the write counts as failed too.
    virtual bool store_file(const char* path) {
        static_cast<void>(path);
        return true;
    }
};

// Thrown by a device to end the run from wherever the program is waiting:
// the window was closed, a signal came, or a test script ran out.
struct RunEnded {
    int status;
};

// Opens the device when graphics start; on failure returns null and says why.
using DeviceOpener = std::function<std::shared_ptr<Device>(std::string& why)>;

}  // namespace devices
