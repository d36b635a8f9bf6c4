// Text on the graphics screen: the bitmap font scaled by whole pixels, the
// stroked fonts drawn as one-pixel lines, and the console's character cells.
#include "bgi/text.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "bgi/bgi.h"
#include "bgi/font_tables.h"
#include "bgi/raster.h"

namespace bgi {

namespace {

constexpr int kMinSize = 1;
constexpr int kMaxSize = 10;

// How a stroked font's units fall on the screen. Each font has its own grid:
// its capitals run from the cap line down to the baseline, and a capital
// covers cap_height_at_4 rows at size 4. unit_width_at_4 is the width in
// pixels of one horizontal unit at size 4; other sizes scale it with the
// capital height.
struct StrokeStyle {
    const StrokeFont& strokes;
    int cap_line;
    int baseline;
    int cap_height_at_4;
    double unit_width_at_4;
    bool draws_vertical_line;
};

// Hershey's triplex, whose capitals run from y -12 to the baseline at y 9.
// Its letters are wider than those of the classic PC stroked fonts that the
// screen layout was made for: at 0.8 of their even width "You Are
// Intelligent !" fits its dialog and "PELLIGRAN" sits centred on the title
// screen.
const StrokeStyle kTriplex{kTriplexStrokes, -12, 9, 24, 0.8 * 24 / 21, false};

// The small font is drawn on the pixel grid of its one size in the game: at
// size 4 a unit is a pixel and every stroke ends on a pixel centre. Its
// glyphs (src/bgi/small_font.jhf) start at x 0 with the left bound; the cap
// line is y 0, the x-height y 2, the baseline y 6 and descenders reach y 8.
// A dot is a stroke from a point to itself.
const StrokeStyle kSmall{kSmallStrokes, 0, 6, 7, 1.0, true};

// The box-drawing vertical line of code page 437, which the key list turns
// into arrows: one stroke from six units above the baseline to one below,
// one unit wide.
constexpr unsigned char kVerticalLine = 0xB3;
constexpr int kVerticalLineTop = -6;
constexpr int kVerticalLineBottom = 1;

int clamp_size(int size) { return std::clamp(size, kMinSize, kMaxSize); }

// Rows covered by a capital "H": the size-4 height scaled by the classic
// multipliers of the stroked-font sizes.
int cap_height(int at_size_4, int size) {
    // clang-format off
    constexpr std::array<double, kMaxSize> kMultiplier = {
        0.6, 2.0 / 3, 0.75, 1.0, 4.0 / 3, 5.0 / 3, 2.0, 2.5, 3.0, 4.0  // sizes 1..10
    };
    // clang-format on
    return static_cast<int>(std::lround(at_size_4 * kMultiplier[clamp_size(size) - 1]));
}

// Where a glyph's units fall on the screen, before rounding.
struct Placement {
    double left_x;  // the screen x of the glyph's left bound
    int left;       // that bound in font units
    int cap_line;
    double scale_x;
    double scale_y;
    double x(const StrokePoint& p) const { return left_x + (p.x - left) * scale_x; }
    double y(const StrokePoint& p) const { return (p.y - cap_line) * scale_y; }
};

int column(double x) { return static_cast<int>(std::lround(x)); }

// Rows round towards the baseline: a point more than a tenth of a row below
// one row goes to the next, which keeps the lower openings of "e" and "s"
// apart from their bars. The cap line and the baseline still land on their
// own rows.
constexpr double kTowardsBaseline = 0.4;
int row(double y) { return static_cast<int>(std::lround(y + kTowardsBaseline)); }

// One pen-down run of a glyph. A run smaller than a pixel, such as the dot
// of an "i" in the small sizes, is one pixel at its centre rather than a
// blob that would join the stem below.
void draw_run(const StrokePoint* run, int count, const Placement& at, int top, int color, int write_mode) {
    if (count < 2) return;
    double min_x = at.x(run[0]), max_x = min_x, min_y = at.y(run[0]), max_y = min_y;
    for (int i = 1; i < count; ++i) {
        min_x = std::min(min_x, at.x(run[i]));
        max_x = std::max(max_x, at.x(run[i]));
        min_y = std::min(min_y, at.y(run[i]));
        max_y = std::max(max_y, at.y(run[i]));
    }
    if (max_x - min_x < 1 && max_y - min_y < 1) {
        put_pixel(column((min_x + max_x) / 2), top + row((min_y + max_y) / 2), color, write_mode);
        return;
    }
    for (int i = 1; i < count; ++i)
        draw_line(column(at.x(run[i - 1])), top + row(at.y(run[i - 1])), column(at.x(run[i])),
                  top + row(at.y(run[i])), color, write_mode);
}

void draw_stroked(int x, int y, const unsigned char* s, const StrokeStyle& style, int size, int color,
                  int write_mode) {
    const int cap = cap_height(style.cap_height_at_4, size);
    // The cap line lands on row y and the baseline on row y + cap - 1, so a
    // drawn "H" covers exactly `cap` rows.
    const double scale_y = static_cast<double>(cap - 1) / (style.baseline - style.cap_line);
    const double scale_x = style.unit_width_at_4 * cap / style.cap_height_at_4;
    double pen = x;
    for (; *s; ++s) {
        const unsigned char c = *s;
        if (c == kVerticalLine && style.draws_vertical_line) {
            const int x_line = column(pen);
            const int below_cap_line = style.baseline - style.cap_line;
            draw_line(x_line, y + row((below_cap_line + kVerticalLineTop) * scale_y), x_line,
                      y + row((below_cap_line + kVerticalLineBottom) * scale_y), color, write_mode);
            pen += scale_x;
            continue;
        }
        if (c < kFirstStrokeGlyph || c >= kFirstStrokeGlyph + kStrokeGlyphCount) continue;
        const StrokeGlyph& g = style.strokes.glyphs[c - kFirstStrokeGlyph];
        const StrokePoint* points = style.strokes.points + g.first_point;
        const Placement at{pen, g.left, style.cap_line, scale_x, scale_y};
        for (int i = 0; i < g.point_count;) {
            int count = 1;
            while (i + count < g.point_count && points[i + count].pen_down) ++count;
            draw_run(points + i, count, at, y, color, write_mode);
            i += count;
        }
        pen += (g.right - g.left) * scale_x;
    }
}

void draw_bitmap(int x, int y, const unsigned char* s, int size, int color, int write_mode) {
    const int n = clamp_size(size);
    for (; *s; ++s, x += 8 * n) {
        const auto& rows = kBitmapFont8x8[*s];
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                if (!(rows[r] & (0x80 >> c))) continue;
                for (int dy = 0; dy < n; ++dy)
                    for (int dx = 0; dx < n; ++dx) put_pixel(x + c * n + dx, y + r * n + dy, color, write_mode);
            }
    }
}

}  // namespace

void draw_text(int x, int y, const char* s, int font, int size, int color, int write_mode) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(s);
    switch (font) {
        case TRIPLEX_FONT: draw_stroked(x, y, bytes, kTriplex, size, color, write_mode); break;
        case SMALL_FONT: draw_stroked(x, y, bytes, kSmall, size, color, write_mode); break;
        default: draw_bitmap(x, y, bytes, size, color, write_mode); break;
    }
}

void draw_console_char(int x, int y, unsigned char ch, int color) {
    const auto& rows = kBitmapFont8x16[ch];
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c)
            if (rows[r] & (0x80 >> c)) put_pixel(x + c, y + r, color, COPY_PUT);
}

}  // namespace bgi
