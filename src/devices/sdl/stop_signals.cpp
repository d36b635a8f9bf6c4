// The stop signals: a thread of their own waits for them, and a signal that
// comes sets the flag and wakes the window's wait, through a pipe while it
// sleeps on the X connection and with a quit event while SDL's event queue
// exists.
#include "devices/sdl/stop_signals.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "devices/device.h"
#include "devices/sdl/sdl_device.h"

namespace devices {

namespace {

std::atomic<int> stop_signal{0};
std::array<int, 2> stop_pipe{-1, -1};
std::mutex events_mutex;
bool events_running = false;

}  // namespace

void throw_if_stopped() {
    if (stop_signal != 0) throw RunEnded{128 + stop_signal};
}

int stop_signal_descriptor() { return stop_pipe[0]; }

SdlStartingOrStopping::SdlStartingOrStopping() : lock_(events_mutex) {}

void SdlStartingOrStopping::mark_running(bool running) { events_running = running; }

void catch_stop_signals() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    // Blocked before any other thread exists, the signals reach only the waiter.
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    if (pipe2(stop_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) stop_pipe = {-1, -1};
    std::thread([stops] {
        int signal = 0;
        while (sigwait(&stops, &signal) == 0) {
            int none = 0;
            stop_signal.compare_exchange_strong(none, signal);
            [[maybe_unused]] const ssize_t woken = write(stop_pipe[1], "", 1);
            const std::lock_guard lock(events_mutex);
            if (events_running) {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        }
    }).detach();
}

void end_by_caught_stop_signal() {
    const int signal = stop_signal;
    if (signal == 0) return;
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t caught;
    sigemptyset(&caught);
    sigaddset(&caught, signal);
    // Raised at this thread with the signal unblocked, it is not the waiter's.
    pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
    raise(signal);
}

}  // namespace devices
