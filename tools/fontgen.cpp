// Build-time generator of the compiled-in fonts: reads two stroked fonts in
// the Hershey .jhf format (Hershey's triplex and the game's own small font)
// and two PSF console fonts (plain or gzip'd) and writes the C++ tables that
// src/bgi/font_tables.h declares.
//
//   fontgen <out.cpp> <triplex.jhf> <small.jhf> <8x8.psf[.gz]> <8x16.psf[.gz]>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bgi/font_tables.h"

namespace {

using bgi::kFirstStrokeGlyph;
using bgi::kStrokeGlyphCount;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> read_file(const std::string& path) {
    // gzread passes uncompressed files through unchanged.
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) throw Failure("cannot open");
    std::vector<std::uint8_t> data;
    std::array<std::uint8_t, 65536> chunk;
    int n;
    while ((n = gzread(in, chunk.data(), chunk.size())) > 0) data.insert(data.end(), chunk.begin(), chunk.begin() + n);
    // A truncated gzip stream ends without a negative count, but leaves an error.
    int error = Z_OK;
    gzerror(in, &error);
    gzclose(in);
    if (n < 0 || error != Z_OK) throw Failure("cannot read: damaged or cut short");
    if (data.empty()) throw Failure("empty file");
    return data;
}

// ---- Hershey .jhf ----------------------------------------------------------

struct Glyph {
    int left = 0, right = 0;
    std::vector<bgi::StrokePoint> points;
};

// Each record is a 5-digit glyph number, a 3-digit vertex count and that many
// coordinate pairs, each coordinate a character offset from 'R'; the first
// pair holds the left and right bounds and " R" lifts the pen. Long records
// may be wrapped over several lines.
std::vector<Glyph> parse_jhf(const std::vector<std::uint8_t>& data) {
    std::vector<Glyph> glyphs;
    std::size_t pos = 0;
    auto at_end = [&] {
        while (pos < data.size() && (data[pos] == '\n' || data[pos] == '\r')) ++pos;
        return pos >= data.size();
    };
    auto next_char = [&] {
        if (at_end()) throw Failure("record " + std::to_string(glyphs.size() + 1) + " is cut short");
        return static_cast<char>(data[pos++]);
    };
    auto number = [&](int digits) {
        std::string field;
        for (int i = 0; i < digits; ++i) field += next_char();
        const auto first = field.find_first_not_of(' ');
        if (first == std::string::npos || field.find_first_not_of("0123456789", first) != std::string::npos)
            throw Failure("record " + std::to_string(glyphs.size() + 1) + ": bad number \"" + field + "\"");
        return std::stoi(field);
    };
    auto coordinate = [&] {
        const char c = next_char();
        if (c < ' ' || c > '~') throw Failure("record " + std::to_string(glyphs.size() + 1) + ": bad coordinate");
        return c - 'R';
    };
    while (!at_end()) {
        number(5);
        const int vertices = number(3);
        if (vertices < 1) throw Failure("record " + std::to_string(glyphs.size() + 1) + " has no bounds");
        Glyph g;
        g.left = coordinate();
        g.right = coordinate();
        if (g.right < g.left) throw Failure("record " + std::to_string(glyphs.size() + 1) + ": bounds reversed");
        bool pen_down = false;
        for (int i = 1; i < vertices; ++i) {
            const int px = coordinate();
            const int py = coordinate();
            if (px == ' ' - 'R' && py == 0) {
                pen_down = false;
                continue;
            }
            g.points.push_back({static_cast<std::int8_t>(px), static_cast<std::int8_t>(py), pen_down});
            pen_down = true;
        }
        glyphs.push_back(std::move(g));
    }
    if (glyphs.size() < static_cast<std::size_t>(kStrokeGlyphCount))
        throw Failure("has " + std::to_string(glyphs.size()) + " glyphs, expected at least " +
                      std::to_string(kStrokeGlyphCount) + " (ASCII 0x20..0x7E)");
    glyphs.resize(kStrokeGlyphCount);
    if (glyphs['H' - kFirstStrokeGlyph].points.empty()) throw Failure("has no strokes for 'H'");
    return glyphs;
}

