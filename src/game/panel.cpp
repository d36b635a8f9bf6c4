// Raised grey panels, with or without a title bar, and one-pixel bevels.
#include "bgi/bgi.h"
#include "game/screen.h"

using namespace bgi;

// The close box is drawn after the title, so it covers a title long enough
// to reach it; nothing reacts to it, not even a click.
void win(const char* text, int sx, int sy, int ex, int ey, int ck) {
    setfillstyle(SOLID_FILL, 7);
    bar(sx, sy, ex, ey);
    setcolor(15);
    line(sx, sy, sx, ey);
    line(sx, sy, ex, sy);
    setcolor(0);
    line(ex, sy, ex, ey);
    line(sx, ey, ex, ey);
    if (ck != 1) return;
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    setfillstyle(SOLID_FILL, 1);
    bar(sx + 2, sy + 2, ex - 2, sy + 17);
    setcolor(15);
    outtextxy(sx + 4, sy + 4, text);
    setfillstyle(SOLID_FILL, 7);
    bar(ex - 15, sy + 4, ex - 4, sy + 15);
    setcolor(15);
    line(ex - 15, sy + 4, ex - 4, sy + 4);
    line(ex - 15, sy + 4, ex - 15, sy + 15);
    setcolor(0);
    line(ex - 15, sy + 15, ex - 4, sy + 15);
    line(ex - 4, sy + 4, ex - 4, sy + 15);
    setcolor(1);
    outtextxy(ex - 13, sy + 5, "x");
}

// Sunken (state 1): dark top and left, light bottom and right; else raised.
void winp(int sx, int sy, int ex, int ey, int state) {
    const int top_left = state == 1 ? 0 : 15;
    const int bottom_right = state == 1 ? 15 : 0;
    setcolor(top_left);
    line(sx, sy, sx, ey);
    line(sx, sy, ex, sy);
    setcolor(bottom_right);
    line(ex, sy, ex, ey);
    line(sx, ey, ex, ey);
}
