// The game's flow: the run sequence, the game loop, jumps and the end of a game.
#pragma once

void game_main();         // the run sequence, from graphics start to the last key
void G();                 // graphics start-up; ends the run with status 1 on failure
void Init();              // the game loop
int MakeMove(int X, int Y);
int finish();
