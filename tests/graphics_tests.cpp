// Pixel-level behaviour of the graphics operations the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bgi/bgi.h"
#include "bgi/frame.h"
#include "bgi/palette.h"
#include "bgi/driver.h"

using namespace bgi;

namespace {

class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        bgi::reset_graphics();
        bgi::screen().fill(BLACK);
    }
    static int at(int x, int y) { return bgi::screen()[y * bgi::kScreenWidth + x]; }
    static int count(int color) {
        int n = 0;
        for (auto p : bgi::screen()) n += p == color;
        return n;
    }
    static void paint_gradient() {
        auto& s = bgi::screen();
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>((i * 7 + i / 640) & 15);
    }
};

TEST_F(Graphics, RectangleAtTheScreenEdgesIsClippedToTheVisibleSides) {
    setcolor(WHITE);
    rectangle(0, 0, 640, 480);
    EXPECT_EQ(at(0, 0), WHITE);
    EXPECT_EQ(at(639, 0), WHITE);   // top side runs to the edge
    EXPECT_EQ(at(0, 479), WHITE);   // left side runs to the edge
    EXPECT_EQ(at(639, 479), BLACK); // right and bottom sides are off screen
    EXPECT_EQ(count(WHITE), 640 + 479);
}

TEST_F(Graphics, LineDrawsBothEndPoints) {
    setcolor(YELLOW);
    line(10, 10, 13, 10);
    line(20, 5, 20, 5);
    EXPECT_EQ(count(YELLOW), 5);
    EXPECT_EQ(at(10, 10), YELLOW);
    EXPECT_EQ(at(13, 10), YELLOW);
    EXPECT_EQ(at(20, 5), YELLOW);
}

TEST_F(Graphics, RectangleTwiceUnderXorRestoresEveryPixel) {
    paint_gradient();
    const bgi::Frame before = bgi::screen();
    setwritemode(XOR_PUT);
    setcolor(LIGHTCYAN);
    for (int pass = 0; pass < 2; ++pass) {
        rectangle(100, 100, 120, 120);
        rectangle(99, 99, 121, 121);
        rectangle(0, 0, 640, 480);
    }
    EXPECT_EQ(bgi::screen(), before);
}

TEST_F(Graphics, XorRectangleKeepsItsCornersBecauseTheyAreHitTwice) {
    setwritemode(XOR_PUT);
    setcolor(LIGHTCYAN);
    rectangle(10, 10, 20, 20);
    EXPECT_EQ(at(10, 10), BLACK);
    EXPECT_EQ(at(20, 20), BLACK);
    EXPECT_EQ(at(15, 10), LIGHTCYAN);
    EXPECT_EQ(at(10, 15), LIGHTCYAN);
}

TEST_F(Graphics, XorCombinesColourIndices) {
    bgi::screen().fill(BLUE);
    setwritemode(XOR_PUT);
    setcolor(LIGHTCYAN);
    line(0, 0, 5, 0);
    EXPECT_EQ(at(3, 0), LIGHTGREEN);  // 1 xor 11
}

TEST_F(Graphics, BarFillsCornersIncludedWithoutOutlineAndIgnoresXor) {
    bgi::screen().fill(BLUE);
    setwritemode(XOR_PUT);
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, RED);
    bar(5, 6, 8, 9);
    EXPECT_EQ(count(RED), 16);
    EXPECT_EQ(at(5, 6), RED);
    EXPECT_EQ(at(8, 9), RED);
    EXPECT_EQ(at(9, 9), BLUE);
}

TEST_F(Graphics, FullScreenBarWithTheCallersRightAndBottomEdges) {
    setfillstyle(SOLID_FILL, CYAN);
    bar(0, 0, 640, 480);
    EXPECT_EQ(count(CYAN), 640 * 480);
}

TEST_F(Graphics, UserFillTakesRowYMod8AndBit7MinusXMod8WithClearBitsBlack) {
    bgi::screen().fill(WHITE);
    const char pattern[8] = {char(0x80), 0x01, 0, 0, 0, 0, 0, char(0xFF)};
    setfillpattern(pattern, BLUE);
    bar(0, 0, 639, 479);
    EXPECT_EQ(at(0, 0), BLUE);
    EXPECT_EQ(at(1, 0), BLACK);
    EXPECT_EQ(at(8, 8), BLUE);     // repeats every 8 pixels
    EXPECT_EQ(at(7, 1), BLUE);     // bit 0 is the rightmost pixel
    EXPECT_EQ(at(6, 1), BLACK);
    EXPECT_EQ(at(3, 7), BLUE);
    EXPECT_EQ(at(635, 479), BLUE);
    EXPECT_EQ(count(WHITE), 0);
}

