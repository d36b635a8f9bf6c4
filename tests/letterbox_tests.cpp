// The screen's place in a window of any size, the mouse's pixel under a
// window point, and the window's point the probe reads a pixel at.
#include "devices/letterbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using devices::ScreenPoint;
using devices::WindowArea;
using devices::WindowPoint;

std::string shown(const WindowArea& a) {
    return std::to_string(a.left) + "," + std::to_string(a.top) + " " + std::to_string(a.width) + "x" +
           std::to_string(a.height);
}

TEST(Letterbox, PutsTheLargestFourByThreePictureInTheMiddle) {
    struct Case {
        int width, height;
        WindowArea picture;
        std::optional<int> scale;
    };
    // clang-format off
    const Case kCases[] = {
        {640,  480,  {0,   0,   640,  480},  1},             // the screen's own size
        {1280, 960,  {0,   0,   1280, 960},  2},
        {1920, 1440, {0,   0,   1920, 1440}, 3},
        {1000, 480,  {180, 0,   640,  480},  1},             // bars left and right
        {640,  1000, {0,   260, 640,  480},  1},             // bars above and below
        {1920, 1080, {240, 0,   1440, 1080}, std::nullopt},  // a desktop: 2.25 times
        {800,  600,  {0,   0,   800,  600},  std::nullopt},
        {641,  480,  {0,   0,   641,  480},  1},             // one column more: the height decides
        {643,  483,  {0,   0,   643,  482},  std::nullopt},  // 643 * 3 / 4 rounds down
        {1001, 481,  {180, 0,   641,  481},  std::nullopt},  // 481 * 4 / 3 rounds down, and the bar too
        {100,  1,    {49,  0,   1,    1},    std::nullopt},  // tiny windows
        {2,    200,  {0,   99,  2,    1},    std::nullopt},
        {1,    1,    {0,   0,   1,    0},    0},             // no picture at all
        {0,    0,    {0,   0,   0,    0},    0},
    };
    // clang-format on
    for (const Case& c : kCases) {
        const std::string window = std::to_string(c.width) + "x" + std::to_string(c.height);
        const WindowArea picture = devices::letterbox(c.width, c.height);
        EXPECT_EQ(picture, c.picture) << window << " gives " << shown(picture);
        EXPECT_EQ(devices::whole_scale(picture), c.scale) << window;
    }
}

TEST(Letterbox, TheMouseFindsThePixelUnderItAndTheNearestEdgeOverTheBars) {
    struct Case {
        int width, height;
        WindowPoint at;
        ScreenPoint pixel;
    };
    // clang-format off
    const Case kCases[] = {
        {640,  480,  {0,    0},    {0,   0}},
        {640,  480,  {639,  479},  {639, 479}},
        {1280, 960,  {1,    1},    {0,   0}},    // each pixel 2 x 2
        {1280, 960,  {2,    3},    {1,   1}},
        {1280, 960,  {1279, 959},  {639, 479}},
        {800,  600,  {400,  300},  {320, 240}},  // 1.25 times
        {800,  600,  {799,  599},  {639, 479}},
        {1000, 480,  {180,  10},   {0,   10}},   // the picture's first column
        {1000, 480,  {179,  10},   {0,   10}},   // the bar beside it
        {1000, 480,  {0,    479},  {0,   479}},
        {1000, 480,  {999,  0},    {639, 0}},    // the other bar
        {640,  1000, {10,   100},  {10,  0}},    // the bars above and below
        {640,  1000, {10,   900},  {10,  479}},
        {640,  480,  {-50,  -50},  {0,   0}},    // outside the window
        {640,  480,  {5000, 5000}, {639, 479}},
        {1,    1,    {0,    0},    {0,   0}},    // no picture
    };
    // clang-format on
    for (const Case& c : kCases) {
        const ScreenPoint pixel = devices::screen_point(devices::letterbox(c.width, c.height), c.at);
        EXPECT_TRUE(pixel.x == c.pixel.x && pixel.y == c.pixel.y)
            << c.width << "x" << c.height << " at " << c.at.x << "," << c.at.y << " gives " << pixel.x << ","
            << pixel.y << ", not " << c.pixel.x << "," << c.pixel.y;
    }
}

// The probe reads each pixel in its middle, where the mouse finds that same
// pixel, at whole scales and at any scale of two or more.
TEST(Letterbox, ThePixelsMiddleIsUnderThatPixel) {
    const std::vector<ScreenPoint> kPixels = {{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}, {17, 413}, {601, 3}};
    const std::pair<int, int> kWindows[] = {{640, 480},   {1280, 960}, {1920, 1440}, {1000, 480},
                                            {640, 1000},  {1920, 1080}, {1300, 975}, {2560, 1600}};
    for (const auto& [width, height] : kWindows) {
        const WindowArea picture = devices::letterbox(width, height);
        for (const ScreenPoint p : kPixels) {
            const ScreenPoint back = devices::screen_point(picture, devices::window_point(picture, p));
            EXPECT_TRUE(back.x == p.x && back.y == p.y)
                << width << "x" << height << ": pixel " << p.x << "," << p.y << " read back as " << back.x << ","
                << back.y;
        }
    }
    // At a whole scale: the picture's corner, the pixels before, and half a pixel.
    const WindowArea bars_beside = devices::letterbox(1320, 960);
    EXPECT_EQ(devices::window_point(bars_beside, {10, 20}), (WindowPoint{20 + 2 * 10 + 1, 2 * 20 + 1}));
}

TEST(Letterbox, AnAreaOfTheScreenScalesWithThePicture) {
    const devices::ScreenArea kCell{152, 16, 8, 16};  // the console's character cell at column 20, row 2
    EXPECT_EQ(devices::window_area(devices::letterbox(640, 480), kCell), (WindowArea{152, 16, 8, 16}));
    EXPECT_EQ(devices::window_area(devices::letterbox(1280, 960), kCell), (WindowArea{304, 32, 16, 32}));
    EXPECT_EQ(devices::window_area(devices::letterbox(1000, 480), kCell), (WindowArea{332, 16, 8, 16}));
    EXPECT_EQ(devices::window_area(devices::letterbox(800, 600), kCell), (WindowArea{190, 20, 10, 20}));
}

}  // namespace
