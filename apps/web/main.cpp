// Pelligran in a web page, run in the page's worker. The saved games live in
// the browser's storage, one record a file, and in a folder that holds a
// copy of them and is the program's working directory; the page lists them.
// The worker's script moves the bytes; what a file must be, what it is
// called and which classic boards are lost is decided here.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "devices/hint_title.h"
#include "devices/narration.h"
#include "devices/web/web_device.h"
#include "formats/board_file.h"
#include "formats/board_folder.h"
#include "formats/board_name.h"
#include "formats/board_picture.h"
#include "game/game.h"
#include "pc/run.h"
#include "view/game_view.h"

namespace {

constexpr const char* kSavedGames = "/saved-games";
constexpr const char* kClassicBoards = "/classic-boards";  // embedded at build time

}  // namespace

// clang-format off
// Reads the stored games into the folder and waits until they are there,
// with the classic boards put in on the first visit.
EM_ASYNC_JS(void, mount_saved_games, (const char* folder, const char* classic_boards), {
    await Module.mountSavedGames(UTF8ToString(folder), UTF8ToString(classic_boards));
});

EM_JS(void, tell_page_game_ended, (int status), {
    Module.tellGameEnded(status);
});
// clang-format on

// For the worker's script, which hands their results straight on: each
// answer stays valid until the same function is called again.

// Why the game would not load the file `path` (a board file the player
// brought in), in words; "" when it would.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelligran_board_file_problem(const char* path) {
    static std::string problem;
    problem = formats::board_file_problem(path);
    return problem.c_str();
}

// The name under which a board file brought in as `name` is kept: one the
// game's file-name prompt can take.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelligran_prompt_name_for(const char* name) {
    static std::string given;
    given = formats::prompt_name_for(name);
    return given.c_str();
}

// The classic boards the folder of saved games has lost: the missing ones
// on the first line, those saved over on the second, blank-separated
// (their names have no blanks).
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelligran_lost_classic_boards() {
    static std::string lines;
    const formats::LostClassicBoards lost = formats::lost_classic_boards(kClassicBoards, kSavedGames);
    lines.clear();
    for (const std::string& name : lost.missing) lines += name + " ";
    lines += "\n";
    for (const std::string& name : lost.changed) lines += name + " ";
    return lines.c_str();
}

// The board the game shows, as the hint reads it: its picture's seven rows
// (formats/board_picture.h) one after the other. A marble picked up is
// still on its hole.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelligran_board() {
    static std::string rows;
    rows.clear();
    for (const std::string& row : formats::picture_of_cells(view::game_view.board)) rows += row;
    return rows.c_str();
}

// What the hint says before a game, as a window's title does; "" once the
// game has a board to ask about.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelligran_hint_before_a_game() {
    return devices::before_a_game(view::game_view) ? devices::kHintBeforeAGame : "";
}

// What the page says aloud: the news of the game's view since the last
// call ("" when a player would see nothing new), and the board on demand.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelligran_news() {
    static devices::Narration narration;
    static std::string words;
    words = narration.news(view::game_view);
    return words.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* pelligran_board_aloud() {
    static std::string words;
    words = devices::board_aloud(view::game_view);
    return words.c_str();
}

// The columns of the screen a narrow page may show alone, "left right": the
// main window's edges, within which every text of the title, the playfield
// and its dialogs lies, and the prompt with a name of up to 33 characters;
// the whole width for the text screen after the game, whose lines start at
// its left edge.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelligran_shown_columns() {
    return view::game_view.screen == view::Screen::text ? "0 639" : "145 505";
}

int main() {
    // Emscripten starts with a mask that gives every new file mode 000.
    umask(022);
    // The classic boards stay as they came, to be put back from: no save
    // can land among them.
    chmod(kClassicBoards, 0555);
    mount_saved_games(kSavedGames, kClassicBoards);
    if (chdir(kSavedGames) != 0) return 1;
    const int status = pc::run(devices::open_web_device, game_main);
    tell_page_game_ended(status);
    return status;
}
