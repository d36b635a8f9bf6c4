// The game state and the board rules: the globals with their starting values,
// the mapping from screen positions to cells, and the count of jumps left.
#include "game/state.h"

#include <cstring>

// clang-format off
// The starting layout, column by column: every hole full, the centre too
// (the run sequence empties it before play).
#define START_BOARD {                \
    {-1, -1, 1, 1, 1, -1, -1},  /* column 0 */ \
    {-1, -1, 1, 1, 1, -1, -1},  /* column 1 */ \
    { 1,  1, 1, 1, 1,  1,  1},  /* column 2 */ \
    { 1,  1, 1, 1, 1,  1,  1},  /* column 3 */ \
    { 1,  1, 1, 1, 1,  1,  1},  /* column 4 */ \
    {-1, -1, 1, 1, 1, -1, -1},  /* column 5 */ \
    {-1, -1, 1, 1, 1, -1, -1},  /* column 6 */ \
}
// clang-format on

std::int16_t board[7][7] = START_BOARD;
std::int16_t x = 320, y = 100;
std::int16_t marble = 32;
std::int16_t marble_color = 12;

namespace {

constexpr std::int16_t kStartBoard[7][7] = START_BOARD;
static_assert(sizeof kStartBoard == 98, "a saved game file is this image");

// The cell at screen position (X, Y), or null when (X, Y) is not exactly the
// centre of a hole. Positions are compared, never divided, so a position one
// pixel off denotes nothing.
std::int16_t* cell_at(int X, int Y) {
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 7; c++)
            if (X == 200 + 40 * c && Y == 100 + 40 * r && board[c][r] != -1) return &board[c][r];
    return nullptr;
}

}  // namespace

void reset_game_state() {
    std::memcpy(board, kStartBoard, sizeof board);
    x = 320;
    y = 100;
    marble = 32;
    marble_color = 12;
    set_view(view::Waiting::nothing);
    set_view_screen(view::Screen::none);
}

int GetXY(int X, int Y) { return cell_at(X, Y) ? 1 : 0; }

int GetBoard(int X, int Y) {
    const std::int16_t* cell = cell_at(X, Y);
    return cell ? *cell : -1;
}

void SetBoard(int X, int Y, int element) {
    if (std::int16_t* cell = cell_at(X, Y)) *cell = static_cast<std::int16_t>(element);
}

int check() {
    int count = 0;
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 7; c++) {
            if (board[c][r] != 1) continue;
            if (c + 2 <= 6 && board[c + 1][r] == 1 && board[c + 2][r] == 0) count++;
            if (c - 2 >= 0 && board[c - 1][r] == 1 && board[c - 2][r] == 0) count++;
            if (r + 2 <= 6 && board[c][r + 1] == 1 && board[c][r + 2] == 0) count++;
            if (r - 2 >= 0 && board[c][r - 1] == 1 && board[c][r - 2] == 0) count++;
        }
    marble = static_cast<std::int16_t>(count_marbles());
    return count;
}

void set_view(view::Waiting waiting) {
    view::GameView& shown = view::game_view;
    shown.waiting = waiting;
    shown.cursor_x = x;
    shown.cursor_y = y;
    std::memcpy(shown.board, board, sizeof board);
}

void set_view_screen(view::Screen screen) { view::game_view.screen = screen; }

int count_marbles() {
    int n = 0;
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 7; c++)
            if (board[c][r] == 1) n++;
    return n;
}
