// SIGINT and SIGTERM as the window's waits see them. catch_stop_signals and
// end_by_caught_stop_signal (sdl_device.h) are the program's side; this is
// the window's.
#pragma once

#include <mutex>

namespace devices {

// Ends the run, from whatever wait, once a stop signal has come: RunEnded
// with the shell's status of a process ended by that signal.
void throw_if_stopped();

// Readable once a stop signal has come, for a wait that sleeps on the X
// connection; -1 when no pipe could be made.
int stop_signal_descriptor();

// While one lives, a stop signal's quit event waits, so that SDL never
// starts or stops under it; the event goes into SDL's queue only while SDL
// was last marked running.
class SdlStartingOrStopping {
public:
    SdlStartingOrStopping();
    SdlStartingOrStopping(const SdlStartingOrStopping&) = delete;
    SdlStartingOrStopping& operator=(const SdlStartingOrStopping&) = delete;

    void mark_running(bool running);

private:
    std::lock_guard<std::mutex> lock_;
};

}  // namespace devices
