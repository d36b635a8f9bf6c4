// What the program asks of a window, whichever system draws it: the SDL
// window's and Windows' own take the same options.
#pragma once

#include <functional>
#include <memory>

#include "bgi/frame.h"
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

}  // namespace devices
