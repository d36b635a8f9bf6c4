// The game's drawing routines at pixel level: marbles and the cursor, the
// board, the panels, the playfield, the counter and the title screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "bgi/bgi.h"
#include "bgi/frame.h"
#include "game/game.h"
#include "game/state.h"
#include "game_fixture.h"
#include "sleep_log.h"
#include "pc/pc.h"
#include "game/screen.h"

using namespace bgi;
using game_test::at;

namespace {

// A colour the routines under test never draw, to see what they leave alone.
constexpr int kUntouched = MAGENTA;

struct Probe {
    int x, y, color;
    const char* what;
};

void expect_pixels(const std::vector<Probe>& probes) {
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.color) << p.what << " at (" << p.x << ", " << p.y << ")";
}

int count_in(int color, int left, int top, int right, int bottom) {
    int n = 0;
    for (int py = top; py <= bottom; py++)
        for (int px = left; px <= right; px++) n += at(px, py) == color;
    return n;
}

class Drawing : public ::testing::Test {
protected:
    void SetUp() override {
        reset_game_state();
        bgi::screen().fill(kUntouched);
        setwritemode(COPY_PUT);
    }
};

// ---- Marbles

TEST_F(Drawing, MarbleIsADiscOfRadiusEightWithAWhiteSpotUpAndRight) {
    const struct {
        int color, spot;
    } cases[] = {{12, WHITE}, {2, WHITE}, {LIGHTGRAY, WHITE}, {WHITE, LIGHTGRAY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        SetUp();
        Marble(320, 220, c.color);
        expect_pixels({
            {320, 220, c.color, "centre"},
            {312, 220, c.color, "left edge"},
            {328, 220, c.color, "right edge"},
            {320, 212, c.color, "top edge"},
            {320, 228, c.color, "bottom edge"},
            {311, 220, kUntouched, "left of the disc"},
            {329, 220, kUntouched, "right of the disc"},
            {320, 211, kUntouched, "above the disc"},
            {320, 229, kUntouched, "below the disc"},
            {323, 218, c.spot, "spot centre"},
            {323, 216, c.spot, "spot top"},
            {323, 220, c.spot, "spot bottom"},
            {323, 215, c.color, "above the spot"},
            {323, 221, c.color, "below the spot"},
        });
        // The spot's colour appears nowhere else on the disc.
        EXPECT_EQ(count_in(c.spot, 312, 212, 328, 228), count_in(c.spot, 322, 216, 324, 220));
    }
}

TEST_F(Drawing, MarbleDrawsTheSamePixelsInEitherWriteMode) {
    for (int color : {0, 9, 15}) {
        SCOPED_TRACE(color);
        SetUp();
        Marble(200, 100, 12);
        Marble(200, 100, color);
        const bgi::Frame copied = bgi::screen();
        SetUp();
        Marble(200, 100, 12);
        setwritemode(XOR_PUT);
        Marble(200, 100, color);
        EXPECT_EQ(bgi::screen(), copied);
    }
}

TEST_F(Drawing, EmptyHoleOverAMarbleIsAPlainBlackDisc) {
    Marble(280, 140, 15);
    Marble(280, 140, 0);
    EXPECT_EQ(count_in(BLACK, 272, 132, 288, 148), count_in(BLACK, 0, 0, 639, 479));
    EXPECT_EQ(count_in(WHITE, 0, 0, 639, 479) + count_in(LIGHTGRAY, 0, 0, 639, 479), 0);
    expect_pixels({{280, 140, BLACK, "centre"}, {283, 138, BLACK, "where the spot was"}, {272, 140, BLACK, "edge"}});
}

// ---- The board

class BoardDrawing : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        game_test::set_board(game_test::kStart);
        board[3][3] = 1;
    }
};

