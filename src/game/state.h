// The whole game state: the board and four integers, alive for the whole run.
#pragma once

#include <cstdint>

#include "view/game_view.h"

// board[column][row]: -1 no hole, 0 empty hole, 1 marble. Column-major with
// 16-bit cells, because a saved game file is this image.
extern std::int16_t board[7][7];
extern std::int16_t x, y;          // screen position of the cursor hole
extern std::int16_t marble;        // marbles on the board, as last counted
extern std::int16_t marble_color;  // 2..15

// Puts the globals back to their starting values (a fresh run).
void reset_game_state();

int GetXY(int X, int Y);
int GetBoard(int X, int Y);
void SetBoard(int X, int Y, int element);
int check();
int count_marbles();  // cells holding exactly 1, all 49 of them

// Shows the devices what the game now waits for, with the cursor and the
// board as they stand (view/game_view.h): a line before each key read.
void set_view(view::Waiting waiting);
// Shows them which screen the game has just put up.
void set_view_screen(view::Screen screen);
