// The game played by key scripts on the headless device: the run sequence,
// the cursor and colour keys, jumps, the end-of-game dialog and a whole game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bgi/bgi.h"
#include "bgi/frame.h"
#include "devices/headless/headless_device.h"
#include "game/game.h"
#include "game/state.h"
#include "game_fixture.h"
#include "pc/pc.h"
#include "pc/run.h"
#include "game/screen.h"

using namespace bgi;
using game_test::at;
using game_test::BoardText;
using game_test::keys;
using game_test::kStart;

namespace {

constexpr const char* kCredits =
    "\t\tPelligran\n\nBy : Tavrek Kestro\nemail : tavrek.kestro@pelligran.example\n\tpelligran@lists.pelligran.example";

bool all_black(const bgi::Frame& frame, int left, int top, int right, int bottom) {
    for (int py = top; py <= bottom; py++)
        for (int px = left; px <= right; px++)
            if (at(frame, px, py) != BLACK) return false;
    return true;
}

bool same_region(const bgi::Frame& a, const bgi::Frame& b, int left, int top, int right, int bottom) {
    for (int py = top; py <= bottom; py++)
        for (int px = left; px <= right; px++)
            if (at(a, px, py) != at(b, px, py)) return false;
    return true;
}

int refused_beeps(const game_test::Run& run) {
    for (const devices::ToneRecord& t : run.device->tones()) {
        EXPECT_EQ(t.hz, 800);
        EXPECT_EQ(t.length_ms, 100);
    }
    return static_cast<int>(run.device->tones().size());
}

// The dialog that finish should show, drawn on a copy of `under`.
bgi::Frame dialog(const bgi::Frame& under, const char* title, int text_x, const char* text, int color) {
    const bgi::Frame kept = bgi::screen();
    bgi::screen() = under;
    setwritemode(COPY_PUT);
    win(title, 220, 155, 425, 240, 1);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
    setcolor(color);
    outtextxy(text_x, 180, text);
    bgi::Frame drawn = bgi::screen();
    bgi::screen() = kept;
    return drawn;
}

bool shows_dialog(const bgi::Frame& frame, const char* title, int text_x, const char* text, int color) {
    return same_region(frame, dialog(frame, title, text_x, text, color), 220, 155, 425, 240);
}

// ---- The run sequence

TEST(RunSequence, TitleBoardWithTheCentreEmptyWipesCreditsAndTheLastKey) {
    // Esc at 5 s: the first wipe runs to 7.21 s, the second to 8.978 s.
    const game_test::Run run = game_test::run(keys("Space @5000 Esc Down"), game_main, {5000, 7211, 8978});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.device->script_done());  // a two-code key ends the last wait too
    EXPECT_EQ(run.output, kCredits);
    EXPECT_EQ(run.device->now_ms(), 8978);
    EXPECT_EQ(board[3][3], 0);
    EXPECT_EQ(marble, 32);

    const bgi::Frame& play = run.frames.at(5000);
    EXPECT_EQ(game_test::counter_shown(play), 32);
    EXPECT_EQ(at(play, 320, 220), BLACK);  // the centre, empty
    EXPECT_EQ(at(play, 323, 218), BLACK);
    EXPECT_EQ(at(play, 320, 180), 12);
    EXPECT_EQ(at(play, 10, 240), 10);      // the playfield's frame
    EXPECT_EQ(at(play, 300, 50), BLUE);    // the main window's title bar

    const bgi::Frame& first = run.frames.at(7211);
    EXPECT_TRUE(all_black(first, 0, 0, 639, 220));
    EXPECT_TRUE(all_black(first, 0, 260, 639, 479));
    EXPECT_TRUE(all_black(first, 0, 221, 220, 259));
    EXPECT_TRUE(all_black(first, 420, 221, 639, 259));
    EXPECT_TRUE(same_region(first, play, 221, 221, 419, 259));
    EXPECT_TRUE(all_black(run.frames.at(8978), 0, 0, 639, 479));
}

