// How a device with a real screen paces what it shows: the frames offered at
// every wait are held back to one per 8 ms, a held-back frame never makes a
// delay end late, and each show sends only the rows that differ from what
// the screen already holds.
#pragma once

#include <limits>

#include "bgi/frame.h"

namespace devices {

class FramePacing {
public:
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    // Takes the area drawn since the last offer; the frame is held back.
    void offer(const bgi::Frame& frame);
    bool holding() const { return holding_; }

    // When the held-back frame is to be shown, in the device's milliseconds,
    // during a wait that ends at `deadline_ms`; kNever when none is held.
    double due_ms(double deadline_ms) const;

    // A show begins at `now_ms`: brings the copy of the screen up to the
    // frame and returns the rows of the area drawn that differ from the old
    // copy (empty when none do). Drawing black on black sends nothing.
    bgi::ChangedArea begin_show(double now_ms);
    // The show has ended at `now_ms`; its cost is kept for the next due time.
    void end_show(double now_ms) { show_cost_ms_ = now_ms - shown_ms_; }

    // What the screen shows once the last show has been sent.
    const bgi::Frame& shown() const { return shown_; }

private:
    static constexpr bgi::ChangedArea kNothingUnshown{bgi::kScreenWidth, bgi::kScreenHeight, -1, -1};

    const bgi::Frame* frame_ = nullptr;           // the last frame offered
    bgi::ChangedArea unshown_ = kNothingUnshown;  // drawn in it since the last show
    bgi::Frame shown_{};
    double shown_ms_ = -kNever;
    double show_cost_ms_ = 0;
    bool holding_ = false;
};

}  // namespace devices
