// The pacing that the window and the page share: when a held-back frame
// goes out, and which rows a show sends.
#include <gtest/gtest.h>

#include "bgi/frame.h"
#include "devices/frame_pacing.h"

namespace {

using bgi::ChangedArea;
using devices::FramePacing;
using bgi::Frame;

// A frame with the pixel (x, y) drawn, as the graphics operations mark it.
void draw(Frame& frame, int x, int y, std::uint8_t colour) {
    frame[static_cast<std::size_t>(y) * bgi::kScreenWidth + x] = colour;
    bgi::mark_pixel_changed(x, y);
}

class Pacing : public ::testing::Test {
protected:
    void SetUp() override { bgi::take_changed_area(); }
    Frame frame_{};
    FramePacing pacing_;
};

TEST_F(Pacing, NothingDrawnHoldsNothing) {
    pacing_.offer(frame_);
    EXPECT_FALSE(pacing_.holding());
    EXPECT_EQ(pacing_.due_ms(1000), FramePacing::kNever);
}

TEST_F(Pacing, AFrameWaitsForTheGapUnlessThatWouldEndADelayLate) {
    draw(frame_, 1, 1, 4);
    pacing_.offer(frame_);
    pacing_.begin_show(100);
    pacing_.end_show(103);  // a show costs 3 ms
    draw(frame_, 2, 2, 4);
    pacing_.offer(frame_);
    ASSERT_TRUE(pacing_.holding());
    EXPECT_EQ(pacing_.due_ms(120), 108) << "8 ms after the last show";
    EXPECT_EQ(pacing_.due_ms(111), 108) << "the show still ends by the deadline";
    EXPECT_EQ(pacing_.due_ms(110), 150) << "held until 50 ms after the last show";
}

TEST_F(Pacing, AShowSendsOnlyTheRowsThatDifferFromWhatIsShown) {
    draw(frame_, 10, 20, 3);
    draw(frame_, 30, 40, 0);  // black on black
    draw(frame_, 50, 60, 5);
    draw(frame_, 70, 80, 0);
    pacing_.offer(frame_);
    const ChangedArea rows = pacing_.begin_show(0);
    EXPECT_EQ(rows.top, 20);
    EXPECT_EQ(rows.bottom, 60);
    EXPECT_EQ(rows.left, 10);
    EXPECT_EQ(rows.right, 70);
    EXPECT_EQ(pacing_.shown(), frame_);
    EXPECT_FALSE(pacing_.holding());

    draw(frame_, 30, 40, 0);
    pacing_.offer(frame_);
    EXPECT_TRUE(pacing_.begin_show(10).empty()) << "drawn again as shown";
}

}  // namespace
