// The PC around the graphics screen: keyboard, tick clock, delay, speaker and
// the text console, with the behaviour of a DOS compiler's run-time library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// MinGW's <time.h> has CLK_TCK as the C run-time clock's macro; here it is
// the PC's tick rate.
#undef CLK_TCK

namespace pc {

constexpr double CLK_TCK = 18.2;

// Keyboard. Keys are 16-bit BIOS values: scan code high, character low.
int getch();   // 0..255; a key without a character comes as 0, then its scan code
int kbhit();   // non-zero while a key or the second code of one is waiting
int bioskey(int cmd);  // cmd 0: waits for a key and returns its 16-bit value

// Time and sound.
long clock();  // ticks since the program started, CLK_TCK a second
// A hint from a loop that busy-waits on clock() and kbhit(): it ends at
// `tick`, or at a key. Until the clock reaches it, or the program draws, the
// loop's polls sleep until then instead of waking at every tick.
void waiting_for_tick(long tick);
void delay(unsigned milliseconds);
void sound(unsigned frequency_hz);
void nosound();

// Console text: 8 x 16 cells over the graphics screen, or the 80 x 25 text
// screen after closegraph; before graphics start it is standard output.
void gotoxy(int col, int row);
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The word read of scanf("%s"): echoes at the cursor, Backspace corrects,
// Enter ends a line, leading white space and empty lines are skipped, the
// word ends at a blank or a Tab and the rest of the line waits for the next
// read, which echoes the word it takes from there. Takes at most size - 1
// characters. Returns 1 with a word in `buffer`, 0 when Esc cancelled the read.
int scanf_word(char* buffer, std::size_t size);

// Takes every character written over the graphics screen since the last
// erase off it again, putting back what it covered wherever nothing has
// been drawn over the character since.
void erase_console_text();

// Hands a file the program has just written whole to the machine's storage,
// the last step of closing it; 0 when it could not be stored.
int store_file(const char* name);

// Ends the run with `status` (the program's exit(status)).
[[noreturn]] void exit(int status);

}  // namespace pc
