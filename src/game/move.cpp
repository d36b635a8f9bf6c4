// One jump: the picked marble is highlighted, a direction key decides, and
// the jump is made or refused with a beep.
#include "game/game.h"
#include "game/state.h"
#include "pc/pc.h"
#include "game/screen.h"

namespace {

struct Direction {
    int key;     // the whole BIOS value: an arrow key has character code 0
    int dx, dy;  // one hole's step, in pixels
};

// clang-format off
constexpr Direction kDirections[4] = {
    {0x4800,   0, -40},  // Up
    {0x5000,   0,  40},  // Down
    {0x4B00, -40,   0},  // Left
    {0x4D00,  40,   0},  // Right
};
// clang-format on

}  // namespace

int MakeMove(int X, int Y) {
    int key, flag = 0;
    // The highlight must differ from the marbles' own colour.
    Marble(X, Y, marble_color == 11 ? 9 : 11);
    set_view(view::Waiting::direction);
    key = pc::bioskey(0);
    for (const Direction& d : kDirections) {
        if (key != d.key) continue;
        if (GetBoard(X + 2 * d.dx, Y + 2 * d.dy) != 0 || GetBoard(X + d.dx, Y + d.dy) != 1) continue;
        Marble(X, Y, 0);
        SetBoard(X, Y, 0);
        X += d.dx;
        Y += d.dy;
        Marble(X, Y, 0);
        SetBoard(X, Y, 0);
        X += d.dx;
        Y += d.dy;
        SetBoard(X, Y, 1);
        if (d.dx) x = static_cast<std::int16_t>(X);
        if (d.dy) y = static_cast<std::int16_t>(Y);
        flag = 1;
    }
    // A key typed ahead while the jump was decided is dropped, one code of it.
    if (pc::kbhit()) pc::getch();
    Marble(X, Y, marble_color);
    if (!flag) {
        set_view(view::Waiting::tone);
        pc::sound(800);
        pc::delay(100);
        pc::nosound();
    }
    return flag;
}
