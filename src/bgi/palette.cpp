// The EGA/VGA default palette and the frame conversion that every present does.
#include "bgi/palette.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PELLIGRAN_HAVE_SSSE3_PATH 1
#endif

namespace bgi {

// clang-format off
const std::array<std::uint32_t, 16> kPalette = {
    0x000000,  //  0 black
    0x0000AA,  //  1 blue
    0x00AA00,  //  2 green
    0x00AAAA,  //  3 cyan
    0xAA0000,  //  4 red
    0xAA00AA,  //  5 magenta
    0xAA5500,  //  6 brown
    0xAAAAAA,  //  7 light grey
    0x555555,  //  8 dark grey
    0x5555FF,  //  9 light blue
    0x55FF55,  // 10 light green
    0x55FFFF,  // 11 light cyan
    0xFF5555,  // 12 light red
    0xFF55FF,  // 13 light magenta
    0xFFFF55,  // 14 yellow
    0xFFFFFF,  // 15 white
};
// clang-format on
static_assert(kPalette.size() == 16, "one entry per colour index");

namespace {

void convert_pixels(const std::uint8_t* in, std::uint32_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) out[i] = kPalette[in[i] & 15];
}

#ifdef PELLIGRAN_HAVE_SSSE3_PATH
// Sixteen pixels at a time: one byte shuffle per colour channel looks up the
// 16-entry palette, and unpacking interleaves the channels into XRGB words.
__attribute__((target("ssse3"))) void convert_pixels_ssse3(const std::uint8_t* in, std::uint32_t* out,
                                                           std::size_t count) {
    alignas(16) std::uint8_t blue[16], green[16], red[16];
    for (int c = 0; c < 16; ++c) {
        blue[c] = static_cast<std::uint8_t>(kPalette[c]);
        green[c] = static_cast<std::uint8_t>(kPalette[c] >> 8);
        red[c] = static_cast<std::uint8_t>(kPalette[c] >> 16);
    }
    const __m128i blues = _mm_load_si128(reinterpret_cast<const __m128i*>(blue));
    const __m128i greens = _mm_load_si128(reinterpret_cast<const __m128i*>(green));
    const __m128i reds = _mm_load_si128(reinterpret_cast<const __m128i*>(red));
    const __m128i low_nibble = _mm_set1_epi8(15), zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i index =
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), low_nibble);
        const __m128i b = _mm_shuffle_epi8(blues, index);
        const __m128i g = _mm_shuffle_epi8(greens, index);
        const __m128i r = _mm_shuffle_epi8(reds, index);
        const __m128i bg_low = _mm_unpacklo_epi8(b, g), bg_high = _mm_unpackhi_epi8(b, g);
        const __m128i r0_low = _mm_unpacklo_epi8(r, zero), r0_high = _mm_unpackhi_epi8(r, zero);
        auto* o = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(o, _mm_unpacklo_epi16(bg_low, r0_low));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bg_low, r0_low));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bg_high, r0_high));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bg_high, r0_high));
    }
    convert_pixels(in + i, out + i, count - i);
}
#endif

}  // namespace

void convert_rows(const Frame& frame, int first_row, int rows, std::uint32_t* out) {
    const std::size_t first = static_cast<std::size_t>(first_row) * kScreenWidth;
    const std::size_t count = static_cast<std::size_t>(rows) * kScreenWidth;
#ifdef PELLIGRAN_HAVE_SSSE3_PATH
    static const bool has_ssse3 = __builtin_cpu_supports("ssse3");
    if (has_ssse3) {
        convert_pixels_ssse3(frame.data() + first, out + first, count);
        return;
    }
#endif
    convert_pixels(frame.data() + first, out + first, count);
}

void convert_frame(const Frame& frame, std::uint32_t* out) { convert_rows(frame, 0, kScreenHeight, out); }

}  // namespace bgi
