// PNG pictures of a screen of palette indices, for tests, bug reports,
// screenshots and the icons: written as 8-bit RGB in the palette's colours
// (RGBA where one index is transparent), read back into indices.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace formats {

// Pictures of width x height palette indices, row by row from the top, with
// the colour of each index as 0x00RRGGBB in `palette` (16 entries). Pixels
// of the index `transparent` are written see-through, in an RGBA picture;
// with none (-1) the picture is RGB.
struct PictureFormat {
    int width;
    int height;
    const std::uint32_t* palette;
    int transparent = -1;
};

// The whole PNG file of a picture.
std::string png_bytes(const std::uint8_t* pixels, const PictureFormat& format);

// Writes the picture as a PNG to the file `path` (UTF-8), or to `out`,
// which it flushes; false on failure, with errno saying why.
bool write_png(const char* path, const std::uint8_t* pixels, const PictureFormat& format);
bool write_png(std::FILE* out, const std::uint8_t* pixels, const PictureFormat& format);

// Reads an 8-bit RGB or RGBA PNG of exactly the format's size back into
// indices (alpha ignored); false on failure, for another size or kind of
// PNG, or when a pixel is none of the palette's colours.
bool read_png(const char* path, std::uint8_t* pixels, const PictureFormat& format);

}  // namespace formats
