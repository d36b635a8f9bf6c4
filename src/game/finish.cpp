// The end of a game: the rating of the marbles left, "Play Again [y/n] :",
// and a fresh board for a yes.
#include "bgi/bgi.h"
#include "formats/rating.h"
#include "game/game.h"
#include "game/state.h"
#include "pc/pc.h"
#include "game/screen.h"

using namespace bgi;

int finish() {
    int left, answer, result = 0;
    setwritemode(COPY_PUT);
    left = count_marbles();
    // Drawn opaquely, the count stays on screen under the dialogs.
    Lcd(360, 425, marble);
    win("Done !", 220, 155, 425, 240, 1);
    setcolor(0);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
    const formats::Rating& rating = formats::rating_for(left);
    outtextxy(rating.x, 180, rating.text);
    set_view(view::Waiting::any_key);
    pc::getch();
    win("Exit ?", 220, 155, 425, 240, 1);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
    setcolor(1);
    outtextxy(240, 180, formats::kPlayAgain);
    set_view(view::Waiting::yes_or_no);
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
