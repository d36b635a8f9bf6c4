// What the parts of the emulated PC tell each other; not for the game.
#pragma once

#include <string>

namespace pc {

// Opens the display: the device, through the run's opener; false with a reason on failure.
bool open_display(std::string& why);

// Back to power-on state, at the start of every run.
void reset_keyboard();
void reset_console();

// The console follows the screen mode: text over the graphics screen while
// graphics are open, then the 80 x 25 text screen.
void console_graphics_mode();
void console_text_mode();

}  // namespace pc
