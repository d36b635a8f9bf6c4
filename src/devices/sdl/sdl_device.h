// The device players see: an SDL2 window with the keyboard and a speaker.
#pragma once

#include <memory>
#include <string>

#include "devices/device.h"

namespace platform {

// Opens the window (the run's initgraph does); on failure returns null and
// says why. Ends the run with status 0 if a stop signal came first.
std::shared_ptr<Device> open_sdl_device(std::string& why);

// From now on SIGINT and SIGTERM end the run with status 0, from any wait,
// without the closing wipes. Call first thing in main, before any thread.
void catch_stop_signals();

}  // namespace platform
