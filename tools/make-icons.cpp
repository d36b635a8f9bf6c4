// make-icons: draws the application icons at build time with the game's own
// marble drawing, and writes them as PNGs with a transparent background.
//
//   make-icons DIR SIZE...    writes DIR/pelligran-SIZE.png for each SIZE
//
// A marble on the board is 17 pixels across. For an icon of another size the
// same two filled ellipses are drawn at a larger (or smaller) radius, in the
// same colours. Before drawing, the program checks that its scaled marble at
// the board's own size is pixel for pixel the one that `Marble` draws, so the
// icons follow the game if its marble ever changes.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bgi/bgi.h"
#include "bgi/frame.h"
#include "bgi/palette.h"
#include "formats/png.h"
#include "game/screen.h"

namespace {

constexpr int kIconColor = bgi::LIGHTRED;  // the marble colour a game starts with
constexpr int kBoardRadius = 8;            // the radius `Marble` draws
constexpr int kMinSize = 8;
constexpr int kMaxSize = bgi::kScreenWidth;  // taller than the screen, it is drawn in bands

int scaled(double v) { return static_cast<int>(std::lround(v)); }

// `Marble` at body radius r: the body and its highlight, both scaled from the
// 17-pixel marble by the ratio of the discs' widths.
void draw_marble(int x, int y, int r, int c) {
    const double k = (2.0 * r + 1.0) / (2.0 * kBoardRadius + 1.0);
    bgi::setfillstyle(bgi::SOLID_FILL, c);
    bgi::setcolor(c);
    bgi::fillellipse(x, y, r, r);
    const int spot = c == bgi::WHITE ? bgi::LIGHTGRAY : bgi::WHITE;
    bgi::setfillstyle(bgi::SOLID_FILL, spot);
    bgi::setcolor(spot);
    bgi::fillellipse(x + scaled(3 * k), y - scaled(2 * k), scaled((3 * k - 1) / 2), scaled((5 * k - 1) / 2));
}

bool same_area(int ax, int ay, int bx, int by, int half) {
    const auto& s = bgi::screen();
    for (int dy = -half; dy <= half; ++dy) {
        for (int dx = -half; dx <= half; ++dx) {
            if (s[(ay + dy) * bgi::kScreenWidth + ax + dx] != s[(by + dy) * bgi::kScreenWidth + bx + dx]) {
                return false;
            }
        }
    }
    return true;
}

// The scaled drawing at the board's radius must be the game's marble, in
// every colour a marble can have.
bool matches_game_marble() {
    bgi::screen().fill(bgi::BLACK);
    for (int c = 2; c <= 15; ++c) {
        const int y = 20 + 30 * (c - 2);
        Marble(100, y, c);
        draw_marble(200, y, kBoardRadius, c);
        if (!same_area(100, y, 200, y, kBoardRadius + 2)) {
            std::fprintf(stderr, "make-icons: the scaled marble in colour %d is not the game's Marble\n", c);
            return false;
        }
    }
    return true;
}

// Draws the icon of `size` pixels on the screen and writes it; black, where
// nothing was drawn, becomes transparent. An icon taller than the screen is
// drawn again for each band of the screen's height, moved up by the rows
// done: the marble's rows do not depend on where it lies.
bool write_icon(int size, const std::string& path) {
    const int margin = size / 16;
    const int r = (size - 2 * margin - 1) / 2;
    const int left = bgi::kScreenWidth / 2 - (size - 1) / 2;
    std::vector<std::uint8_t> icon(static_cast<std::size_t>(size) * size);
    for (int band = 0; band < size; band += bgi::kScreenHeight) {
        bgi::screen().fill(bgi::BLACK);
        draw_marble(left + (size - 1) / 2, (size - 1) / 2 - band, r, kIconColor);
        for (int y = band; y < std::min(size, band + bgi::kScreenHeight); ++y) {
            std::copy_n(&bgi::screen()[(y - band) * bgi::kScreenWidth + left], size,
                        &icon[static_cast<std::size_t>(y) * size]);
        }
    }
    if (!formats::write_png(path.c_str(), icon.data(), {size, size, bgi::kPalette.data(), bgi::BLACK})) {
        std::fprintf(stderr, "make-icons: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: make-icons DIR SIZE...\n", stderr);
        return 64;
    }
    if (!matches_game_marble()) return 1;
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < kMinSize || size > kMaxSize) {
            std::fprintf(stderr, "make-icons: size %s is not between %d and %d\n", argv[i], kMinSize, kMaxSize);
            return 64;
        }
        const std::string path = std::string(argv[1]) + "/pelligran-" + argv[i] + ".png";
        if (!write_icon(static_cast<int>(size), path)) return 1;
    }
    return 0;
}
