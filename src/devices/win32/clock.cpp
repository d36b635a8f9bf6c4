#include "devices/win32/clock.h"

#include <mmsystem.h>

#include <cmath>
#include <limits>

namespace devices {

namespace {

constexpr UINT kTimerStepMs = 1;

}  // namespace

Win32Clock::Win32Clock() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    ticks_per_ms_ = static_cast<double>(frequency.QuadPart) / 1000;
    QueryPerformanceCounter(&start_);
    fine_timer_ = timeBeginPeriod(kTimerStepMs) == TIMERR_NOERROR;
}

Win32Clock::~Win32Clock() {
    if (fine_timer_) timeEndPeriod(kTimerStepMs);
}

double Win32Clock::now_ms() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start_.QuadPart) / ticks_per_ms_;
}

bool Win32Clock::sleep_until(double until_ms, HANDLE wake) const {
    for (;;) {
        const double left = until_ms - now_ms();
        if (left <= 0) return false;
        // Rounded up: a wait that wakes a little late is a delay, one that
        // wakes early would be a spin.
        const DWORD timeout = std::isinf(left) ? INFINITE
                                               : static_cast<DWORD>(std::min(std::ceil(left), 1e9));
        const DWORD woken = MsgWaitForMultipleObjectsEx(wake ? 1 : 0, wake ? &wake : nullptr, timeout, QS_ALLINPUT,
                                                        MWMO_INPUTAVAILABLE);
        if (woken != WAIT_TIMEOUT) return true;
    }
}

}  // namespace devices
