// PNG pictures of a screen of palette indices, over zlib: the chunks and
// the row filters are written here (all five read back), deflate is zlib's.
#include "formats/png.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "formats/files.h"

namespace formats {

namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr unsigned char kColourRgb = 2;
constexpr unsigned char kColourRgba = 6;
// A PNG row's filter: how each byte is told from the bytes left of it (a),
// above it (b) and above left (c).
enum Filter : unsigned char { kNone, kSub, kUp, kAverage, kPaeth, kFilters };

void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
}

std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::uint32_t crc_of(std::string_view bytes) {
    const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
    return static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), data, static_cast<uInt>(bytes.size())));
}

void put_chunk(std::string& out, std::string_view type, std::string_view data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typed_at = out.size();
    out.append(type).append(data);
    put_u32(out, crc_of(std::string_view(out).substr(typed_at)));
}

unsigned char paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<unsigned char>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The predictor of a byte under `filter`, from its neighbours a, b and c.
unsigned char predicted(Filter filter, unsigned char a, unsigned char b, unsigned char c) {
    switch (filter) {
    case kSub:
        return a;
    case kUp:
        return b;
    case kAverage:
        return static_cast<unsigned char>((a + b) / 2);
    case kPaeth:
        return paeth(a, b, c);
    default:
        return 0;
    }
}

// The neighbours of byte `i` of `row`, `above` being the row before (zeros for the first).
struct Neighbours {
    unsigned char a, b, c;
};
Neighbours neighbours(const unsigned char* row, const unsigned char* above, std::size_t i, std::size_t pixel) {
    constexpr unsigned char kOutside = 0;
    return {i >= pixel ? row[i - pixel] : kOutside, above[i], i >= pixel ? above[i - pixel] : kOutside};
}

// Appends `row` filtered, its filter byte first: None or Up, whichever
// leaves the smaller bytes taken as signed, as libpng chooses among its
// filters. A screen's rows are mostly flat or the row above again, where
// these two do best; the other three save little on such pictures and cost
// five times the work, which a sanitized build of the replay pays for every
// snapshot.
void put_filtered_row(std::string& out, const std::vector<unsigned char>& row, const std::vector<unsigned char>& above) {
    long long none = 0, up = 0;
    for (std::size_t i = 0; i < row.size(); ++i) {
        none += std::abs(static_cast<signed char>(row[i]));
        up += std::abs(static_cast<signed char>(row[i] - above[i]));
    }
    if (up >= none) {
        out += static_cast<char>(kNone);
        out.append(reinterpret_cast<const char*>(row.data()), row.size());
        return;
    }
    out += static_cast<char>(kUp);
    for (std::size_t i = 0; i < row.size(); ++i) out += static_cast<char>(row[i] - above[i]);
}

std::size_t pixel_count(const PictureFormat& format) {
    return static_cast<std::size_t>(format.width) * static_cast<std::size_t>(format.height);
}

std::string deflated(const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {  // level 6, as libpng writes
        return {};
    }
    out.resize(size);
    return out;
}

// The samples of a PNG's rows, unfiltered: `channels` bytes a pixel. Empty
// when its stream is broken or of another length.
std::vector<unsigned char> unfiltered(std::string_view stream, std::size_t width, std::size_t height,
                                      std::size_t channels) {
    const std::size_t stride = width * channels;
    std::string raw(height * (stride + 1), '\0');
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(stream.data()),
                   static_cast<uLong>(stream.size())) != Z_OK ||
        size != raw.size()) {
        return {};
    }
    std::vector<unsigned char> samples(height * stride);
    const std::vector<unsigned char> zeros(stride);
    for (std::size_t y = 0; y < height; ++y) {
        const auto filter = static_cast<unsigned char>(raw[y * (stride + 1)]);
        if (filter >= kFilters) return {};
        unsigned char* row = samples.data() + y * stride;
        const unsigned char* above = y == 0 ? zeros.data() : row - stride;
        for (std::size_t i = 0; i < stride; ++i) {
            const auto [a, b, c] = neighbours(row, above, i, channels);
            row[i] = static_cast<unsigned char>(raw[y * (stride + 1) + 1 + i] + predicted(static_cast<Filter>(filter), a, b, c));
        }
    }
    return samples;
}

}  // namespace

