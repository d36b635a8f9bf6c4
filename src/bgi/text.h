// The text renderers: the 8 x 8 bitmap font and the two stroked fonts of the
// graphics screen, and the 8 x 16 characters of the console.
#pragma once

namespace bgi {

// Draws s with its top-left corner at (x, y). font is bgi::DEFAULT_FONT,
// bgi::TRIPLEX_FONT or bgi::SMALL_FONT (anything else draws as DEFAULT_FONT);
// size runs 1..10, with 0 drawing as 1 for the bitmap font.
void draw_text(int x, int y, const char* s, int font, int size, int color, int write_mode);

// One 8 x 16 console character with its top-left at (x, y); only its set
// pixels are drawn.
void draw_console_char(int x, int y, unsigned char ch, int color);

}  // namespace bgi