TEST(RunSequence, FirstLoopScreenShowsTheCursorOnTheTopHoleOfTheMiddleColumn) {
    const game_test::Run run = game_test::run(keys("Space Esc Space"), game_main);
    ASSERT_EQ(run.key_waits.size(), 3u);
    const bgi::Frame& play = run.key_waits[1];
    EXPECT_EQ(at(play, 320, 90), LIGHTGREEN);
    EXPECT_EQ(at(play, 331, 100), LIGHTGREEN);
    EXPECT_EQ(game_test::counter_shown(play), 32);
}

TEST(RunSequence, WithoutGraphicsOnlyTheErrorLineIsPrintedAndTheStatusIsOne) {
    testing::internal::CaptureStdout();
    const int status = pc::run([](std::string& why) {
        why = "no display";
        return std::shared_ptr<devices::Device>();
    }, game_main);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.rfind("Graphics error: ", 0), 0u) << out;
    EXPECT_GT(out.size(), std::string("Graphics error: \n").size());
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_TRUE(all_black(bgi::screen(), 0, 0, 639, 479));
}

// ---- Keys of the game loop, from the title screen

TEST(Keys, CursorMovesOneHoleOntoHolesOnly) {
    const struct {
        const char* script;
        int x, y;
    } cases[] = {
        {"Up", 320, 100},                     // top of the middle column
        {"Down", 320, 140},                   //
        {"Down*6", 320, 340},                 // over full holes and the empty centre
        {"Down*7", 320, 340},                 // no further
        {"Left", 280, 100},                   //
        {"Left Left", 280, 100},              // (240, 100) is no hole
        {"Right Right", 360, 100},            //
        {"Down Down Left*3", 200, 180},       // column 0
        {"Down Down Left*4", 200, 180},       // no further
        {"Down Down Right*5", 440, 180},      // column 6, no further
        {"Down*6 Up*2", 320, 260},            //
        {"Down Down Left*3 Up", 200, 180},    // (200, 140) is no hole
        {"Down H", 320, 100},                 // the capital letters of the arrows' scan codes
        {"K", 280, 100},                      //
        {"M", 360, 100},                      //
        {"P", 320, 140},                      //
        {"Down h", 320, 140},                 // but not the small ones
        {"k m p", 320, 100},                  //
        {"Space a 1 Tab Backspace", 320, 100}, // keys not in the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const game_test::Run run = game_test::run(keys(std::string("Space ") + c.script), game_main);
        EXPECT_EQ(run.status, devices::kScriptRanOut);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(game_test::board_text(), kStart);
        EXPECT_TRUE(run.device->tones().empty());
    }
}