// A font file's bounds are data from elsewhere and can be wrong (Debian's
// triplex J has a left bound equal to its right: no advance at all); the
// strokes are what the glyph is. Where a glyph's bounds do not hold its ink,
// or give it no width, they are taken from its ink with the side bearing
// usual among the glyphs of its kind (capitals, small letters, digits,
// the rest) in the same font.
int kind_of(std::size_t glyph) {
    const int c = kFirstStrokeGlyph + static_cast<int>(glyph);
    return c >= 'A' && c <= 'Z' ? 0 : c >= 'a' && c <= 'z' ? 1 : c >= '0' && c <= '9' ? 2 : 3;
}

struct InkColumns {
    int left = 0, right = 0;
};

std::optional<InkColumns> ink_columns(const Glyph& g) {
    if (g.points.empty()) return std::nullopt;
    InkColumns ink{g.points.front().x, g.points.front().x};
    for (const auto& p : g.points) {
        ink.left = std::min(ink.left, int{p.x});
        ink.right = std::max(ink.right, int{p.x});
    }
    return ink;
}

bool holds_its_ink(const Glyph& g, const InkColumns& ink) {
    return g.left < g.right && g.left <= ink.left && ink.right <= g.right;
}

void mend_bounds(std::vector<Glyph>& glyphs, const std::string& font) {
    std::array<std::vector<int>, 4> bearings;
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (const auto ink = ink_columns(glyphs[i]); ink && holds_its_ink(glyphs[i], *ink)) {
            bearings[kind_of(i)].push_back(ink->left - glyphs[i].left);
            bearings[kind_of(i)].push_back(glyphs[i].right - ink->right);
        }
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        Glyph& g = glyphs[i];
        const auto ink = ink_columns(g);
        if (!ink || holds_its_ink(g, *ink)) continue;
        auto& usual = bearings[kind_of(i)];
        if (usual.empty()) throw Failure("glyph '" + std::string(1, static_cast<char>(kFirstStrokeGlyph + i)) +
                                         "' has bounds that do not hold its ink, and no glyph of its kind to mend them by");
        std::nth_element(usual.begin(), usual.begin() + usual.size() / 2, usual.end());
        const int bearing = usual[usual.size() / 2];
        std::printf("fontgen: %s: '%c' has bounds %d..%d for ink %d..%d; taking %d..%d\n", font.c_str(),
                    static_cast<char>(kFirstStrokeGlyph + i), g.left, g.right, ink->left, ink->right,
                    ink->left - bearing, ink->right + bearing);
        g.left = ink->left - bearing;
        g.right = ink->right + bearing;
    }
}

std::vector<Glyph> read_stroke_font(const std::string& path) {
    auto glyphs = parse_jhf(read_file(path));
    mend_bounds(glyphs, path);
    return glyphs;
}

// ---- PSF console fonts -----------------------------------------------------

struct BitmapFont {
    int height = 0;
    std::vector<std::vector<std::uint8_t>> glyphs;    // one byte per row
    std::map<std::uint32_t, std::size_t> by_unicode;  // first glyph per code point
};

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// PSF1: 4-byte header; the Unicode table lists, per glyph, 16-bit code points
// up to 0xFFFF, with combining sequences after a 0xFFFE.
BitmapFont parse_psf1(const std::vector<std::uint8_t>& d) {
    const int mode = d[2];
    BitmapFont font;
    font.height = d[3];
    const std::size_t count = mode & 0x01 ? 512 : 256;
    if (!(mode & 0x06)) throw Failure("PSF1 font has no Unicode table");
    std::size_t pos = 4 + count * font.height;
    if (font.height == 0 || pos > d.size()) throw Failure("PSF1 glyph data is cut short");
    for (std::size_t i = 0; i < count; ++i)
        font.glyphs.emplace_back(d.begin() + 4 + i * font.height, d.begin() + 4 + (i + 1) * font.height);
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        bool in_sequence = false;
        for (;;) {
            if (pos + 2 > d.size()) throw Failure("PSF1 Unicode table is cut short");
            const std::uint32_t u = d[pos] | d[pos + 1] << 8;
            pos += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) in_sequence = true;
            else if (!in_sequence) font.by_unicode.emplace(u, glyph);
        }
    }
    return font;
}

