// The compiled-in fonts: two stroked fonts (Hershey's triplex and the game's
// own small font) and two VGA bitmap fonts, turned into tables at build time
// by tools/fontgen.cpp.
#pragma once

#include <array>
#include <cstdint>

namespace bgi {

// Stroked glyphs cover the printable ASCII bytes 0x20..0x7E.
constexpr int kFirstStrokeGlyph = 0x20;
constexpr int kStrokeGlyphCount = 0x7F - kFirstStrokeGlyph;

// A point in the font's units, y down; where each font's cap line and
// baseline lie is told in text.cpp.
struct StrokePoint {
    std::int8_t x;
    std::int8_t y;
    bool pen_down;  // a line runs from the previous point to this one
};

struct StrokeGlyph {
    std::int8_t left;   // left and right bounds in font units: the advance
    std::int8_t right;  // is right - left
    std::uint16_t first_point;
    std::uint16_t point_count;
};

struct StrokeFont {
    std::array<StrokeGlyph, kStrokeGlyphCount> glyphs;
    const StrokePoint* points;
};

extern const StrokeFont kTriplexStrokes;  // Hershey Roman triplex
extern const StrokeFont kSmallStrokes;    // src/bgi/small_font.jhf

// Bitmap glyphs indexed by Latin-1 code, one byte per row from the top, the
// most significant bit leftmost; blank where the font has no glyph.
extern const std::array<std::array<std::uint8_t, 8>, 256> kBitmapFont8x8;
extern const std::array<std::array<std::uint8_t, 16>, 256> kBitmapFont8x16;

}  // namespace bgi
