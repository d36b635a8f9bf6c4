// Pixel-level drawing on the screen, shared by the graphics operations, the
// text renderers and the console. Everything is clipped to the screen.
#pragma once

namespace bgi {

// write_mode is bgi::COPY_PUT or bgi::XOR_PUT.
void put_pixel(int x, int y, int color, int write_mode);

// A one-pixel line including both end points.
void draw_line(int x1, int y1, int x2, int y2, int color, int write_mode);

}  // namespace bgi
