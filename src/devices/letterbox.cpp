// The screen's place in a window, and the ways between their pixels.
#include "devices/letterbox.h"

#include <algorithm>

#include "bgi/frame.h"

namespace devices {

WindowArea letterbox(int width, int height) {
    int picture_width = width;
    int picture_height = width * 3 / 4;
    if (picture_height > height) {
        picture_height = height;
        picture_width = height * 4 / 3;
    }
    return {(width - picture_width) / 2, (height - picture_height) / 2, picture_width, picture_height};
}

std::optional<int> whole_scale(const WindowArea& picture) {
    const int scale = picture.height / bgi::kScreenHeight;
    if (picture.height != scale * bgi::kScreenHeight) return std::nullopt;
    return scale;
}

ScreenPoint screen_point(const WindowArea& picture, WindowPoint at) {
    if (picture.width <= 0 || picture.height <= 0) return {0, 0};
    return {std::clamp((at.x - picture.left) * bgi::kScreenWidth / picture.width, 0, bgi::kScreenWidth - 1),
            std::clamp((at.y - picture.top) * bgi::kScreenHeight / picture.height, 0, bgi::kScreenHeight - 1)};
}

WindowPoint window_point(const WindowArea& picture, ScreenPoint pixel) {
    return {picture.left + (2 * pixel.x + 1) * picture.width / (2 * bgi::kScreenWidth),
            picture.top + (2 * pixel.y + 1) * picture.height / (2 * bgi::kScreenHeight)};
}

WindowArea window_area(const WindowArea& picture, const ScreenArea& area) {
    return {picture.left + area.left * picture.width / bgi::kScreenWidth,
            picture.top + area.top * picture.height / bgi::kScreenHeight,
            area.width * picture.width / bgi::kScreenWidth, area.height * picture.height / bgi::kScreenHeight};
}

}  // namespace devices