// PSF2: 32-byte header; the Unicode table lists, per glyph, UTF-8 characters
// up to a 0xFF byte, with combining sequences after a 0xFE.
BitmapFont parse_psf2(const std::vector<std::uint8_t>& d) {
    if (d.size() < 32) throw Failure("PSF2 header is cut short");
    const std::uint32_t header_size = le32(d, 8), flags = le32(d, 12), count = le32(d, 16);
    const std::uint32_t glyph_size = le32(d, 20), height = le32(d, 24), width = le32(d, 28);
    if (width != 8) throw Failure("PSF2 glyphs are " + std::to_string(width) + " pixels wide, expected 8");
    if (glyph_size != height || height == 0 || height > 64 || count == 0 || count > 65536)
        throw Failure("PSF2 header is inconsistent");
    if (!(flags & 1)) throw Failure("PSF2 font has no Unicode table");
    std::size_t pos = header_size + std::size_t{count} * glyph_size;
    if (header_size < 32 || pos > d.size()) throw Failure("PSF2 glyph data is cut short");
    BitmapFont font;
    font.height = static_cast<int>(height);
    for (std::size_t i = 0; i < count; ++i)
        font.glyphs.emplace_back(d.begin() + header_size + i * glyph_size,
                                 d.begin() + header_size + (i + 1) * glyph_size);
    for (std::size_t glyph = 0; glyph < count; ++glyph) {
        bool in_sequence = false;
        for (;;) {
            if (pos >= d.size()) throw Failure("PSF2 Unicode table is cut short");
            const std::uint8_t b = d[pos++];
            if (b == 0xFF) break;
            if (b == 0xFE) {
                in_sequence = true;
                continue;
            }
            const int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
            if (extra < 0 || pos + extra > d.size()) throw Failure("PSF2 Unicode table has bad UTF-8");
            std::uint32_t u = extra == 0 ? b : b & (0x3F >> extra);
            for (int i = 0; i < extra; ++i) {
                if ((d[pos] & 0xC0) != 0x80) throw Failure("PSF2 Unicode table has bad UTF-8");
                u = u << 6 | (d[pos++] & 0x3F);
            }
            if (!in_sequence) font.by_unicode.emplace(u, glyph);
        }
    }
    return font;
}

BitmapFont parse_psf(const std::vector<std::uint8_t>& d, int expected_height) {
    BitmapFont font;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) font = parse_psf1(d);
    else if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) font = parse_psf2(d);
    else throw Failure("not a PSF font");
    if (font.height != expected_height)
        throw Failure("glyphs are " + std::to_string(font.height) + " rows high, expected " +
                      std::to_string(expected_height));
    return font;
}

// The font's glyph for each Latin-1 code, ASCII 0x20..0x7E and 0xA0..0xFF;
// the control ranges and codes the font lacks stay blank.
std::vector<std::vector<std::uint8_t>> latin1_glyphs(const BitmapFont& font) {
    std::vector<std::vector<std::uint8_t>> table(256, std::vector<std::uint8_t>(font.height, 0));
    for (std::uint32_t code = 0x20; code <= 0xFF; ++code) {
        if (code >= 0x7F && code < 0xA0) continue;
        if (const auto it = font.by_unicode.find(code); it != font.by_unicode.end()) table[code] = font.glyphs[it->second];
    }
    if (table['H'] == std::vector<std::uint8_t>(font.height, 0)) throw Failure("has no glyph for 'H'");
    return table;
}

// ---- output ----------------------------------------------------------------

