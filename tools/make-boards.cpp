// make-boards: writes the classic problems as saved games, BOARDS/NAME.board,
// with the game's own writer, and for each a key script PICTURES/NAME.keys
// that loads it in the game, for its picture.
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <string>

#include "formats/board_file.h"
#include "formats/board_picture.h"
#include "formats/classic_problems.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make-boards BOARDS_DIR PICTURES_DIR\n", stderr);
        return 2;
    }
    for (const formats::ClassicProblem& p : formats::kClassicProblems) {
        std::int16_t cells[7][7];
        if (!formats::cells_from_picture(p.rows, cells)) {
            std::fprintf(stderr, "make-boards: the picture of %s is no board\n", p.name);
            return 1;
        }
        const std::string board = std::string(argv[1]) + "/" + p.name + ".board";
        if (!formats::write_board(board.c_str(), cells)) {
            std::fprintf(stderr, "make-boards: cannot write %s\n", board.c_str());
            return 1;
        }
        const std::string keys = std::string(argv[2]) + "/" + p.name + ".keys";
        std::ofstream script(keys);
        script << "# The " << p.name << " problem loaded in the game, from the folder above boards/.\n"
               << "Space\nL \"boards/" << p.name << ".board\" Enter\n";
        if (!script) {
            std::fprintf(stderr, "make-boards: cannot write %s\n", keys.c_str());
            return 1;
        }
    }
    return 0;
}
