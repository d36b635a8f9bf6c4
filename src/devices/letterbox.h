// Where the 640 x 480 screen stands in a window of any size: the largest 4:3
// picture that fits, centred between black bars, and the ways between the
// window's points (which are the mouse's) and the screen's pixels. The SDL
// window draws and reads its mouse by it; the window probe reads the
// window's pixels by it.
#pragma once

#include <optional>

#include "devices/device.h"
#include "devices/pointer_keys.h"

namespace devices {

// A rectangle of the window, in its pixels.
struct WindowArea {
    int left, top, width, height;
    bool operator==(const WindowArea&) const = default;
};

// A point of the window, in its pixels.
struct WindowPoint {
    int x, y;
    bool operator==(const WindowPoint&) const = default;
};

// The picture in a window of `width` x `height`; a side of it that does not
// divide by the aspect is rounded down.
WindowArea letterbox(int width, int height);

// The whole number of window pixels a screen pixel takes either way, when
// the picture is that many times the screen's height; nothing when it is
// scaled by a fraction. A picture of no height counts as scaled by 0.
std::optional<int> whole_scale(const WindowArea& picture);

// The screen's pixel under a window point; over the bars, the nearest one on
// the screen's edge. (0, 0) when the picture has no size.
ScreenPoint screen_point(const WindowArea& picture, WindowPoint at);

// The window's point in the middle of a screen pixel.
WindowPoint window_point(const WindowArea& picture, ScreenPoint pixel);

// The part of the window that shows a rectangle of the screen.
WindowArea window_area(const WindowArea& picture, const ScreenArea& area);

}  // namespace devices