TEST_F(Graphics, FillEllipsePaintsTheSamePixelsInBothWriteModes) {
    for (int mode : {COPY_PUT, XOR_PUT}) {
        bgi::screen().fill(BLUE);
        setwritemode(mode);
        setfillstyle(SOLID_FILL, LIGHTRED);
        setcolor(LIGHTRED);
        fillellipse(100, 100, 8, 8);
        EXPECT_EQ(at(92, 100), LIGHTRED) << mode;
        EXPECT_EQ(at(108, 100), LIGHTRED) << mode;
        EXPECT_EQ(at(91, 100), BLUE) << mode;
        EXPECT_EQ(at(109, 100), BLUE) << mode;
        EXPECT_EQ(at(100, 92), LIGHTRED) << mode;
        EXPECT_EQ(at(100, 108), LIGHTRED) << mode;
        EXPECT_EQ(at(100, 109), BLUE) << mode;
        EXPECT_EQ(at(92, 92), BLUE) << mode;  // round, not square
    }
}

TEST_F(Graphics, FillEllipseDrawsItsOutlineInTheDrawingColourAroundTheFill) {
    setfillstyle(SOLID_FILL, YELLOW);
    setcolor(WHITE);
    fillellipse(50, 50, 8, 8);
    EXPECT_EQ(at(42, 50), WHITE);
    EXPECT_EQ(at(58, 50), WHITE);
    EXPECT_EQ(at(50, 42), WHITE);
    EXPECT_EQ(at(50, 58), WHITE);
    EXPECT_EQ(at(50, 50), YELLOW);
    EXPECT_EQ(at(43, 50), YELLOW);
}

TEST_F(Graphics, DrawingAnEmptyHoleOverAMarbleInXorModeLeavesAPlainDisc) {
    bgi::screen().fill(BLUE);
    setwritemode(XOR_PUT);
    setfillstyle(SOLID_FILL, LIGHTRED);
    setcolor(LIGHTRED);
    fillellipse(60, 60, 8, 8);
    setfillstyle(SOLID_FILL, BLACK);
    setcolor(BLACK);
    fillellipse(60, 60, 8, 8);
    EXPECT_EQ(count(LIGHTRED), 0);
    EXPECT_EQ(at(60, 60), BLACK);
}

TEST_F(Graphics, ClippedShapesNeverWriteOutsideTheScreen) {
    setfillstyle(SOLID_FILL, GREEN);
    setcolor(GREEN);
    bar(-50, -50, 5, 5);
    fillellipse(639, 479, 8, 8);
    line(-100, 240, 700, 240);
    EXPECT_EQ(at(0, 0), GREEN);
    EXPECT_EQ(at(639, 479), GREEN);
    EXPECT_EQ(at(639, 240), GREEN);
}

}  // namespace

namespace {

TEST(Palette, ConversionGivesEveryPixelItsPaletteColour) {
    bgi::Frame frame{};
    // Every index at every position of a sixteen-pixel group.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
    std::vector<std::uint32_t> out(frame.size());
    bgi::convert_frame(frame, out.data());
    for (std::size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(out[i], bgi::kPalette[frame[i]]) << i;
    std::vector<std::uint32_t> rows(frame.size(), 0xDEADBEEF);
    bgi::convert_rows(frame, 100, 3, rows.data());
    EXPECT_EQ(rows[100 * 640 - 1], 0xDEADBEEFu);
    EXPECT_EQ(rows[103 * 640], 0xDEADBEEFu);
    EXPECT_TRUE(std::equal(rows.begin() + 100 * 640, rows.begin() + 103 * 640, out.begin() + 100 * 640));
    EXPECT_EQ(bgi::kPalette[bgi::LIGHTGREEN], 0x55FF55u);
    EXPECT_EQ(bgi::kPalette[bgi::BROWN], 0xAA5500u);
}

}  // namespace
