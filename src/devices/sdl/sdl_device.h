// The device players see: an SDL2 window with the keyboard and a speaker.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "devices/device.h"
#include "devices/hint_title.h"

namespace devices {

struct WindowOptions {
    bool full_screen = false;  // desktop full screen from the start
    int scale = 0;             // N x 640 x 480, or 0 for the largest that fits the desktop
    // Called with the screen when Print Screen is pressed; the game never sees the key.
    std::function<void(const bgi::Frame&)> print_screen;
    // Asked at F1 about the board the game shows: the answer stands in the
    // window's title until the next key or click. The game never sees F1.
    std::shared_ptr<Hints> hints;
};

// Opens the window (the run's initgraph does); on failure returns null and
// says why. Ends the run if a stop signal came first.
std::shared_ptr<Device> open_sdl_device(const WindowOptions& options, std::string& why);

// From now on SIGINT and SIGTERM end the run, from any wait, without the
// closing wipes. Call first thing in main, before any thread.
void catch_stop_signals();

// After the run: if a stop signal ended it, ends the process by that same
// signal, as an unhandled one would have, so that the shell sees it.
void end_by_caught_stop_signal();

}  // namespace devices