std::string png_bytes(const std::uint8_t* pixels, const PictureFormat& format) {
    const bool alpha = format.transparent >= 0;
    const std::size_t pixel = alpha ? 4 : 3;
    const auto width = static_cast<std::size_t>(format.width);
    std::string raw;
    raw.reserve(pixel_count(format) * pixel + static_cast<std::size_t>(format.height));
    std::vector<unsigned char> row(width * pixel), above(width * pixel);
    for (int y = 0; y < format.height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const int index = *pixels++ & 15;
            const std::uint32_t rgb = format.palette[index];
            unsigned char* at = &row[x * pixel];
            at[0] = static_cast<unsigned char>(rgb >> 16);
            at[1] = static_cast<unsigned char>(rgb >> 8);
            at[2] = static_cast<unsigned char>(rgb);
            if (alpha) at[3] = index == format.transparent ? 0 : 255;
        }
        put_filtered_row(raw, row, above);
        row.swap(above);
    }
    const std::string stream = deflated(raw);
    if (stream.empty()) return {};

    std::string header;
    put_u32(header, static_cast<std::uint32_t>(format.width));
    put_u32(header, static_cast<std::uint32_t>(format.height));
    // 8 bits a sample, no interlacing; compression and filter method 0, the only ones.
    header += std::string{8, static_cast<char>(alpha ? kColourRgba : kColourRgb), 0, 0, 0};
    std::string png(kSignature);
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", stream);
    put_chunk(png, "IEND", {});
    return png;
}

bool write_png(const char* path, const std::uint8_t* pixels, const PictureFormat& format) {
    std::FILE* file = open_file(path, "wb");
    if (!file) return false;
    const bool written = write_png(file, pixels, format);
    const int error = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written) errno = error;
    return written && closed;
}

bool write_png(std::FILE* out, const std::uint8_t* pixels, const PictureFormat& format) {
    const std::string png = png_bytes(pixels, format);
    if (png.empty()) {
        errno = ENOMEM;
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    if (written && std::fflush(out) == 0 && !std::ferror(out)) return true;
    if (errno == 0) errno = EIO;
    return false;
}

bool read_png(const char* path, std::uint8_t* pixels, const PictureFormat& format) {
    // A 640 x 480 picture deflates to far less; anything larger is no picture of ours.
    constexpr std::size_t kMostBytes = 16u << 20;
    std::string bytes;
    if (read_regular_file(path, kMostBytes, bytes) != 0 || bytes.compare(0, kSignature.size(), kSignature) != 0) {
        return false;
    }
    std::string_view header;
    std::string stream;
    for (std::size_t at = kSignature.size(); at + 12 <= bytes.size();) {
        const std::size_t length = u32_at(bytes, at);
        if (length > bytes.size() - at - 12) return false;
        const std::string_view typed = std::string_view(bytes).substr(at + 4, 4 + length);
        if (crc_of(typed) != u32_at(bytes, at + 8 + length)) return false;
        const std::string_view type = typed.substr(0, 4), data = typed.substr(4);
        if (type == "IHDR") header = data;
        if (type == "IDAT") stream.append(data);
        if (type == "IEND") break;
        at += 12 + length;
    }
    if (header.size() != 13 || u32_at(header, 0) != static_cast<std::uint32_t>(format.width) ||
        u32_at(header, 4) != static_cast<std::uint32_t>(format.height) || header[8] != 8 || header.substr(10) != std::string_view("\0\0\0", 3)) {
        return false;
    }
    const auto colour = static_cast<unsigned char>(header[9]);
    if (colour != kColourRgb && colour != kColourRgba) return false;
    const std::size_t channels = colour == kColourRgba ? 4 : 3;
    const std::vector<unsigned char> samples = unfiltered(stream, static_cast<std::size_t>(format.width),
                                                          static_cast<std::size_t>(format.height), channels);
    if (samples.empty()) return false;
    for (std::size_t i = 0; i < pixel_count(format); ++i) {
        const unsigned char* at = &samples[i * channels];
        const std::uint32_t rgb = static_cast<std::uint32_t>(at[0]) << 16 | static_cast<std::uint32_t>(at[1]) << 8 | at[2];
        std::uint8_t index = 0;
        while (index < 16 && format.palette[index] != rgb) ++index;
        if (index == 16) return false;
        pixels[i] = index;
    }
    return true;
}

}  // namespace formats
