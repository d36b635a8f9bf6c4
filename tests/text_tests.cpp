// The text renderers: capital heights, placement, widths of the game's
// texts, the arrow stroke of the small font, the bitmap and console fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>
#include <vector>

#include "bgi/bgi.h"
#include "bgi/font_tables.h"
#include "bgi/frame.h"
#include "bgi/text.h"

using namespace bgi;
using bgi::draw_console_char;
using bgi::draw_text;
using bgi::kFirstStrokeGlyph;
using bgi::kStrokeGlyphCount;

namespace {

struct Ink {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

class Text : public ::testing::Test {
protected:
    void SetUp() override { bgi::screen().fill(BLACK); }

    static int at(int x, int y) { return bgi::screen()[y * bgi::kScreenWidth + x]; }

    static Ink ink() {
        Ink box;
        for (int y = 0; y < bgi::kScreenHeight; ++y)
            for (int x = 0; x < bgi::kScreenWidth; ++x)
                if (at(x, y) != BLACK) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    static Ink drawn(int x, int y, const char* s, int font, int size) {
        bgi::screen().fill(BLACK);
        draw_text(x, y, s, font, size, WHITE, COPY_PUT);
        return ink();
    }

    // Groups of lit pixels that touch, diagonals included.
    static int pieces() {
        std::vector<bool> seen(bgi::kScreenWidth * bgi::kScreenHeight);
        int n = 0;
        for (int start = 0; start < bgi::kScreenWidth * bgi::kScreenHeight; ++start) {
            if (seen[start] || bgi::screen()[start] == BLACK) continue;
            ++n;
            std::vector<int> todo{start};
            seen[start] = true;
            while (!todo.empty()) {
                const int p = todo.back();
                todo.pop_back();
                const int px = p % bgi::kScreenWidth, py = p / bgi::kScreenWidth;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = px + dx, qy = py + dy;
                        if (qx < 0 || qy < 0 || qx >= bgi::kScreenWidth || qy >= bgi::kScreenHeight) continue;
                        const int q = qy * bgi::kScreenWidth + qx;
                        if (!seen[q] && bgi::screen()[q] != BLACK) {
                            seen[q] = true;
                            todo.push_back(q);
                        }
                    }
            }
        }
        return n;
    }
};

struct CapCase {
    int font;
    int size;
    int rows;
};

TEST_F(Text, CapitalHCoversTheRowsOfItsFontAndSizeStartingAtTheTextTop) {
    // clang-format off
    const CapCase cases[] = {
        {TRIPLEX_FONT, 1, 14},  // dialog texts
        {TRIPLEX_FONT, 3, 18},  // counter label
        {TRIPLEX_FONT, 4, 24},  // byline
        {TRIPLEX_FONT, 5, 32},  // title
        {SMALL_FONT,   4, 7},   // key list and help
        {TRIPLEX_FONT, 2, 16},  // the classic multipliers for the other sizes
        {TRIPLEX_FONT, 10, 96},
        {TRIPLEX_FONT, 0, 14},  // sizes out of range clamp to 1..10
        {TRIPLEX_FONT, 11, 96},
        {SMALL_FONT,   1, 4},
        {SMALL_FONT,   8, 18},
        {SMALL_FONT,   10, 28},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE("font " + std::to_string(c.font) + " size " + std::to_string(c.size));
        const Ink box = drawn(100, 50, "H", c.font, c.size);
        EXPECT_EQ(box.top, 50);
        EXPECT_EQ(box.height(), c.rows);
    }
}

TEST_F(Text, TextIsPlacedByItsTopLeftCorner) {
    const int fonts[] = {DEFAULT_FONT, TRIPLEX_FONT, SMALL_FONT};
    for (const int font : fonts) {
        SCOPED_TRACE("font " + std::to_string(font));
        const Ink box = drawn(200, 120, "H", font, 4);
        EXPECT_EQ(box.top, 120);
        EXPECT_GE(box.left, 200);
        EXPECT_LE(box.left, 200 + box.height() / 2);  // no more than a side bearing
        const Ink moved = drawn(203, 125, "H", font, 4);
        EXPECT_EQ(moved.left, box.left + 3);
        EXPECT_EQ(moved.top, box.top + 5);
    }
}

TEST_F(Text, ArrowStrokeStandsInThePenColumnFromTheCapLineToBelowTheBaseline) {
    draw_text(47, 120, "\xB3  : Up", SMALL_FONT, 4, WHITE, COPY_PUT);
    for (int y = 120; y <= 127; ++y) EXPECT_EQ(at(47, y), WHITE) << "row " << y;
    EXPECT_EQ(at(47, 119), BLACK);
    EXPECT_EQ(at(47, 128), BLACK);
    EXPECT_EQ(at(46, 123), BLACK);
    EXPECT_EQ(at(48, 123), BLACK);

    // One pixel of advance: what follows lands as if drawn one pixel right.
    draw_text(47, 200, "\xB3H", SMALL_FONT, 4, WHITE, COPY_PUT);
    draw_text(48, 300, "H", SMALL_FONT, 4, WHITE, COPY_PUT);
    for (int y = 0; y < 10; ++y)
        for (int x = 48; x < 60; ++x) EXPECT_EQ(at(x, 200 + y), at(x, 300 + y)) << x << "," << y;
}

TEST_F(Text, BytesWithoutAStrokedGlyphDrawNothingAndTakeNoSpace) {
    const int fonts[] = {TRIPLEX_FONT, SMALL_FONT};
    for (const int font : fonts) {
        SCOPED_TRACE("font " + std::to_string(font));
        drawn(100, 100, "AB", font, 4);
        const bgi::Frame plain = bgi::screen();
        drawn(100, 100, font == TRIPLEX_FONT ? "A\xB3\x01\x7F\xE9" "B" : "A\x01\x7F\xE9" "B", font, 4);
        EXPECT_EQ(bgi::screen(), plain);
    }
}

struct FitCase {
    const char* text;
    int font;
    int size;
    int x;
    int last_column;  // the rightmost column the text may light
};

TEST_F(Text, GameTextsFitTheirPanels) {
    // clang-format off
    const FitCase cases[] = {
        {"You Are Intelligent !", TRIPLEX_FONT, 1, 230, 425},  // the dialog's right edge
        {"Play Again [y/n] :",    TRIPLEX_FONT, 1, 230, 425},
        {"Marbles :",             TRIPLEX_FONT, 3, 220, 359},  // clear of the count at 360
        {"Use Arrow Keys",        SMALL_FONT,   4, 523, 617},  // inside the help area's bevel at 618
        {"to move around",        SMALL_FONT,   4, 523, 617},
        {"then press enter",      SMALL_FONT,   4, 523, 617},
        {"marble,then jump",      SMALL_FONT,   4, 523, 617},
        {"over another to",       SMALL_FONT,   4, 523, 617},
        {"+ or- : color",         SMALL_FONT,   4, 42,  124},  // inside the key area's bevel at 125
        {"S : save game",         SMALL_FONT,   4, 42,  124},
        {"L : load game",         SMALL_FONT,   4, 42,  124},
        {"\xB3  : Down",          SMALL_FONT,   4, 47,  124},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Ink box = drawn(c.x, 100, c.text, c.font, c.size);
        EXPECT_LE(box.right, c.last_column);
        // Not squeezed into illegibility: at least half the room is used.
        EXPECT_GT(box.right - c.x, (c.last_column - c.x) / 2);
    }
}

TEST_F(Text, EveryRowOfTheKeyListAndTheHelpStaysInsideItsTextArea) {
    // The black text areas inside their bevels, whose white right and
    // bottom edges are at x 125, y 280 and x 618, y 240.
    struct Area {
        int left, top, right, bottom;
    };
    const Area keys{36, 76, 124, 279}, help{521, 76, 617, 239};
    struct Row {
        const char* text;
        int x, y;
        const Area& area;
    };
    // clang-format off
    const Row rows[] = {
        {"Keys used",        42,  80,  keys}, {"+ or- : color",    42,  100, keys},
        {"\xB3  : Up",       47,  120, keys}, {"\xB3  : Down",      47,  140, keys},
        {"<- : Left",        42,  160, keys}, {"-> : Right",       42,  180, keys},
        {"Enter : Pick",     42,  200, keys}, {"S : save game",    42,  220, keys},
        {"L : load game",    42,  240, keys}, {"Esc : Exit",       42,  260, keys},
        {"Use Arrow Keys",   523, 80,  help}, {"to move around",   523, 100, help},
        {"then press enter", 523, 120, help}, {"to select any",    523, 140, help},
        {"marble,then jump", 523, 160, help}, {"over another to",  523, 180, help},
        {"remove it.",       523, 200, help},
    };
    // clang-format on
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const Ink box = drawn(r.x, r.y, r.text, SMALL_FONT, 4);
        EXPECT_GE(box.left, r.area.left);
        EXPECT_GE(box.top, r.area.top);
        EXPECT_LE(box.right, r.area.right);
        EXPECT_LE(box.bottom, r.area.bottom);
    }
}

TEST_F(Text, SmallFontCharactersAllDifferAndLookalikesByThreePixelsOrMore) {
    // The pixels each printable character lights at size 4, drawn at one place.
    std::vector<std::vector<int>> lit(kStrokeGlyphCount);
    for (int c = kFirstStrokeGlyph; c < kFirstStrokeGlyph + kStrokeGlyphCount; ++c) {
        const char text[] = {static_cast<char>(c), '\0'};
        drawn(100, 100, text, SMALL_FONT, 4);
        for (int y = 90; y < 120; ++y)
            for (int x = 90; x < 120; ++x)
                if (at(x, y) != BLACK) lit[c - kFirstStrokeGlyph].push_back(y * bgi::kScreenWidth + x);
    }
    for (int i = 0; i < kStrokeGlyphCount; ++i)
        for (int j = i + 1; j < kStrokeGlyphCount; ++j)
            EXPECT_NE(lit[i], lit[j]) << "'" << char(kFirstStrokeGlyph + i) << "' and '" << char(kFirstStrokeGlyph + j)
                                      << "' look the same";
    const char* lookalikes[] = {"ao", "ec", "gq", "vy", "nh", "il", "l1", "O0"};
    for (const char* pair : lookalikes) {
        const auto& a = lit[pair[0] - kFirstStrokeGlyph];
        const auto& b = lit[pair[1] - kFirstStrokeGlyph];
        std::vector<int> differ;
        std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(differ));
        EXPECT_GE(differ.size(), 3U) << pair;
    }
}