TEST_F(BoardDrawing, CrossIsSunkenByATwoPixelBevelBlackUpAndLeftWhiteDownAndRight) {
    DrawBoard();
    expect_pixels({
        {300, 80, BLACK, "top end of the upper arm"},        {300, 81, BLACK, "top end, second pixel"},
        {300, 82, BLUE, "surface below the top end"},        {260, 120, BLACK, "left side of the upper arm"},
        {261, 120, BLACK, "left side, second pixel"},        {262, 120, BLUE, "surface"},
        {200, 160, BLACK, "top side of the left arm"},       {200, 161, BLACK, "top side, second pixel"},
        {160, 220, BLACK, "left end of the left arm"},       {161, 220, BLACK, "left end, second pixel"},
        {162, 220, BLUE, "surface"},                         {200, 280, WHITE, "bottom side of the left arm"},
        {200, 281, WHITE, "bottom side, second pixel"},      {260, 330, BLACK, "left side of the lower arm"},
        {261, 330, BLACK, "left side, second pixel"},        {380, 120, WHITE, "right side of the upper arm"},
        {381, 120, WHITE, "right side, second pixel"},       {440, 160, BLACK, "top side of the right arm"},
        {440, 161, BLACK, "top side, second pixel"},         {490, 220, WHITE, "right end of the right arm"},
        {491, 220, WHITE, "right end, second pixel"},        {489, 220, BLUE, "surface"},
        {440, 280, WHITE, "bottom side of the right arm"},   {440, 281, WHITE, "bottom side, second pixel"},
        {380, 330, WHITE, "right side of the lower arm"},    {381, 330, WHITE, "right side, second pixel"},
        {300, 380, WHITE, "bottom end of the lower arm"},    {300, 381, WHITE, "bottom end, second pixel"},
        {300, 382, kUntouched, "below the bottom end"},      {492, 220, kUntouched, "right of the right end"},
        {159, 220, kUntouched, "left of the left end"},      {300, 79, kUntouched, "above the top end"},
        // Where edges meet, the later line of the bevel wins.
        {160, 280, WHITE, "bottom side over the left end"},  {380, 160, BLACK, "top side over the right side"},
        {260, 380, WHITE, "bottom end over the left side"},  {380, 280, WHITE, "right side of the lower arm"},
    });
}

TEST_F(BoardDrawing, GreyCornerBarsReachPastTheBlueBoxLeftUpAndDown) {
    DrawBoard();
    expect_pixels({
        {159, 79, LIGHTGRAY, "top left corner, one past the box"},
        {200, 120, LIGHTGRAY, "top left corner"},
        {259, 159, LIGHTGRAY, "top left corner, inner end"},
        {490, 79, LIGHTGRAY, "top right corner, one above the box"},
        {491, 79, kUntouched, "right of the top right corner"},
        {491, 100, kUntouched, "right of the top right corner"},
        {158, 100, kUntouched, "left of the top left corner"},
        {200, 78, kUntouched, "above the top left corner"},
        {159, 390, LIGHTGRAY, "bottom left corner, ten below the box"},
        {490, 390, LIGHTGRAY, "bottom right corner, ten below the box"},
        {200, 391, kUntouched, "below the bottom left corner"},
        {300, 385, kUntouched, "below the lower arm, between the corners"},
        {160, 281, LIGHTGRAY, "bottom left corner under the first bevel"},
        {420, 330, LIGHTGRAY, "bottom right corner"},
    });
}

TEST_F(BoardDrawing, MarblesComeAfterTheCornersAndOnlyForCellsOfZeroOrOne) {
    board[3][3] = 7;  // no marble, no hole: bare surface
    board[0][0] = 1;  // a marble where the layout has no hole
    board[6][6] = 0;  // an empty hole likewise
    board[2][0] = 0;
    DrawBoard();
    expect_pixels({
        {320, 220, BLUE, "cell of 7"},
        {323, 218, BLUE, "cell of 7, no spot"},
        {200, 100, 12, "marble over the grey corner"},
        {440, 340, BLACK, "hole over the grey corner"},
        {280, 100, BLACK, "empty hole"},
        {320, 100, 12, "marble in marble_color"},
        {323, 98, WHITE, "its spot"},
        {240, 100, LIGHTGRAY, "corner cell of -1"},
    });
}

TEST_F(BoardDrawing, EndsInXorWhateverTheModeBeforeAndTwiceIsLikeOnce) {
    for (int mode : {COPY_PUT, XOR_PUT}) {
        SCOPED_TRACE(mode);
        Drawing::SetUp();
        setwritemode(mode);
        DrawBoard();
        const bgi::Frame once = bgi::screen();
        DrawBoard();
        EXPECT_EQ(bgi::screen(), once);
        setcolor(LIGHTCYAN);
        line(300, 120, 300, 120);
        EXPECT_EQ(at(300, 120), LIGHTGREEN);  // 1 xor 11
    }
}

