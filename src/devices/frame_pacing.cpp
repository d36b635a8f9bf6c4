// The pacing of a real screen's frames, shared by the window and the page.
#include "devices/frame_pacing.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace devices {

namespace {

// Frames closer together than this are held back; the wipes draw every 5 ms.
constexpr double kFrameGapMs = 8;
// A frame that would make a delay end late waits for the next, up to this.
constexpr double kLongestHoldMs = 50;

}  // namespace

void FramePacing::offer(const bgi::Frame& frame) {
    frame_ = &frame;
    const bgi::ChangedArea area = bgi::take_changed_area();
    if (area.empty()) return;
    unshown_ = {std::min(unshown_.left, area.left), std::min(unshown_.top, area.top),
                std::max(unshown_.right, area.right), std::max(unshown_.bottom, area.bottom)};
    holding_ = true;
}

// A held-back frame goes out once the gap since the last one has passed, if
// showing it then still lets a delay end on time; one held back for long
// goes out regardless, so that even a slow screen keeps moving.
double FramePacing::due_ms(double deadline_ms) const {
    if (!holding_) return kNever;
    const double due = shown_ms_ + kFrameGapMs;
    return due + show_cost_ms_ <= deadline_ms ? due : shown_ms_ + kLongestHoldMs;
}

// Outside the unshown area the copy already matches the frame.
bgi::ChangedArea FramePacing::begin_show(double now_ms) {
    holding_ = false;
    shown_ms_ = now_ms;
    bgi::ChangedArea rows = unshown_;
    unshown_ = kNothingUnshown;
    if (rows.empty()) return rows;
    const int columns = rows.right - rows.left + 1;
    const auto width = static_cast<std::size_t>(columns);
    const auto at = [&](int y) { return static_cast<std::size_t>(y) * bgi::kScreenWidth + rows.left; };
    const auto same = [&](int y) { return std::memcmp(frame_->data() + at(y), shown_.data() + at(y), width) == 0; };
    while (rows.top <= rows.bottom && same(rows.top)) ++rows.top;
    while (rows.top <= rows.bottom && same(rows.bottom)) --rows.bottom;
    if (rows.top > rows.bottom) return kNothingUnshown;
    for (int y = rows.top; y <= rows.bottom; ++y) std::memcpy(shown_.data() + at(y), frame_->data() + at(y), width);
    return rows;
}

}  // namespace devices
