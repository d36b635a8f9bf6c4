// The PNG pictures of the screen: what is written reads back the same.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "bgi/frame.h"
#include "bgi/palette.h"
#include "formats/png.h"

namespace {

const formats::PictureFormat kScreen{bgi::kScreenWidth, bgi::kScreenHeight, bgi::kPalette.data()};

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

// A disk that is full: the write fails with the system's reason, and
// libpng says nothing of its own on standard error.
TEST(Png, AFailedWriteGivesItsReasonAndLibpngSaysNothing) {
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