// ---- Panels

TEST_F(Drawing, TitledPanelHasRaisedEdgesABlueTitleBarAndACloseBox) {
    win("Done !", 220, 155, 425, 240, 1);
    expect_pixels({
        {300, 200, LIGHTGRAY, "face"},
        {220, 200, WHITE, "left edge"},
        {300, 155, WHITE, "top edge"},
        {220, 155, WHITE, "top left corner"},
        {425, 200, BLACK, "right edge"},
        {300, 240, BLACK, "bottom edge"},
        {425, 155, BLACK, "right edge over the top edge"},
        {220, 240, BLACK, "bottom edge over the left edge"},
        {219, 200, kUntouched, "outside"},
        {222, 157, BLUE, "title bar top left"},
        {423, 172, BLUE, "title bar bottom right"},
        {221, 160, LIGHTGRAY, "left of the title bar"},
        {300, 173, LIGHTGRAY, "below the title bar"},
        {300, 156, LIGHTGRAY, "above the title bar"},
        {415, 165, LIGHTGRAY, "close box face"},
        {415, 159, WHITE, "close box top"},
        {410, 165, WHITE, "close box left"},
        {415, 170, BLACK, "close box bottom"},
        {421, 165, BLACK, "close box right"},
        {410, 159, WHITE, "close box top left"},
        {410, 170, BLACK, "close box bottom over its left"},
        {421, 159, BLACK, "close box right over its top"},
    });
    // The title in white inside the bar, the close mark in blue inside the box.
    EXPECT_GT(count_in(WHITE, 224, 159, 271, 166), 0);
    EXPECT_EQ(count_in(WHITE, 222, 157, 409, 158) + count_in(WHITE, 222, 167, 409, 172), 0);
    EXPECT_GT(count_in(BLUE, 412, 160, 419, 167), 0);
    EXPECT_EQ(count_in(BLUE, 411, 168, 420, 169), 0);
}

TEST_F(Drawing, PanelWithoutTitleIsTheFaceAndItsEdgesOnly) {
    win("ignored", 190, 410, 480, 460, 0);
    EXPECT_EQ(count_in(LIGHTGRAY, 191, 411, 479, 459), 289 * 49);
    // Left and top in white, then right and bottom in black over their ends.
    EXPECT_EQ(count_in(WHITE, 190, 410, 480, 460), 51 + 291 - 1 - 2);
    EXPECT_EQ(count_in(BLACK, 190, 410, 480, 460), 51 + 291 - 1);
    EXPECT_EQ(count_in(kUntouched, 190, 410, 480, 460), 0);
}

TEST_F(Drawing, CloseBoxCoversALongTitle) {
    win("WWWWWWWWWW", 100, 100, 180, 200, 1);  // 80 pixels of title in a 81 pixel panel
    EXPECT_GT(count_in(WHITE, 104, 104, 164, 111), 0);
    EXPECT_EQ(count_in(WHITE, 166, 105, 175, 114), 0);  // the box's face hides the title
}

