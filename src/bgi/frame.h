// The 640 x 480 screen of palette indices that every drawing operation writes.
#pragma once

#include <array>
#include <cstdint>

namespace bgi {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

using Frame = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// The screen the graphics and console operations draw on.
Frame& screen();

// Bumped by every write to the screen, so a device can skip unchanged frames.
std::uint64_t screen_generation();
void mark_screen_changed();

// Inclusive bounds of the pixels written since the last take; empty when
// right < left. A window copies only this part of the picture.
struct ChangedArea {
    int left, top, right, bottom;
    bool empty() const { return right < left; }
};
void mark_pixel_changed(int x, int y);
ChangedArea take_changed_area();

}  // namespace bgi
