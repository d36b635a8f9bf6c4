// The graphics operations the game draws with, under the graphics library's
// published names: a 640 x 480 screen in 16 colours, lines and rectangles in
// COPY_PUT or XOR_PUT, opaque bars and ellipses, bitmap and stroked text.
#pragma once

namespace bgi {

// clang-format off
enum Colors {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
    DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};
enum FillStyles { EMPTY_FILL = 0, SOLID_FILL = 1, USER_FILL = 12 };
enum WriteModes { COPY_PUT = 0, XOR_PUT = 1 };
enum Fonts { DEFAULT_FONT = 0, TRIPLEX_FONT = 1, SMALL_FONT = 2 };
enum Directions { HORIZ_DIR = 0 };
enum Drivers { DETECT = 0, VGA = 9 };
enum Modes { VGAHI = 2 };
enum GraphErrors { grOk = 0, grNotDetected = -2 };
// clang-format on

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult();
const char* grapherrormsg(int errorcode);
void closegraph();

void setcolor(int color);
void setfillstyle(int pattern, int color);
void setfillpattern(const char* upattern, int color);
void setwritemode(int mode);
void settextstyle(int font, int direction, int charsize);

void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void fillellipse(int x, int y, int xradius, int yradius);
void outtextxy(int x, int y, const char* textstring);

}  // namespace bgi