TEST(Keys, PlusAndMinusCycleTheMarbleColourThroughTwoToFifteen) {
    const struct {
        const char* script;
        int color;
    } cases[] = {
        {"+", 13}, {"+*3", 15}, {"+*4", 2}, {"-", 11}, {"-*10", 2}, {"-*11", 15}, {"+*4 -", 15}, {"-*11 +", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const game_test::Run run = game_test::run(keys(std::string("Space ") + c.script), game_main);
        EXPECT_EQ(marble_color, c.color);
        ASSERT_FALSE(run.key_waits.empty());
        const bgi::Frame& shown = run.key_waits.back();
        EXPECT_EQ(at(shown, 280, 100), c.color);  // every marble redrawn
        EXPECT_EQ(at(shown, 440, 260), c.color);
        EXPECT_EQ(at(shown, 320, 220), BLACK);
        EXPECT_EQ(game_test::counter_shown(shown), 32);
    }
}

// ---- Jumps

TEST(Jumps, LegalJumpsAndRefusedOnesWithTheirBeep) {
    const BoardText down = {"  ooo  ", "  o.o  ", "ooo.ooo", "ooooooo", "ooooooo", "  ooo  ", "  ooo  "};
    const struct {
        const char* label;
        const char* script;
        BoardText board;
        int x, y, beeps;
    } cases[] = {
        {"down into the centre", "Down Enter Down", down, 320, 220, 0},
        {"up into the centre", "Down*5 Enter Up",
         {"  ooo  ", "  ooo  ", "ooooooo", "ooooooo", "ooo.ooo", "  o.o  ", "  ooo  "}, 320, 220, 0},
        {"left into the centre", "Down*3 Right Right Enter Left",
         {"  ooo  ", "  ooo  ", "ooooooo", "oooo..o", "ooooooo", "  ooo  ", "  ooo  "}, 320, 220, 0},
        {"right into the centre", "Down*3 Left Left Enter Right",
         {"  ooo  ", "  ooo  ", "ooooooo", "o..oooo", "ooooooo", "  ooo  ", "  ooo  "}, 320, 220, 0},
        {"off the grid", "Down Enter Up", kStart, 320, 140, 1},
        {"into a corner without a hole", "Left Enter Left", kStart, 280, 100, 1},
        {"onto a marble", "Enter Down", kStart, 320, 100, 1},
        {"over an empty hole", "Down Enter Down Up*3 Enter Down", down, 320, 100, 1},
        {"Enter is no direction", "Down Enter Enter", kStart, 320, 140, 1},
        {"a keypad 2 is no Down", "Down Enter 0x5032", kStart, 320, 140, 1},
        {"Esc refuses and the game goes on", "Down Enter Esc Down", kStart, 320, 180, 1},
        {"Enter on an empty hole is silent", "Down*3 Enter Down", kStart, 320, 260, 0},
        {"two refusals, then the jump", "Down Enter Up Enter Left Enter Down", down, 320, 220, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const game_test::Run run = game_test::run(keys(std::string("Space ") + c.script), game_main);
        EXPECT_EQ(run.status, devices::kScriptRanOut);
        EXPECT_EQ(game_test::board_text(), c.board);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(refused_beeps(run), c.beeps);
        const int marbles = c.board == kStart ? 32 : 31;
        EXPECT_EQ(marble, marbles);
        // The holes on screen follow the board, and the counter the recount.
        ASSERT_FALSE(run.key_waits.empty());
        const bgi::Frame& shown = run.key_waits.back();
        EXPECT_EQ(game_test::counter_shown(shown), marbles);
        for (int r = 0; r < 7; r++)
            for (int col = 0; col < 7; col++)
                if (board[col][r] != -1) {
                    EXPECT_EQ(at(shown, 200 + 40 * col, 100 + 40 * r), board[col][r] ? 12 : BLACK) << col << ", " << r;
                }
    }
}

TEST(Jumps, PickedMarbleIsHighlightedInAColourOtherThanTheMarbles) {
    const struct {
        const char* colour_keys;
        int highlight;
    } cases[] = {{"", LIGHTCYAN}, {"-", LIGHTBLUE}, {"+", LIGHTCYAN}, {"+*3", LIGHTCYAN}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour_keys);
        const game_test::Run run =
            game_test::run(keys(std::string("Space ") + c.colour_keys + " Down Enter @60000 Up"), game_main, {60000});
        const bgi::Frame& picked = run.frames.at(60000);
        EXPECT_EQ(at(picked, 320, 140), c.highlight);
        EXPECT_EQ(at(picked, 323, 138), WHITE);
        EXPECT_EQ(game_test::counter_shown(picked), -1);  // the counter is off while a jump is decided
        EXPECT_EQ(at(picked, 320, 130), BLUE);            // and so is the cursor
        EXPECT_EQ(at(run.key_waits.back(), 320, 140), marble_color);  // put back after the refusal
    }
}

TEST(Jumps, KeyTypedAheadOfADecidedJumpLosesOneCodeToTheFlush) {
    const struct {
        const char* label;
        const char* typed_ahead;  // pressed with the direction key
        int x, color;
    } cases[] = {
        {"nothing typed ahead", "", 320, 12},
        {"a one-code key is lost", "@60000 +", 320, 12},
        {"of an arrow only its 0 is lost, the loop acts on its scan code", "@60000 Left", 280, 12},
    };
    for (const std::string verdict : {"Down", "Up"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(verdict + ", " + c.label);
            const game_test::Run run =
                game_test::run(keys("Space Down Enter @60000 " + verdict + " " + c.typed_ahead), game_main);
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, verdict == "Down" ? 220 : 140);
            EXPECT_EQ(marble_color, c.color);
            EXPECT_EQ(refused_beeps(run), verdict == "Down" ? 0 : 1);
        }
    }
}

