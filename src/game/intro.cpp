// The title screen: the patterned screen, the name and byline, a key, and
// the wipe of two black columns closing in on the middle.
#include <cstring>

#include "bgi/bgi.h"
#include "game/state.h"
#include "pc/pc.h"
#include "game/screen.h"

using namespace bgi;

namespace {

// clang-format off
constexpr unsigned char kTitlePattern[8] = {
    0xFE,  // #######.
    0xBC,  // #.####..
    0xDA,  // ##.##.#.
    0xE4,  // ###..#..
    0xE2,  // ###...#.
    0xC0,  // ##......
    0x88,  // #...#...
    0x00,  // ........
};
// clang-format on

}  // namespace

void Intro() {
    char pattern[8];
    int i;
    std::memcpy(pattern, kTitlePattern, sizeof pattern);
    setfillpattern(pattern, 1);
    bar(0, 0, 640, 480);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 5);
    setcolor(10);
    outtextxy(210, 140, "PELLIGRAN");
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
    setcolor(15);
    outtextxy(160, 300, "BY : Tavrek Kestro");
    set_view_screen(view::Screen::title);
    set_view(view::Waiting::any_key);
    pc::getch();
    set_view(view::Waiting::nothing);
    // Only the left, right and top sides land on the screen: the bottom side
    // is row 480, one below it.
    setcolor(0);
    for (i = 0; i <= 320; i++) {
        rectangle(i, 0, 640 - i, 480);
        pc::delay(5);
    }
}
