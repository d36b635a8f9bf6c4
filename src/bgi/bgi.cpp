// The graphics operations over the screen: state, lines, fills, ellipses, text.
#include "bgi/bgi.h"

#include <algorithm>
#include <array>
#include <string>

#include "bgi/driver.h"
#include "bgi/frame.h"
#include "bgi/raster.h"
#include "bgi/text.h"

namespace bgi {

namespace {

struct GraphicsState {
    int color = WHITE;
    int fill_style = SOLID_FILL;
    int fill_color = WHITE;
    std::array<unsigned char, 8> fill_pattern{};
    int write_mode = COPY_PUT;
    int font = DEFAULT_FONT;
    int char_size = 1;
    int result = grOk;
    std::string error_message;
};

GraphicsState state;
GraphicsDriver driver{};

bool fill_pixel_set(int x, int y) {
    if (state.fill_style == SOLID_FILL) return true;
    if (state.fill_style == USER_FILL) return (state.fill_pattern[y & 7] >> (7 - (x & 7))) & 1;
    return false;
}

// A horizontal run of the current fill, always copied whatever the write mode.
void fill_span(int y, int left, int right) {
    if (y < 0 || y >= kScreenHeight) return;
    left = std::max(left, 0);
    right = std::min(right, kScreenWidth - 1);
    if (left > right) return;
    // Written straight into the row: a full-screen bar is 300,000 pixels.
    std::uint8_t* row = screen().data() + static_cast<std::size_t>(y) * kScreenWidth;
    for (int x = left; x <= right; ++x) {
        row[x] = static_cast<std::uint8_t>(fill_pixel_set(x, y) ? state.fill_color : BLACK);
    }
    mark_pixel_changed(left, y);
    mark_pixel_changed(right, y);
}

}  // namespace


void install_graphics_driver(const GraphicsDriver& driver) { bgi::driver = driver; }

void reset_graphics() {
    state = {};
    driver = {};
}


void initgraph(int* graphdriver, int* graphmode, const char*) {
    std::string why = driver.open ? "" : "no display driver";
    if (!driver.open || !driver.open(why)) {
        state.result = grNotDetected;
        state.error_message = "Graphics hardware not detected (" + why + ")";
        if (graphdriver) *graphdriver = grNotDetected;
        return;
    }
    state = {};
    screen().fill(BLACK);
    mark_screen_changed();
    if (driver.graphics_started) driver.graphics_started();
    if (graphdriver) *graphdriver = VGA;
    if (graphmode) *graphmode = VGAHI;
}

int graphresult() {
    const int result = state.result;
    state.result = grOk;
    return result;
}

const char* grapherrormsg(int errorcode) {
    if (errorcode == grOk) return "No error";
    if (errorcode == grNotDetected && !state.error_message.empty()) return state.error_message.c_str();
    return "Graphics error";
}

void closegraph() {
    if (driver.graphics_closed) driver.graphics_closed();
}

void setcolor(int color) { state.color = color & 15; }

void setfillstyle(int pattern, int color) {
    state.fill_style = pattern;
    state.fill_color = color & 15;
}

void setfillpattern(const char* upattern, int color) {
    std::copy(upattern, upattern + 8, state.fill_pattern.begin());
    state.fill_style = USER_FILL;
    state.fill_color = color & 15;
}

void setwritemode(int mode) { state.write_mode = mode == XOR_PUT ? XOR_PUT : COPY_PUT; }

void settextstyle(int font, int, int charsize) {
    state.font = font;
    state.char_size = charsize;
}

void line(int x1, int y1, int x2, int y2) {
    draw_line(x1, y1, x2, y2, state.color, state.write_mode);
}

void rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
}

void bar(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    for (int y = std::max(top, 0); y <= std::min(bottom, kScreenHeight - 1); ++y) {
        fill_span(y, left, right);
    }
}

// Midpoint ellipse: the outline in the current colour, the inside in the fill,
// both copied, so that drawing over a marble in any write mode replaces it.
void fillellipse(int cx, int cy, int rx, int ry) {
    if (rx < 0 || ry < 0) return;
    // For each row offset dy, the half width of the ellipse on that row.
    std::array<int, 1024> half_width{};
    const int rows = std::min(ry, static_cast<int>(half_width.size()) - 1);
    for (int dy = 0; dy <= rows; ++dy) {
        if (ry == 0) {
            half_width[dy] = rx;
            continue;
        }
        // Largest dx with (dx/rx)^2 + (dy/ry)^2 <= 1, in integers.
        const long long a2 = static_cast<long long>(rx) * rx, b2 = static_cast<long long>(ry) * ry;
        const long long limit = a2 * b2 - a2 * dy * dy;
        int dx = rx;
        while (dx > 0 && b2 * dx * dx > limit) --dx;
        half_width[dy] = dx;
    }
    for (int dy = -rows; dy <= rows; ++dy) {
        const int w = half_width[std::abs(dy)];
        fill_span(cy + dy, cx - w, cx + w);
    }
    // The outline: in each row, the pixels that the next row out leaves uncovered.
    for (int dy = -rows; dy <= rows; ++dy) {
        const int w = half_width[std::abs(dy)];
        const int outer = std::abs(dy) == rows ? -1 : half_width[std::abs(dy) + 1];
        for (int dx = std::min(outer + 1, w); dx <= w; ++dx) {
            put_pixel(cx - dx, cy + dy, state.color, COPY_PUT);
            put_pixel(cx + dx, cy + dy, state.color, COPY_PUT);
        }
    }
}

void outtextxy(int x, int y, const char* textstring) {
    draw_text(x, y, textstring, state.font, state.char_size, state.color, state.write_mode);
}

}  // namespace bgi
