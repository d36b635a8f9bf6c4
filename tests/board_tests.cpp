// The board model: starting values, the memory image a saved file copies,
// the mapping from screen positions to cells, and the count of jumps left.
#include <gtest/gtest.h>

#include "game/state.h"
#include "game_fixture.h"

namespace {

using game_test::BoardText;
using game_test::set_board;

class Board : public ::testing::Test {
protected:
    void SetUp() override { reset_game_state(); }
};

TEST_F(Board, StartsWithEveryHoleFullAndTheCursorOnTheTopOfTheMiddleColumn) {
    EXPECT_EQ(game_test::board_text(),
              (BoardText{"  ooo  ", "  ooo  ", "ooooooo", "ooooooo", "ooooooo", "  ooo  ", "  ooo  "}));
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(marble, 32);
    EXPECT_EQ(marble_color, 12);
}

TEST_F(Board, ResetPutsBackWhatAGameChanged) {
    set_board({"       ", "       ", "       ", "   .   ", "       ", "       ", "       "});
    x = 200;
    y = 340;
    marble = 3;
    marble_color = 2;
    reset_game_state();
    EXPECT_EQ(board[3][3], 1);
    EXPECT_EQ(board[0][0], -1);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(marble, 32);
    EXPECT_EQ(marble_color, 12);
}

TEST_F(Board, CellsLieColumnByColumnInNinetyEightBytes) {
    static_assert(sizeof board == 98);
    const std::int16_t* cells = &board[0][0];
    EXPECT_EQ(&cells[24], &board[3][3]);  // the centre
    EXPECT_EQ(&cells[2], &board[0][2]);   // upper left hole of the left arm
    EXPECT_EQ(&cells[14], &board[2][0]);  // upper left hole of the top arm
}

TEST_F(Board, PositionsDenoteOnlyTheExactCentreOfAHole) {
    set_board(game_test::kStart);
    const struct {
        int X, Y;
        int hole, cell;
    } cases[] = {
        {320, 220, 1, 0},   // the empty centre is still a hole
        {320, 180, 1, 1},   //
        {200, 180, 1, 1},   // column 0, row 2
        {440, 260, 1, 1},   // column 6, row 4
        {200, 100, 0, -1},  // a corner without a hole
        {320, 60, 0, -1},   // above the grid
        {160, 220, 0, -1},  // left of the grid
        {480, 220, 0, -1},  // right of the grid
        {321, 220, 0, -1},  // one pixel off
        {320, 219, 0, -1},  //
        {300, 200, 0, -1},  // between holes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.X << ", " << c.Y << ")");
        EXPECT_EQ(GetXY(c.X, c.Y), c.hole);
        EXPECT_EQ(GetBoard(c.X, c.Y), c.cell);
    }
}

TEST_F(Board, SetBoardWritesHolesOnly) {
    set_board(game_test::kStart);
    SetBoard(440, 220, 0);  // column 6, row 3
    SetBoard(200, 100, 1);  // no hole there
    SetBoard(321, 220, 1);  // denotes nothing
    SetBoard(320, 260, 0);  // column 3, row 4
    SetBoard(320, 220, 1);  // the centre
    EXPECT_EQ(game_test::board_text(),
              (BoardText{"  ooo  ", "  ooo  ", "ooooooo", "oooooo.", "ooo.ooo", "  ooo  ", "  ooo  "}));
}

TEST_F(Board, CheckCountsTheJumpsLeftAndRecountsTheMarbles) {
    const struct {
        const char* label;
        BoardText rows;
        int jumps, marbles;
    } cases[] = {
        {"the start", game_test::kStart, 4, 32},
        {"one marble", {"  ...  ", "  ...  ", ".......", "...o...", ".......", "  ...  ", "  ...  "}, 0, 1},
        {"no marble", {"  ...  ", "  ...  ", ".......", ".......", ".......", "  ...  ", "  ...  "}, 0, 0},
        {"left edge: only the outer one jumps",
         {"  ...  ", "  ...  ", ".......", "oo.....", ".......", "  ...  ", "  ...  "}, 1, 2},
        {"far apart", {"  .o.  ", "  ...  ", ".......", ".......", ".......", "  ...  ", "  o..  "}, 0, 2},
        {"bottom edge: only the lower one jumps",
         {"  ...  ", "  ...  ", ".......", ".......", ".......", "  o..  ", "  o..  "}, 1, 2},
        {"side by side: each over the other", {"  ...  ", "  ...  ", ".......", "..oo...", ".......", "  ...  ", "  ...  "},
         2, 2},
        {"one marble with four jumps", {"  ...  ", "  ...  ", "...o...", "..ooo..", "...o...", "  ...  ", "  ...  "}, 4, 5},
        {"full board: nowhere to land", {"  ooo  ", "  ooo  ", "ooooooo", "ooooooo", "ooooooo", "  ooo  ", "  ooo  "},
         0, 33},
        // Values a loaded file may bring count neither as marbles nor as holes.
        {"a 5 is no landing hole", {"  ...  ", "  ...  ", ".......", "..oo5..", ".......", "  ...  ", "  ...  "}, 1, 2},
        {"a 5 is no marble to jump", {"  ...  ", "  ...  ", ".......", "..o5...", ".......", "  ...  ", "  ...  "}, 0, 1},
        // A loaded layout: a marble next to a missing hole never jumps over it.
        {"no jump over a missing hole", {"  ...  ", "o .o.  ", ".......", ".......", ".......", "  ...  ", "  ...  "}, 0,
         2},
        {"no jump into a missing hole", {"  ...  ", " ooo.  ", ".......", ".......", ".......", "  ...  ", "  ...  "}, 1,
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        set_board(c.rows);
        marble = -7;
        EXPECT_EQ(check(), c.jumps);
        EXPECT_EQ(marble, c.marbles);
        EXPECT_EQ(game_test::board_text(), c.rows);  // the board is left alone
    }
}

}  // namespace
