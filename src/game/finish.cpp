// The end of a game: the rating of the marbles left, "Play Again [y/n] :",
// and a fresh board for a yes.
#include "bgi/bgi.h"
#include "game/game.h"
#include "game/state.h"
#include "pc/pc.h"
#include "screen/screen.h"

using namespace bgi;

namespace {

struct Rating {
    int x;
    const char* message;
};

// clang-format off
// By the marbles left; any number beyond the table gets its last entry.
constexpr Rating kRatings[] = {
    {255, " Try Again !"},            // 0, only from a loaded board
    {230, "You Are Intelligent !"},   // 1
    {255, "    Wonderful !"},         // 2
    {255, "  Good Job !"},            // 3
    {255, "  Good Job !"},            // 4
    {230, " You Need Practice !"},    // 5
    {230, " You Need Practice !"},    // 6
    {255, " Try Again !"},            // 7 and more
};
// clang-format on
constexpr int kRatingCount = sizeof kRatings / sizeof kRatings[0];

}  // namespace

int finish() {
    int left, answer, result = 0;
    setwritemode(COPY_PUT);
    left = count_marbles();
    // Drawn opaquely, the count stays on screen under the dialogs.
    Lcd(360, 425, marble);
    win("Done !", 220, 155, 425, 240, 1);
    setcolor(0);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
    const Rating& rating = kRatings[left < kRatingCount ? left : kRatingCount - 1];
    outtextxy(rating.x, 180, rating.message);
    pc::getch();
    win("Exit ?", 220, 155, 425, 240, 1);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
    setcolor(1);
    outtextxy(240, 180, "Play Again [y/n] :");
    answer = pc::getch();
    setfillstyle(SOLID_FILL, CYAN);
    bar(17, 402, 624, 464);
    if (answer == 'y' || answer == 'Y') {
        for (int c = 0; c < 7; c++)
            for (int r = 0; r < 7; r++)
                if (board[c][r] != -1) board[c][r] = 1;
        board[3][3] = 0;
        marble = 32;
        Background();
        DrawBoard();
        result = 1;
    }
    setwritemode(XOR_PUT);
    return result;
}