// Every stroked font at each size the game draws it in.
struct FontSize {
    int font;
    int size;
};
constexpr FontSize kGameFontSizes[] = {
    {TRIPLEX_FONT, 5}, {TRIPLEX_FONT, 4}, {TRIPLEX_FONT, 3}, {TRIPLEX_FONT, 1}, {SMALL_FONT, 4},
};

TEST_F(Text, EveryGlyphWithInkMovesThePenAndKeepsItsInkWithinItsAdvance) {
    for (const auto& f : kGameFontSizes) {
        const int right_of_h = drawn(100, 100, "H", f.font, f.size).right;
        for (char c = '!'; c <= '~'; ++c) {
            SCOPED_TRACE("font " + std::to_string(f.font) + " size " + std::to_string(f.size) + " '" + c + "'");
            const Ink glyph = drawn(100, 100, std::string(1, c).c_str(), f.font, f.size);
            ASSERT_GE(glyph.right, glyph.left) << "no ink";
            // The pen's move, read from where an H lands after eight of the
            // glyph, which keeps the rounding of the H to an eighth of a pixel.
            const std::string eight(8, c);
            const double advance = (drawn(100, 100, (eight + "H").c_str(), f.font, f.size).right - right_of_h) / 8.0;
            EXPECT_GT(advance, 0);
            // Inside the advance, give or take a pixel.
            EXPECT_GE(glyph.left, 100 - 1);
            EXPECT_LE(glyph.right, 100 + advance + 1);
        }
    }
}

