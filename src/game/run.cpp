// The run sequence from graphics start to the last key, and the graphics
// start-up, the program's only error exit.
#include "bgi/bgi.h"
#include "game/game.h"
#include "game/state.h"
#include "pc/pc.h"
#include "game/screen.h"

using namespace bgi;

void game_main() {
    int i;
    G();
    Intro();
    Background();
    DrawBoard();
    // Drawn full with the rest, then emptied, before the first key.
    Marble(320, 220, 0);
    board[3][3] = 0;
    set_view_screen(view::Screen::playfield);
    Init();
    // Two black wipes: outlines closing in on a strip round the centre, then
    // that strip closing from both ends. The game loop left COPY_PUT.
    set_view(view::Waiting::nothing);
    setcolor(0);
    for (i = 0; i <= 220; i++) {
        rectangle(i, i, 640 - i, 480 - i);
        pc::delay(10);
    }
    for (i = 0; i <= 220; i++) {
        rectangle(100 + i, 100, 540 - i, 380);
        pc::delay(8);
    }
    closegraph();
    set_view_screen(view::Screen::text);
    pc::printf("\t\tPelligran\n\n");
    pc::printf("By : Tavrek Kestro\n");
    pc::printf("email : tavrek.kestro@pelligran.example\n\tpelligran@lists.pelligran.example");
    set_view(view::Waiting::any_key);
    pc::getch();
}

// The driver and the fonts are compiled into the program, so there is
// nothing to register before the mode is opened.
void G() {
    int gdriver = DETECT, gmode = 0, errorcode;
    initgraph(&gdriver, &gmode, "");
    errorcode = graphresult();
    if (errorcode != grOk) {
        pc::printf("Graphics error: %s\n", grapherrormsg(errorcode));
        pc::exit(1);
    }
}
