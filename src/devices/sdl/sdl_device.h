// The device players see: an SDL2 window with the keyboard and a speaker.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "devices/device.h"
#include "devices/window_options.h"

namespace devices {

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
