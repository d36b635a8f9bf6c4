// The device players see on Windows: a Win32 window with the keyboard, the
// mouse and a speaker, over the same Device interface as the SDL window.
#pragma once

#include <memory>
#include <string>

#include "devices/device.h"
#include "devices/window_options.h"

namespace devices {

// Opens the window (the run's initgraph does); on failure returns null and
// says why. Ends the run if a stop came first.
std::shared_ptr<Device> open_win32_device(const WindowOptions& options, std::string& why);

// From now on Ctrl+C and Ctrl+Break in the console the game was started
// from end the run with status 130, as SIGINT does on Linux, and the
// console closing, a log-off or a shutdown with 143, as SIGTERM; from any
// wait, without the closing wipes. Standard output and error that lead
// nowhere, as a program with a window of its own gets them, are given to
// that console, so that --help, --version and the credits are seen there.
void catch_stop_signals();

// The user's Pictures folder in UTF-8, or "" when Windows names none.
std::string pictures_folder();

// The folder the program's .exe is in, in UTF-8 with its backslash.
std::string program_folder();

}  // namespace devices