// ---- End of game

BoardText given_board;
int finish_result;

// `n` marbles none of which can jump: on holes whose column and row add up
// to an even number, no two of which are neighbours.
BoardText isolated_marbles(int n) {
    BoardText rows = {"  ...  ", "  ...  ", ".......", ".......", ".......", "  ...  ", "  ...  "};
    for (int r = 0; r < 7 && n > 0; r++)
        for (int c = 0; c < 7 && n > 0; c++)
            if (rows[r][c] == '.' && (r + c) % 2 == 0) {
                rows[r][c] = 'o';
                n--;
            }
    return rows;
}

void finish_on_the_given_board() {
    G();
    Background();
    game_test::set_board(given_board);
    DrawBoard();
    x = 200;
    y = 260;
    check();
    finish_result = finish();
}

void play_on_the_given_board() {
    G();
    Background();
    game_test::set_board(given_board);
    DrawBoard();
    Init();
}

TEST(EndOfGame, RatingByTheMarblesLeftWithTheCountShown) {
    const struct {
        int marbles;
        int x;
        const char* rating;
    } cases[] = {
        {0, 255, " Try Again !"},          {1, 230, "You Are Intelligent !"}, {2, 255, "    Wonderful !"},
        {3, 255, "  Good Job !"},          {4, 255, "  Good Job !"},          {5, 230, " You Need Practice !"},
        {6, 230, " You Need Practice !"},  {7, 255, " Try Again !"},          {17, 255, " Try Again !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marbles);
        given_board = isolated_marbles(c.marbles);
        const game_test::Run run = game_test::run(keys("Space n"), finish_on_the_given_board);
        ASSERT_EQ(run.key_waits.size(), 2u);
        const bgi::Frame& rated = run.key_waits[0];
        EXPECT_TRUE(shows_dialog(rated, "Done !", c.x, c.rating, BLACK));
        EXPECT_EQ(game_test::counter_shown(rated), c.marbles);
        const bgi::Frame& asked = run.key_waits[1];
        EXPECT_TRUE(shows_dialog(asked, "Exit ?", 240, "Play Again [y/n] :", BLUE));
        EXPECT_EQ(game_test::counter_shown(asked), c.marbles);
    }
}

TEST(EndOfGame, AnythingButYEndsTheGameLeavingTheBoardAndTheDialog) {
    // The first key only dismisses the rating: a y there is no answer, and
    // of an arrow key the scan code is the answer.
    for (const char* script : {"Space n", "Space N", "Space Esc", "Space Enter", "Space Space", "y n", "Down"}) {
        SCOPED_TRACE(script);
        given_board = isolated_marbles(3);
        const game_test::Run run = game_test::run(keys(script), finish_on_the_given_board);
        EXPECT_TRUE(run.device->script_done());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(finish_result, 0);
        EXPECT_EQ(game_test::board_text(), given_board);
        EXPECT_EQ(marble, 3);
        EXPECT_TRUE(shows_dialog(bgi::screen(), "Exit ?", 240, "Play Again [y/n] :", BLUE));
        EXPECT_EQ(at(360, 430), CYAN);  // the counter panel painted over
        EXPECT_EQ(at(17, 402), CYAN);
        EXPECT_EQ(at(624, 464), CYAN);
    }
}

TEST(EndOfGame, YesResetsTheBoardAndRedrawsThePlayfieldKeepingCursorAndColour) {
    for (const char* answer : {"y", "Y"}) {
        SCOPED_TRACE(answer);
        given_board = isolated_marbles(2);
        given_board[0][0] = 'o';  // a loaded layout keeps its holes
        given_board[3][3] = '5';
        const game_test::Run run = game_test::run(keys(std::string("Space ") + answer), finish_on_the_given_board);
        EXPECT_EQ(finish_result, 1);
        EXPECT_EQ(game_test::board_text(),
                  (BoardText{"o ooo  ", "  ooo  ", "ooooooo", "ooo.ooo", "ooooooo", "  ooo  ", "  ooo  "}));
        EXPECT_EQ(marble, 32);
        EXPECT_EQ(x, 200);
        EXPECT_EQ(y, 260);
        EXPECT_EQ(marble_color, 12);
        const bgi::Frame after = bgi::screen();
        setwritemode(COPY_PUT);
        Background();
        DrawBoard();
        EXPECT_EQ(after, bgi::screen());
        EXPECT_EQ(game_test::counter_shown(after), -1);
    }
}

TEST(EndOfGame, DialogComesAtOnceAfterTheLastJumpAndYesGoesOnWithThirtyTwo) {
    given_board = {"  ...  ", "  ...  ", ".......", ".......", ".......", "  ...  ", "  .oo  "};
    // Cursor from (320, 100) down to (360, 340), then the last jump left.
    const game_test::Run run = game_test::run(keys("Down*6 Right Enter Left Space y Esc"), play_on_the_given_board);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.key_waits.size(), 12u);
    // The key after the jump is read by the rating, not by the loop.
    EXPECT_TRUE(shows_dialog(run.key_waits[9], "Done !", 230, "You Are Intelligent !", BLACK));
    EXPECT_EQ(game_test::counter_shown(run.key_waits[9]), 1);
    EXPECT_TRUE(shows_dialog(run.key_waits[10], "Exit ?", 240, "Play Again [y/n] :", BLUE));
    // A fresh board, the counter at 32, the cursor where the last jump left it.
    const bgi::Frame& fresh = run.key_waits[11];
    EXPECT_EQ(game_test::counter_shown(fresh), 32);
    EXPECT_EQ(at(fresh, 280, 340), 12);
    EXPECT_EQ(at(fresh, 320, 220), BLACK);
    EXPECT_EQ(at(fresh, 280, 330), LIGHTGREEN);  // the cursor blinks at (280, 340)
    EXPECT_EQ(game_test::board_text(), kStart);
    EXPECT_EQ(x, 280);
    EXPECT_EQ(y, 340);
}

