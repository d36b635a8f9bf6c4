// The EGA/VGA default palette and the conversion of a frame to 32-bit pixels.
#pragma once

#include <array>
#include <cstdint>

#include "bgi/frame.h"

namespace bgi {

// 0x00RRGGBB for each of the 16 colour indices.
extern const std::array<std::uint32_t, 16> kPalette;

// Writes kScreenWidth * kScreenHeight pixels in 0x00RRGGBB form (XRGB8888).
void convert_frame(const Frame& frame, std::uint32_t* out);

// The same for rows first_row .. first_row + rows - 1 only, written at their
// own places in `out`, a whole frame's buffer.
void convert_rows(const Frame& frame, int first_row, int rows, std::uint32_t* out);

}  // namespace bgi
