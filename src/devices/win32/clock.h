// The Windows device's clock and its sleeps: milliseconds from the
// performance counter, and waits that sleep until a deadline, a window
// message or an event, on a timer of one millisecond rather than Windows'
// default 15.6, so that delay(5) lasts 5 ms.
#pragma once

#include <windows.h>

namespace devices {

class Win32Clock {
public:
    Win32Clock();
    ~Win32Clock();
    Win32Clock(const Win32Clock&) = delete;
    Win32Clock& operator=(const Win32Clock&) = delete;

    // Milliseconds since the clock was made.
    double now_ms() const;

    // Sleeps until now_ms() reaches `until_ms` (never earlier), a message
    // comes for the thread's windows, or `wake` is set; says whether one of
    // the last two ended it. `until_ms` may be infinity.
    bool sleep_until(double until_ms, HANDLE wake) const;

private:
    LARGE_INTEGER start_{};
    double ticks_per_ms_ = 1;
    bool fine_timer_ = false;
};

}  // namespace devices