void write_strokes(std::ostream& out, const char* name, const char* source, const std::vector<Glyph>& glyphs) {
    out << "// " << source << "\n";
    out << "const StrokePoint " << name << "Points[] = {\n";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        out << "    // '" << static_cast<char>(kFirstStrokeGlyph + i) << "'\n";
        for (const auto& p : glyphs[i].points)
            out << "    {" << int{p.x} << ", " << int{p.y} << ", " << (p.pen_down ? "true" : "false") << "},\n";
    }
    out << "};\n\n";
    out << "const StrokeFont " << name << " = {{{\n";
    std::size_t first = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const auto& g = glyphs[i];
        out << "    {" << g.left << ", " << g.right << ", " << first << ", " << g.points.size() << "},  // '"
            << static_cast<char>(kFirstStrokeGlyph + i) << "'\n";
        first += g.points.size();
    }
    if (first > 0xFFFF) throw Failure("too many points for a 16-bit index");
    out << "}}, " << name << "Points};\n\n";
}

void write_bitmaps(std::ostream& out, const char* name, const char* source,
                   const std::vector<std::vector<std::uint8_t>>& table) {
    const std::size_t rows = table.front().size();
    out << "// " << source << "\n";
    out << "const std::array<std::array<std::uint8_t, " << rows << ">, 256> " << name << " = {{\n";
    for (std::size_t code = 0; code < table.size(); ++code) {
        char hex[24];
        out << "    {{";
        for (std::size_t r = 0; r < rows; ++r) {
            std::snprintf(hex, sizeof hex, "0x%02X", table[code][r]);
            out << (r ? ", " : "") << hex;
        }
        std::snprintf(hex, sizeof hex, "0x%02zX", code);
        out << "}},  // " << hex << "\n";
    }
    out << "}};\n\n";
}

void generate(const std::string& out_path, char** inputs) {
    std::string current;
    try {
        current = inputs[0];
        const auto triplex = read_stroke_font(current);
        current = inputs[1];
        const auto small = read_stroke_font(current);
        current = inputs[2];
        const auto vga8 = latin1_glyphs(parse_psf(read_file(current), 8));
        current = inputs[3];
        const auto vga16 = latin1_glyphs(parse_psf(read_file(current), 16));

        current = out_path;
        std::ostringstream out;
        out << "// Generated by fontgen from the font files named below; do not edit.\n"
               "// The Hershey Fonts were originally created by Dr. A. V. Hershey while\n"
               "// working at the U. S. National Bureau of Standards; see NOTICE.\n"
               "#include \"bgi/font_tables.h\"\n\n"
               "namespace bgi {\n\n"
               "// clang-format off\n";
        write_strokes(out, "kTriplexStrokes", inputs[0], triplex);
        write_strokes(out, "kSmallStrokes", inputs[1], small);
        write_bitmaps(out, "kBitmapFont8x8", inputs[2], vga8);
        write_bitmaps(out, "kBitmapFont8x16", inputs[3], vga16);
        out << "// clang-format on\n\n}  // namespace bgi\n";

        // Written aside and renamed so that a failed run leaves no stale output.
        const std::string temp = out_path + ".tmp";
        if (const auto folder = std::filesystem::path(out_path).parent_path(); !folder.empty())
            std::filesystem::create_directories(folder);
        {
            std::ofstream file(temp, std::ios::binary | std::ios::trunc);
            if (!(file << out.str()) || !file.flush()) throw Failure("cannot write " + temp);
        }
        std::filesystem::rename(temp, out_path);
    } catch (const Failure& e) {
        throw Failure(current + ": " + e.what());
    } catch (const std::filesystem::filesystem_error& e) {
        throw Failure(current + ": " + e.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <out.cpp> <triplex.jhf> <small.jhf> <8x8.psf[.gz]> <8x16.psf[.gz]>\n",
                     argv[0]);
        return 2;
    }
    try {
        generate(argv[1], argv + 2);
    } catch (const Failure& e) {
        std::fprintf(stderr, "fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