TEST_F(Text, RatingsKeepTheirLettersApartAndInsideTheDialog) {
    struct Rating {
        const char* text;
        int x;
    };
    const Rating ratings[] = {
        {"You Are Intelligent !", 230}, {"    Wonderful !", 255}, {"  Good Job !", 255},
        {" You Need Practice !", 230},  {" Try Again !", 255},
    };
    for (const auto& r : ratings) {
        SCOPED_TRACE(r.text);
        const std::string text = r.text;
        EXPECT_LT(drawn(r.x, 180, r.text, TRIPLEX_FONT, 1).right, 425);  // the dialog's right edge
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i] == ' ') continue;
            SCOPED_TRACE("letter " + std::to_string(i));
            // The letters before in green; this letter alone XORed in blue,
            // by drawing the text through it and then the letters before
            // again: where it falls on an earlier letter, the pixel turns
            // cyan. (A pixel the letter itself draws twice drops out, which
            // leaves the rest of its ink to show an overlap.)
            const std::string before = text.substr(0, i), through = text.substr(0, i + 1);
            bgi::screen().fill(BLACK);
            draw_text(r.x, 180, before.c_str(), TRIPLEX_FONT, 1, GREEN, COPY_PUT);
            draw_text(r.x, 180, through.c_str(), TRIPLEX_FONT, 1, BLUE, XOR_PUT);
            draw_text(r.x, 180, before.c_str(), TRIPLEX_FONT, 1, BLUE, XOR_PUT);
            EXPECT_GT(std::count(bgi::screen().begin(), bgi::screen().end(), BLUE), 0);
            EXPECT_EQ(std::count(bgi::screen().begin(), bgi::screen().end(), CYAN), 0);
        }
    }
}

TEST_F(Text, TitleIsCentredOnTheScreen) {
    const Ink box = drawn(210, 60, "PELLIGRAN", TRIPLEX_FONT, 5);
    EXPECT_NEAR((box.left + box.right) / 2.0, 320, 3);
}