TEST(EndOfGame, ArrowKeyAtTheRatingGivesItsScanCodeAsTheAnswerAndEndsTheGame) {
    given_board = {"  ...  ", "  ...  ", ".......", ".......", ".......", "  ...  ", "  .oo  "};
    const game_test::Run run = game_test::run(keys("Down*6 Right Enter Left Down y"), play_on_the_given_board);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.device->script_done());  // the y was never read
    EXPECT_EQ(game_test::board_text(),
              (BoardText{"  ...  ", "  ...  ", ".......", ".......", ".......", "  ...  ", "  o..  "}));
    EXPECT_EQ(marble, 1);
}

// ---- A whole game

std::string win_script() {
    const std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "scripts" / "win.keys";
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << path;
    return text.str();
}

TEST(WholeGame, WonDownToOneMarbleThenANewGameThenEscAndTheCredits) {
    const auto script = keys(win_script());
    const game_test::Run run = game_test::run(script, game_main);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.device->script_done());
    EXPECT_TRUE(run.device->tones().empty());
    EXPECT_EQ(run.output, kCredits);
    ASSERT_EQ(run.key_waits.size(), script.size());
    const std::size_t rating = script.size() - 4;
    EXPECT_TRUE(shows_dialog(run.key_waits[rating], "Done !", 230, "You Are Intelligent !", BLACK));
    EXPECT_EQ(game_test::counter_shown(run.key_waits[rating]), 1);
    EXPECT_TRUE(shows_dialog(run.key_waits[rating + 1], "Exit ?", 240, "Play Again [y/n] :", BLUE));
    EXPECT_EQ(game_test::counter_shown(run.key_waits[rating + 2]), 32);
    EXPECT_EQ(game_test::board_text(), kStart);
    // The last marble stood in the centre: the new game's cursor is there.
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 220);
}

}  // namespace
