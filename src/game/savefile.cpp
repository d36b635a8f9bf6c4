// The S and L keys: ask for a file name on the console line at the top of the
// screen, then save the board to that file or load it back.
#include "game/savefile.h"

#include <cstddef>

#include "bgi/bgi.h"
#include "game/state.h"
#include "pc/pc.h"
#include "formats/board_file.h"
#include "formats/board_name.h"
#include "game/screen.h"

namespace {

// Room for the longest name a file may have, 255 characters, which is also
// the longest name a board brought into the page is given.
constexpr std::size_t kNameSize = formats::kLongestBoardName + 1;

// Takes the prompt and the typed name off the screen, also where a long name
// ran on past the strip, and paints the cyan strip over their line.
void wipe_prompt() {
    pc::erase_console_text();
    bgi::setfillstyle(bgi::SOLID_FILL, bgi::CYAN);
    bgi::bar(20, 17, 400, 40);
}

// 1 with the typed name; 0 when Esc cancelled the prompt, which is then wiped.
int ask_name(char* name, std::size_t size) {
    // A failed prompt stays on screen until this one replaces it.
    pc::erase_console_text();
    pc::gotoxy(20, 2);
    pc::printf("File name: ");
    set_view(view::Waiting::file_name);
    if (pc::scanf_word(name, size)) return 1;
    wipe_prompt();
    return 0;
}

}  // namespace

// A failed save or load leaves the prompt and the name on screen as its only sign.

int save_game() {
    char name[kNameSize];
    if (!ask_name(name, sizeof name) || !formats::write_board(name, board) || !pc::store_file(name)) return 0;
    wipe_prompt();
    return 1;
}

int load_game() {
    char name[kNameSize];
    if (!ask_name(name, sizeof name) || !formats::read_board(name, board)) return 0;
    wipe_prompt();
    DrawBoard();
    return 1;
}