TEST_F(Text, StrokesOfAGlyphJoinAndDotsStandApart) {
    struct Case {
        const char* text;
        int font;
        int size;
        int pieces;
    };
    // clang-format off
    const Case cases[] = {
        {"H",         TRIPLEX_FONT, 1, 1},
        {"PELLIGRAN", TRIPLEX_FONT, 5, 9},
        {"K",         SMALL_FONT,   4, 1},
        {"i",         SMALL_FONT,   4, 2},  // the dot above the stem
        {"e",         SMALL_FONT,   4, 1},
        {":",         SMALL_FONT,   4, 2},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        drawn(100, 100, c.text, c.font, c.size);
        EXPECT_EQ(pieces(), c.pieces);
    }
}

TEST_F(Text, TextDrawnTwiceUnderXorRestoresTheScreen) {
    auto& s = bgi::screen();
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint8_t>((i * 5 + i / 640) & 15);
    const bgi::Frame before = s;
    const int fonts[] = {DEFAULT_FONT, TRIPLEX_FONT, SMALL_FONT};
    for (const int font : fonts) {
        draw_text(100, 100, "Marbles : 32", font, 3, LIGHTGREEN, XOR_PUT);
        EXPECT_NE(s, before);
        draw_text(100, 100, "Marbles : 32", font, 3, LIGHTGREEN, XOR_PUT);
        EXPECT_EQ(s, before) << "font " << font;
    }
}

TEST_F(Text, BitmapFontSizeZeroDrawsAsSizeOneAndUnknownFontsAsTheBitmapFont) {
    drawn(149, 49, "Keys", DEFAULT_FONT, 1);
    const bgi::Frame size_one = bgi::screen();
    drawn(149, 49, "Keys", DEFAULT_FONT, 0);
    EXPECT_EQ(bgi::screen(), size_one);
    drawn(149, 49, "Keys", 7, 1);
    EXPECT_EQ(bgi::screen(), size_one);
}

TEST_F(Text, BitmapFontScalesEachPixelAndAdvancesEightPixelsPerSize) {
    const auto& glyph = bgi::kBitmapFont8x8['x'];
    draw_text(10, 20, "xx", DEFAULT_FONT, 3, BLUE, COPY_PUT);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const int want = glyph[r] & (0x80 >> c) ? BLUE : BLACK;
            for (const int cell_x : {10, 34})
                EXPECT_EQ(at(cell_x + 3 * c + 2, 20 + 3 * r + 1), want) << "row " << r << " column " << c;
        }
}

TEST_F(Text, BitmapTablesAreIndexedByLatin1) {
    using bgi::kBitmapFont8x16;
    using bgi::kBitmapFont8x8;
    const std::array<std::uint8_t, 8> blank8{};
    const std::array<std::uint8_t, 16> blank16{};
    EXPECT_NE(kBitmapFont8x8['H'], blank8);
    EXPECT_EQ(kBitmapFont8x8[' '], blank8);
    EXPECT_EQ(kBitmapFont8x8[0x01], blank8);  // control codes have no glyph
    EXPECT_EQ(kBitmapFont8x8[0x85], blank8);
    EXPECT_NE(kBitmapFont8x16[0xE9], blank16);
    // e acute is the e with an accent above it: its lower rows are the e's.
    EXPECT_NE(kBitmapFont8x8[0xE9], kBitmapFont8x8['e']);
    EXPECT_TRUE(std::equal(kBitmapFont8x8[0xE9].begin() + 3, kBitmapFont8x8[0xE9].end(),
                           kBitmapFont8x8['e'].begin() + 3));
    EXPECT_TRUE(std::equal(kBitmapFont8x16[0xE9].begin() + 5, kBitmapFont8x16[0xE9].end(),
                           kBitmapFont8x16['e'].begin() + 5));
}

TEST_F(Text, ConsoleCharacterDrawsOnlyItsForegroundInItsCell) {
    bgi::screen().fill(CYAN);
    draw_console_char(152, 16, 'F', WHITE);
    const auto& glyph = bgi::kBitmapFont8x16['F'];
    int lit = 0;
    for (int y = 0; y < bgi::kScreenHeight; ++y)
        for (int x = 0; x < bgi::kScreenWidth; ++x) {
            const bool in_cell = x >= 152 && x < 160 && y >= 16 && y < 32;
            const bool set = in_cell && (glyph[y - 16] & (0x80 >> (x - 152)));
            ASSERT_EQ(at(x, y), set ? WHITE : CYAN) << x << "," << y;
            lit += set;
        }
    EXPECT_GT(lit, 10);
}

}  // namespace
