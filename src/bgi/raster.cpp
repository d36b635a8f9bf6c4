// Pixel writes and Bresenham lines, clipped to the screen.
#include "bgi/raster.h"

#include <cstdlib>

#include "bgi/bgi.h"
#include "bgi/frame.h"

namespace bgi {

void put_pixel(int x, int y, int color, int write_mode) {
    if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
    std::uint8_t& pixel = screen()[static_cast<std::size_t>(y) * kScreenWidth + x];
    const auto c = static_cast<std::uint8_t>(color & 15);
    pixel = write_mode == XOR_PUT ? static_cast<std::uint8_t>(pixel ^ c) : c;
    mark_pixel_changed(x, y);
}

void draw_line(int x1, int y1, int x2, int y2, int color, int write_mode) {
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        put_pixel(x1, y1, color, write_mode);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

}  // namespace bgi
