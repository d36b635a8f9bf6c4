// The probe's clock, CLOCK_MONOTONIC in milliseconds: the game's frames, the
// keys it is sent and the beeps it records are all timed on it.
#pragma once

#include <time.h>

namespace window_probe {

inline double now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace window_probe
