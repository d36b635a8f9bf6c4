// The display driver behind initgraph and closegraph. The graphics library
// draws into the screen only; whoever runs the program installs the driver
// that opens a real display for it, as a BGI program registers its driver.
#pragma once

#include <string>

namespace bgi {

struct GraphicsDriver {
    // Opens the display; false with the reason when there is none.
    bool (*open)(std::string& why);
    // Graphics mode has started, or closegraph has gone back to text mode.
    void (*graphics_started)();
    void (*graphics_closed)();
};

// The driver the next initgraph uses; without one, initgraph fails.
void install_graphics_driver(const GraphicsDriver& driver);

// Back to the power-on state, with no driver, at the start of every run.
void reset_graphics();

}  // namespace bgi
