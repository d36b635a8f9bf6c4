// The PNG pictures of the screen: what is written reads back the same, here
// and in another program's decoder.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bgi/bgi.h"
#include "bgi/frame.h"
#include "bgi/palette.h"
#include "formats/png.h"

namespace {

const formats::PictureFormat kScreen{bgi::kScreenWidth, bgi::kScreenHeight, bgi::kPalette.data()};

// Pictures that take both row filters the writer uses: flat, striped across and down,
// a gradient of indices, noise, and sizes down to one pixel.
struct Picture {
    const char* label;
    int width, height;
    int transparent;
    std::vector<std::uint8_t> pixels;
};

std::vector<Picture> pictures() {
    std::vector<Picture> made;
    const auto add = [&](const char* label, int w, int h, int transparent, auto index_at) {
        Picture p{label, w, h, transparent, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(index_at(x, y));
        made.push_back(std::move(p));
    };
    std::mt19937 noise(29);
    add("one pixel", 1, 1, -1, [](int, int) { return bgi::WHITE; });
    add("a flat screen", 640, 480, -1, [](int, int) { return bgi::CYAN; });
    add("stripes across", 640, 480, -1, [](int, int y) { return y / 3 % 16; });
    add("stripes down", 33, 7, -1, [](int x, int) { return x % 16; });
    add("a diagonal", 640, 480, -1, [](int x, int y) { return (x / 3 + y) % 16; });
    add("noise", 97, 61, -1, [&](int, int) { return static_cast<int>(noise() % 16); });
    add("an icon with black see-through", 48, 48, bgi::BLACK, [](int x, int y) {
        return (x - 24) * (x - 24) + (y - 24) * (y - 24) < 400 ? bgi::LIGHTRED : bgi::BLACK;
    });
    return made;
}

// The RGBA bytes another program's decoder (ImageMagick's, over libpng)
// makes of a PNG file; empty when it cannot.
std::string decoded_elsewhere(const std::string& path) {
    const std::string command = "convert '" + path + "' -depth 8 rgba:- 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string bytes;
    char block[65536];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) bytes.append(block, n);
    return pclose(pipe) == 0 ? bytes : std::string();
}

std::string expected_rgba(const Picture& p) {
    std::string bytes;
    for (const std::uint8_t index : p.pixels) {
        const std::uint32_t rgb = bgi::kPalette[index];
        bytes += static_cast<char>(rgb >> 16);
        bytes += static_cast<char>(rgb >> 8);
        bytes += static_cast<char>(rgb);
        bytes += static_cast<char>(index == p.transparent ? 0 : 255);
    }
    return bytes;
}

}  // namespace

TEST(Png, AFrameWrittenAndReadBackIsTheSame) {
    bgi::Frame frame{};
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>((i / 3 + i / 640) % 16);
    const std::string path = ::testing::TempDir() + "frame.png";
    ASSERT_TRUE(formats::write_png(path.c_str(), frame.data(), kScreen));
    bgi::Frame back{};
    ASSERT_TRUE(formats::read_png(path.c_str(), back.data(), kScreen));
    EXPECT_EQ(back, frame);
    std::remove(path.c_str());
    EXPECT_FALSE(formats::read_png(path.c_str(), back.data(), kScreen));
}

TEST(Png, EveryPictureReadsBackAsWrittenHereAndInAnotherDecoder) {
    if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
    for (const Picture& p : pictures()) {
        SCOPED_TRACE(p.label);
        const formats::PictureFormat format{p.width, p.height, bgi::kPalette.data(), p.transparent};
        const std::string path = ::testing::TempDir() + "picture.png";
        ASSERT_TRUE(formats::write_png(path.c_str(), p.pixels.data(), format));
        EXPECT_EQ(decoded_elsewhere(path), expected_rgba(p));
        std::vector<std::uint8_t> back(p.pixels.size());
        ASSERT_TRUE(formats::read_png(path.c_str(), back.data(), format));
        EXPECT_EQ(back, p.pixels);
        std::remove(path.c_str());
    }
}

// A byte changed anywhere in a chunk fails its check: the reader takes no
// broken picture for a screen.
TEST(Png, ABrokenFileIsNoPicture) {
    const bgi::Frame frame{};
    const std::string png = formats::png_bytes(frame.data(), kScreen);
    const std::string path = ::testing::TempDir() + "broken.png";
    for (const std::size_t at : {std::size_t{0}, std::size_t{20}, png.size() / 2, png.size() - 20}) {
        SCOPED_TRACE(at);
        std::string broken = png;
        broken[at] = static_cast<char>(broken[at] ^ 0x10);
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(broken.data(), 1, broken.size(), out);
        std::fclose(out);
        bgi::Frame back{};
        EXPECT_FALSE(formats::read_png(path.c_str(), back.data(), kScreen));
    }
    std::remove(path.c_str());
}

// A disk that is full: the write fails with the system's reason, and
// nothing is said on standard error.
TEST(Png, AFailedWriteGivesItsReasonAndSaysNothing) {
    const bgi::Frame frame{};
    testing::internal::CaptureStderr();
    errno = 0;
    EXPECT_FALSE(formats::write_png("/dev/full", frame.data(), kScreen));
    EXPECT_EQ(errno, ENOSPC);
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(formats::write_png(full, frame.data(), kScreen));
    EXPECT_EQ(errno, ENOSPC);
    std::fclose(full);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