TEST_F(Drawing, BevelOnlyTouchesTheOutermostPixels) {
    const struct {
        int state, top_left, bottom_right;
    } cases[] = {{1, BLACK, WHITE}, {0, WHITE, BLACK}, {2, WHITE, BLACK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        SetUp();
        winp(35, 75, 125, 280, c.state);
        expect_pixels({
            {35, 150, c.top_left, "left"},
            {80, 75, c.top_left, "top"},
            {125, 150, c.bottom_right, "right"},
            {80, 280, c.bottom_right, "bottom"},
            {125, 75, c.bottom_right, "top right"},
            {35, 280, c.bottom_right, "bottom left"},
        });
        EXPECT_EQ(count_in(kUntouched, 36, 76, 124, 279), 89 * 204);
        EXPECT_EQ(count_in(kUntouched, 35, 75, 125, 280), 89 * 204);
    }
}

// ---- The playfield

TEST_F(Drawing, PlayfieldReplacesTheWholeScreen) {
    Background();
    EXPECT_EQ(count_in(kUntouched, 16, 16, 624, 464), 0);  // the frame has this colour too
    // The board's place shows the plain face of the main window.
    EXPECT_EQ(count_in(LIGHTGRAY, 159, 79, 491, 390), 333 * 312);
}

TEST_F(Drawing, FrameHasSixteenOutlinesInTheirOwnColours) {
    Background();
    for (int i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(at(i, 240), i);
        EXPECT_EQ(at(320, i), i);
        if (i > 0) {
            EXPECT_EQ(at(640 - i, 300), i);  // below the help panel, which covers x 625
            EXPECT_EQ(at(320, 480 - i), i);
        }
    }
    expect_pixels({{16, 240, CYAN, "inside the frame"}, {623, 300, CYAN, "inside the frame"}, {0, 479, BLACK, "corner"}});
}

TEST_F(Drawing, PlayfieldPanelsAndTextAreas) {
    Background();
    expect_pixels({
        {145, 200, WHITE, "main window left"},     {505, 200, BLACK, "main window right"},
        {300, 400, BLACK, "main window bottom"},   {300, 50, BLUE, "main window title bar"},
        {24, 200, WHITE, "key panel left"},        {135, 200, BLACK, "key panel right"},
        {60, 50, BLUE, "key panel title bar"},     {510, 200, WHITE, "help panel left"},
        {625, 200, BLACK, "help panel right"},     {580, 50, BLUE, "help panel title bar"},
        {35, 150, BLACK, "key area, hidden black edge"}, {125, 150, WHITE, "key area right edge"},
        {100, 280, WHITE, "key area bottom edge"},  {520, 150, BLACK, "help area, hidden black edge"},
        {618, 150, WHITE, "help area right edge"},  {560, 240, WHITE, "help area bottom edge"},
        {126, 150, LIGHTGRAY, "key panel face"},    {30, 200, LIGHTGRAY, "key panel face"},
        {190, 430, WHITE, "counter box left"},      {480, 430, BLACK, "counter box right"},
        {300, 415, LIGHTGRAY, "counter box, no title bar"},
    });
    // The black field, empty right of its label until the counter draws.
    EXPECT_EQ(count_in(BLACK, 355, 421, 470, 450), 116 * 30);
    EXPECT_GT(count_in(LIGHTGREEN, 220, 420, 350, 445), 0);
    EXPECT_EQ(count_in(LIGHTGREEN, 201, 421, 218, 449), 0);
    EXPECT_GT(count_in(YELLOW, 42, 80, 120, 90), 0);      // "Keys used"
    EXPECT_GT(count_in(WHITE, 523, 80, 617, 90), 0);      // "Use Arrow Keys"
    EXPECT_GT(count_in(WHITE, 523, 200, 617, 210), 0);    // "remove it."
    EXPECT_EQ(count_in(WHITE, 36, 76, 124, 99), 0);       // nothing white above the key list
}

TEST_F(Drawing, UpAndDownLabelsAreArrowsOfAStrokeAndAHead) {
    Background();
    for (int top : {120, 140}) {
        SCOPED_TRACE(top);
        expect_pixels({
            {47, top, WHITE, "apex"},
            {50, top + 3, WHITE, "right end of the head"},
            {43, top + 3, WHITE, "left end of the head"},
            {47, top + 5, WHITE, "stroke"},
            {46, top + 5, BLACK, "left of the stroke"},
            {48, top + 5, BLACK, "right of the stroke"},
        });
    }
}

// ---- The counter

class Counter : public Drawing {
protected:
    void SetUp() override {
        Drawing::SetUp();
        setfillstyle(SOLID_FILL, BLACK);
        bar(200, 420, 470, 450);
    }
    static int lit() { return count_in(LIGHTGREEN, 0, 0, 639, 479); }
};

TEST_F(Counter, EachDigitLightsItsOwnSegments) {
    // a and d are 11 pixels, g 9, the four sides 8 each.
    const int length[7] = {11, 8, 8, 11, 8, 8, 9};
    for (int d = 0; d < 10; d++) {
        SCOPED_TRACE(d);
        SetUp();
        LCD(100, 100, d);
        EXPECT_EQ(game_test::segments_lit(bgi::screen(), 100, 100), game_test::kDigitSegments[d]);
        int expected = 0;
        for (int s = 0; s < 7; s++)
            if (game_test::kDigitSegments[d] >> s & 1) expected += length[s];
        EXPECT_EQ(count_in(LIGHTGREEN, 99, 100, 111, 120), expected);  // no two segments overlap
        EXPECT_EQ(lit(), expected);                                    // nothing outside the box
    }
}

TEST_F(Counter, SevenLightsItsUpperLeftSegment) {
    LCD(100, 100, 7);
    expect_pixels({{99, 102, LIGHTGREEN, "f top"}, {99, 109, LIGHTGREEN, "f bottom"}, {99, 110, kUntouched, "gap"}});
}

TEST_F(Counter, NumbersShowAsTwoDigitsWithALeadingZero) {
    for (int n : {0, 7, 10, 32, 99}) {
        SCOPED_TRACE(n);
        SetUp();
        Lcd(360, 425, n);
        EXPECT_EQ(game_test::counter_shown(bgi::screen()), n);
        EXPECT_EQ(count_in(LIGHTGREEN, 359, 425, 386, 445), lit());
    }
}

TEST_F(Counter, SecondIdenticalDrawUnderXorRestoresTheFieldForEveryNumber) {
    setwritemode(XOR_PUT);
    const bgi::Frame before = bgi::screen();
    for (int n = 0; n < 100; n++) {
        SCOPED_TRACE(n);
        Lcd(360, 425, n);
        EXPECT_EQ(game_test::counter_shown(bgi::screen()), n);
        Lcd(360, 425, n);
        ASSERT_EQ(bgi::screen(), before);
    }
}

TEST_F(Counter, HundredAndMoreDrawNothingAndLeaveTheColour) {
    for (int n : {100, 101, 999, 32767}) {
        SetUp();
        const bgi::Frame before = bgi::screen();
        setcolor(YELLOW);
        Lcd(360, 425, n);
        EXPECT_EQ(bgi::screen(), before) << n;
        line(300, 300, 300, 300);
        EXPECT_EQ(at(300, 300), YELLOW) << n;
    }
}

TEST_F(Counter, NegativeNumberDrawsASingleZero) {
    for (int n : {-1, -5, -32768}) {
        SCOPED_TRACE(n);
        SetUp();
        setcolor(YELLOW);
        Lcd(360, 425, n);
        EXPECT_EQ(game_test::digit_shown(bgi::screen(), 360, 425), 0);
        EXPECT_EQ(game_test::digit_shown(bgi::screen(), 375, 425), -1);
        EXPECT_EQ(lit(), 11 + 8 + 8 + 8 + 8 + 11);  // a, f, b, e, c, d
        line(300, 300, 300, 300);
        EXPECT_EQ(at(300, 300), LIGHTGREEN);
    }
}

TEST_F(Counter, DigitOutsideZeroToNineDrawsNothingButSetsTheColour) {
    for (int d : {-1, 10, 42}) {
        SetUp();
        const bgi::Frame before = bgi::screen();
        setcolor(YELLOW);
        LCD(360, 425, d);
        EXPECT_EQ(bgi::screen(), before) << d;
        line(300, 300, 300, 300);
        EXPECT_EQ(at(300, 300), LIGHTGREEN) << d;
    }
}

// ---- The cursor and the wait, on a headless device

bgi::Frame before_blink, after_blink;
int key_after_blink;

void open_graphics() {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
}

void blink_on_the_board() {
    open_graphics();
    DrawBoard();
    before_blink = bgi::screen();
    Blink(320, 100, 11);
    after_blink = bgi::screen();
    key_after_blink = pc::kbhit() ? pc::getch() : -1;
}

TEST(Blink, ReturnsWithTheScreenAsItFoundItAndTheKeyUnread) {
    const struct {
        const char* label;
        std::vector<formats::ScriptedKey> script;
    } cases[] = {
        {"key while shown", {{0x3920, 300}}},
        {"key while hidden", {{0x3920, 800}}},
        {"key in a later cycle, shown", {{0x3920, 2500}}},
        {"key in a later cycle, hidden", {{0x3920, 3100}}},
        {"key when first asked", {{0x3920}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const game_test::Run run = game_test::run(c.script, blink_on_the_board);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(after_blink, before_blink);
        EXPECT_EQ(key_after_blink, ' ');
    }
}

TEST(Blink, FrameIsTwoSquaresShownInColourTenOnTheBlueWithNotchedCorners) {
    const game_test::Run run = game_test::run({{0x3920, 1500}}, blink_on_the_board, {200, 800});
    const bgi::Frame& shown = run.frames.at(200);
    for (int d : {10, 11}) {
        SCOPED_TRACE(d);
        EXPECT_EQ(at(shown, 320, 100 - d), LIGHTGREEN);
        EXPECT_EQ(at(shown, 320, 100 + d), LIGHTGREEN);
        EXPECT_EQ(at(shown, 320 - d, 100), LIGHTGREEN);
        EXPECT_EQ(at(shown, 320 + d, 100), LIGHTGREEN);
        EXPECT_EQ(at(shown, 320 - d, 100 - d), BLUE);  // corners drawn twice
        EXPECT_EQ(at(shown, 320 + d, 100 + d), BLUE);
    }
    EXPECT_EQ(at(shown, 320, 100 - 12), BLUE);
    EXPECT_EQ(at(shown, 320, 100 - 9), BLUE);
    EXPECT_EQ(run.frames.at(800), before_blink);  // hidden in the second half-second
}

TEST(Blink, ShowsTheCursorForTenTicksAndHidesItForTen) {
    // Tick 10 starts at 550 ms and tick 20 at 1099 ms: a cycle of 1.1 s.
    const game_test::Run run = game_test::run({{0x3920, 5000}}, blink_on_the_board, {549, 551, 1098, 1100});
    EXPECT_NE(run.frames.at(549), before_blink);
    EXPECT_EQ(run.frames.at(551), before_blink);
    EXPECT_EQ(run.frames.at(1098), before_blink);
    EXPECT_EQ(run.frames.at(1100), run.frames.at(549));
}

std::int64_t ms_after_wait;

void wait_half_a_second() {
    open_graphics();
    mydelay(0.5);
    ms_after_wait = pc::current_device()->now_ms();
}

TEST(Mydelay, EndsAtTheFirstReadingTenTicksOnOrAtOnceForAWaitingKey) {
    // With no key the reading at tick 10 (10 / 18.2 s, 550 ms) ends it; a
    // key already waiting ends it without any time passing.
    game_test::run({{0x3920, 5000}}, wait_half_a_second);
    EXPECT_EQ(ms_after_wait, 550);
    game_test::run({{0x3920, 0}}, wait_half_a_second);
    EXPECT_EQ(ms_after_wait, 0);
}

TEST(Blink, WakesOnlyToShowOrHideTheCursor) {
    // Each half of the cycle is one sleep, from the tick it began at to the
    // tenth after it: two wakes in 1.1 s, until the key at 5 s.
    auto device = std::make_shared<test_support::SleepLog>(std::vector<formats::ScriptedKey>{{0x3920, 5000}});
    game_test::run(device, blink_on_the_board);
    std::vector<test_support::Sleep> halves;
    for (long tick = 0; test_support::tick_ms(tick) < 5000; tick += 10) {
        halves.push_back({test_support::tick_ms(tick), test_support::tick_ms(tick + 10)});
    }
    EXPECT_EQ(device->sleeps, halves);
    EXPECT_EQ(key_after_blink, ' ');
    EXPECT_EQ(device->now_ms(), 5000);
}

unsigned ms_before_wait;
float seconds_to_wait;

void wait_after_a_delay() {
    open_graphics();
    pc::delay(ms_before_wait);
    mydelay(seconds_to_wait);
    ms_after_wait = pc::current_device()->now_ms();
}

TEST(Mydelay, SleepsOnceToTheFirstTickItsTestPassesAtOrUntilAKey) {
    using test_support::Sleep;
    const struct {
        const char* label;
        unsigned before_ms;
        float secs;
        std::vector<formats::ScriptedKey> script;
        std::int64_t end_ms;
        std::vector<Sleep> sleeps;  // after the delay's
    } cases[] = {
        {"half a second from the start of tick 0", 0, 0.5F, {{0x3920, 5000}}, 550, {{0, 550}}},
        {"half a second from inside tick 0", 30, 0.5F, {{0x3920, 5000}}, 550, {{30, 550}}},
        {"half a second from tick 1: to tick 11", 60, 0.5F, {{0x3920, 5000}}, 605, {{60, 605}}},
        {"a tenth of a second: two ticks", 0, 0.1F, {{0x3920, 5000}}, 110, {{0, 110}}},
        {"a second: nineteen ticks", 0, 1.0F, {{0x3920, 5000}}, 1044, {{0, 1044}}},
        {"a key ends it at once", 0, 0.5F, {{0x3920, 200}}, 200, {{0, 550}}},
        // An untimed key comes at the poll after one that found nothing.
        {"an untimed key at the second poll", 0, 0.5F, {{0x3920}}, 55, {{0, 55}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ms_before_wait = c.before_ms;
        seconds_to_wait = c.secs;
        auto device = std::make_shared<test_support::SleepLog>(c.script);
        game_test::run(device, wait_after_a_delay);
        EXPECT_EQ(ms_after_wait, c.end_ms);
        std::vector<Sleep> sleeps = c.sleeps;
        if (c.before_ms > 0) sleeps.insert(sleeps.begin(), Sleep{0, c.before_ms});
        EXPECT_EQ(device->sleeps, sleeps);
    }
}

// ---- The title screen

std::int64_t wipe_ended_ms;
int next_code;

void title_screen() {
    open_graphics();
    Intro();
    wipe_ended_ms = pc::current_device()->now_ms();
    next_code = pc::kbhit() ? pc::getch() : -1;
}

TEST(Title, PatternNameAndBylineThenAWipeOfThreeHundredAndTwentyOneSteps) {
    const game_test::Run run = game_test::run({{0x3920, 1000}}, title_screen, {1000, 1800});
    const bgi::Frame& title = run.frames.at(1000);
    const unsigned char rows[8] = {0xFE, 0xBC, 0xDA, 0xE4, 0xE2, 0xC0, 0x88, 0x00};
    for (int py = 0; py < 120; py++)
        for (int px = 0; px < 640; px++)
            ASSERT_EQ(at(title, px, py), (rows[py % 8] >> (7 - px % 8) & 1) ? BLUE : BLACK) << px << ", " << py;
    int green = 0, white = 0;
    for (int py = 0; py < 480; py++)
        for (int px = 0; px < 640; px++) {
            const int c = at(title, px, py);
            if (c == LIGHTGREEN) {
                green++;
                EXPECT_TRUE(px >= 210 && px < 432 && py >= 140 && py < 182) << px << ", " << py;
            }
            if (c == WHITE) {
                white++;
                EXPECT_TRUE(px >= 160 && px < 480 && py >= 300 && py < 340) << px << ", " << py;
            }
        }
    EXPECT_GT(green, 0);
    EXPECT_GT(white, 0);
    EXPECT_EQ(wipe_ended_ms, 1000 + 321 * 5);
    // Half way, the middle still shows the pattern; at the end all is black.
    const bgi::Frame& half = run.frames.at(1800);
    EXPECT_EQ(at(half, 100, 50), BLACK);
    EXPECT_EQ(at(half, 540, 50), BLACK);
    EXPECT_EQ(at(half, 320, 0), BLACK);
    EXPECT_EQ(at(half, 320, 1), at(title, 320, 1));
    EXPECT_TRUE(std::all_of(bgi::screen().begin(), bgi::screen().end(), [](auto p) { return p == BLACK; }));
}

TEST(Title, TakesOneCodeOfATwoCodeKeyAndNoKeyDuringTheWipe) {
    game_test::run({{0x5000}, {0x1C0D, 1200}}, title_screen);
    EXPECT_EQ(next_code, 0x50);  // the scan code of Down waits for the game loop
    game_test::run({{0x3920}, {0x1C0D, 1200}}, title_screen);
    EXPECT_EQ(next_code, 13);    // Enter, pressed during the wipe, still waiting
}

}  // namespace
