// pelligran-solve: its board held to the game's rules, its answers against
// boards checked by hand and a plain search, every line it prints replayed,
// the census against the published table, the classic boards, and a key
// script played by the headless game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "solver/board64.h"
#include "formats/classic_problems.h"
#include "game/game.h"
#include "game/state.h"
#include "game_fixture.h"
#include "in_folder.h"
#include "formats/board_file.h"
#include "formats/board_picture.h"
#include "game/screen.h"
#include "solver/hint.h"
#include "solver/solver.h"

using namespace solve;
using game_test::BoardText;

namespace {

const Bits kStart = kCrossHoles & ~bit(kCentre);

Board board_of(const BoardText& rows) {
    game_test::set_board(rows);
    return board_from_cells(board);
}

// A board as the game could load it: any layout of holes, marbles in some.
void random_cells(std::mt19937& rng, std::int16_t cells[7][7], int hole_percent, int marble_percent) {
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) {
            const bool hole = static_cast<int>(rng() % 100) < hole_percent;
            cells[c][r] = static_cast<std::int16_t>(!hole ? -1 : static_cast<int>(rng() % 100) < marble_percent ? 1 : 0);
        }
}

// The fewest marbles by trying every jump of every position, on the game's
// own board and by its own rule, remembering positions already settled.
int plain_fewest(std::map<std::vector<std::int16_t>, int>& known) {
    std::vector<std::int16_t> key(&board[0][0], &board[0][0] + 49);
    if (auto it = known.find(key); it != known.end()) return it->second;
    int best = count_marbles();
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) {
            const int X = 200 + 40 * c, Y = 100 + 40 * r;
            if (GetBoard(X, Y) != 1) continue;
            for (const auto& [dx, dy] : {std::pair{40, 0}, {-40, 0}, {0, 40}, {0, -40}}) {
                if (GetBoard(X + 2 * dx, Y + 2 * dy) != 0 || GetBoard(X + dx, Y + dy) != 1) continue;
                SetBoard(X, Y, 0);
                SetBoard(X + dx, Y + dy, 0);
                SetBoard(X + 2 * dx, Y + 2 * dy, 1);
                best = std::min(best, plain_fewest(known));
                SetBoard(X, Y, 1);
                SetBoard(X + dx, Y + dy, 1);
                SetBoard(X + 2 * dx, Y + 2 * dy, 0);
            }
        }
    known[key] = best;
    return best;
}

// Plays a line of moves written as the tool writes them ("d2-d4-f4") on the
// game's board by the game's rule; the number of marbles left, or -1 at the
// first jump the game would refuse.
int replay_on_the_game_board(const std::vector<std::string>& moves) {
    for (const std::string& move : moves) {
        for (std::size_t at = 0; at + 5 <= move.size(); at += 3) {
            const int from = hole_by_name(move.substr(at, 2)), to = hole_by_name(move.substr(at + 3, 2));
            if (from < 0 || to < 0 || move[at + 2] != '-') return -1;
            const int X = 200 + 40 * column_of(from), Y = 100 + 40 * row_of(from);
            const int dx = (column_of(to) - column_of(from)) * 20, dy = (row_of(to) - row_of(from)) * 20;
            if ((dx != 0) == (dy != 0) || std::abs(dx + dy) != 40) return -1;
            if (GetBoard(X, Y) != 1 || GetBoard(X + dx, Y + dy) != 1 || GetBoard(X + 2 * dx, Y + 2 * dy) != 0) return -1;
            SetBoard(X, Y, 0);
            SetBoard(X + dx, Y + dy, 0);
            SetBoard(X + 2 * dx, Y + 2 * dy, 1);
        }
    }
    return count_marbles();
}

// Each jump of a line as "from-to", a move of its own.
std::vector<std::string> jump_texts(const Line& line) {
    std::vector<std::string> texts;
    for (const Jump& j : line) texts.push_back(hole_name(j.from) + "-" + hole_name(j.to));
    return texts;
}

struct ToolRun {
    int status;
    std::string out;
};

ToolRun run_tool(const std::string& arguments) {
    const std::string command = std::string(PELLIGRAN_SOLVE) + " " + arguments + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The moves the tool printed: the lines after "A line of ...".
std::vector<std::string> printed_moves(const std::string& out) {
    std::vector<std::string> moves;
    bool in_line = false;
    for (const std::string& line : lines_of(out)) {
        if (in_line) moves.push_back(line);
        in_line = in_line || line.rfind("A line of ", 0) == 0;
    }
    return moves;
}

std::string answer(const std::string& out, const std::string& question) {
    for (const std::string& line : lines_of(out))
        if (line.rfind(question + ": ", 0) == 0) return line.substr(question.size() + 2);
    return "(not printed)";
}

std::string board_file(const BoardText& rows, const std::string& name) {
    game_test::set_board(rows);
    const std::string path = testing::TempDir() + name;
    EXPECT_EQ(formats::write_board(path.c_str(), board), 1);
    return path;
}

}  // namespace

// ---- The solver's board against the game's rules

TEST(SolverBoard, FindsTheJumpsThatTheGameCountsAndMakesOnRandomBoards) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 2000; ++trial) {
        random_cells(rng, board, 60 + trial % 40, 20 + trial % 70);
        const Board b = board_from_cells(board);
        ASSERT_EQ(count_jumps(b), check()) << trial;
        // Each jump the solver sees is one the game allows, and leaves the same board.
        std::int16_t before[7][7];
        std::memcpy(before, board, sizeof board);
        for_each_jump(b, [&](Jump j) {
            std::memcpy(board, before, sizeof board);
            const int X = 200 + 40 * column_of(j.from), Y = 100 + 40 * row_of(j.from);
            const int dx = (column_of(j.to) - column_of(j.from)) * 20, dy = (row_of(j.to) - row_of(j.from)) * 20;
            ASSERT_EQ(GetBoard(X, Y), 1);
            ASSERT_EQ(GetBoard(X + dx, Y + dy), 1);
            ASSERT_EQ(GetBoard(X + 2 * dx, Y + 2 * dy), 0);
            SetBoard(X, Y, 0);
            SetBoard(X + dx, Y + dy, 0);
            SetBoard(X + 2 * dx, Y + 2 * dy, 1);
            EXPECT_EQ(board_from_cells(board).marbles, b.marbles ^ j.cells());
        });
    }
}

TEST(SolverBoard, CellsOfABoardReadBackAsThatBoard) {
    std::mt19937 rng(13);
    for (int trial = 0; trial < 200; ++trial) {
        random_cells(rng, board, 70, 50);
        std::int16_t cells[7][7];
        cells_from_board(board_from_cells(board), cells);
        EXPECT_EQ(std::memcmp(cells, board, sizeof cells), 0) << trial;
    }
}

void make_each_jump_in_the_game();
std::vector<std::pair<int, int>> attempts;  // (hole, arrow index) tried by MakeMove
std::vector<int> made;                      // MakeMove's answers
std::int16_t attempt_board[7][7];

void make_each_jump_in_the_game() {
    G();
    for (const auto& [hole, arrow] : attempts) {
        std::memcpy(board, attempt_board, sizeof board);
        x = static_cast<std::int16_t>(200 + 40 * column_of(hole));
        y = static_cast<std::int16_t>(100 + 40 * row_of(hole));
        made.push_back(MakeMove(x, y));
    }
}

TEST(SolverBoard, TheGameMakesExactlyTheJumpsTheSolverFinds) {
    // Every marble and arrow tried by the game's own MakeMove, against the solver's jumps.
    const char* arrows[4] = {"Right", "Left", "Down", "Up"};
    std::mt19937 rng(11);
    for (int trial = 0; trial < 20; ++trial) {
        random_cells(rng, attempt_board, 85, 55);
        const Board b = board_from_cells(attempt_board);
        std::set<std::pair<int, int>> solver_jumps;
        for_each_jump(b, [&](Jump j) { solver_jumps.insert({j.from, j.direction()}); });
        attempts.clear();
        made.clear();
        std::string script;
        for (Bits m = b.marbles; m; m &= m - 1)
            for (int d = 0; d < 4; ++d) {
                attempts.push_back({std::countr_zero(m), d});
                script += std::string(arrows[d]) + "\n";
            }
        game_test::run(game_test::keys(script), make_each_jump_in_the_game);
        ASSERT_EQ(made.size(), attempts.size());
        for (std::size_t i = 0; i < attempts.size(); ++i)
            EXPECT_EQ(made[i] == 1, solver_jumps.count(attempts[i]) == 1)
                << hole_name(attempts[i].first) << " " << arrows[attempts[i].second];
    }
}

TEST(SolverBoard, SymmetriesMoveEachHoleAsTheirTablesSay) {
    EXPECT_EQ(symmetry_group(kCrossHoles), 0xFFu);
    for (int s = 0; s < kSymmetries; ++s) {
        Bits forms[kSymmetries];
        const Bits sample = 0x1234567890ABCDULL & kCrossHoles;
        all_symmetries(sample, forms);
        EXPECT_EQ(forms[s], apply_symmetry(s, sample));
        EXPECT_EQ(apply_symmetry(s, kCrossHoles), kCrossHoles);
        for (int h = 0; h < 56; ++h) {
            if (column_of(h) == 7) continue;
            EXPECT_EQ(apply_symmetry(s, bit(h)), bit(apply_symmetry_to_hole(s, h))) << s << " " << h;
            for (int d = 0; d < 4; ++d)
                if (const Bits cells = kJumpImages.cells(0, h, d)) {
                    EXPECT_EQ(kJumpImages.cells(s, h, d), apply_symmetry(s, cells));
                }
        }
    }
    // A layout without the mirror has only the symmetries that keep it.
    EXPECT_EQ(symmetry_group(kCrossHoles | bit(hole_index(0, 0))), 0x11u);
}

TEST(SolverBoard, NoJumpChangesThePositionClass) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 200; ++trial) {
        const Bits m = random_play(rng, static_cast<int>(rng() % 31));
        if (m) {
            EXPECT_EQ(position_class(m), position_class(kCrossHoles & ~bit(kCentre)));
        }
    }
}

// ---- Answers

TEST(Solver, SmallBoardsWithAnswersCheckedByHand) {
    const struct {
        const char* label;
        BoardText board;
        int fewest;
        std::set<std::vector<std::string>> lines;  // every line that leaves the fewest
        int centre;  // can one marble end in d4
    } cases[] = {
        {"one jump left", {"  ...  ", "  ...  ", ".......", ".oo....", ".......", "  ...  ", "  ...  "}, 1, {{"b4-d4"}, {"c4-a4"}}, 1},
        {"no jump", {"  o..  ", "  ...  ", ".......", ".......", ".......", "  ...  ", "  ..o  "}, 2, {{}}, 0},
        {"two marbles apart", {"  ...  ", "  ...  ", ".o.....", ".......", ".....o.", "  ...  ", "  ...  "}, 2, {{}}, 0},
        {"a line of three", {"  ...  ", "  ...  ", ".......", ".ooo...", ".......", "  ...  ", "  ...  "}, 2,
         {{"c4-a4"}, {"c4-e4"}}, 0},
        {"one marble already", {"  ...  ", "  ...  ", ".......", "...o...", ".......", "  ...  ", "  ...  "}, 1, {{}}, 1},
        {"a double jump", {"  ...  ", "  ...  ", ".......", "oo.....", "..o....", "  ...  ", "  ...  "}, 1,
         {{"a4-c4", "c4-c6"}, {"a4-c4", "c5-c3"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Board b = board_of(c.board);
        Solver solver(b.holes, &WinnableTable::built_in());
        const Fewest f = solver.fewest(b.marbles).value();
        EXPECT_EQ(f.marbles, c.fewest);
        EXPECT_EQ(solver.to_one(b.marbles, kCentre).line.has_value(), c.centre == 1);
        EXPECT_EQ(c.lines.count(jump_texts(f.line)), 1u) << testing::PrintToString(jump_texts(f.line));
    }
}

TEST(Solver, FewestEqualsAPlainExhaustiveSearchOnRandomPositions) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 60; ++trial) {
        // Positions of play from 12 marbles down, and boards of any layout.
        std::int16_t cells[7][7];
        if (trial % 2) {
            const Bits m = random_play(rng, 20 + trial % 10);
            if (!m) continue;
            cells_from_board({kCrossHoles, m}, cells);
        } else {
            random_cells(rng, cells, 80, 25);
        }
        const Board b = board_from_cells(cells);
        if (std::popcount(b.marbles) > 12) continue;
        std::memcpy(board, cells, sizeof board);
        std::map<std::vector<std::int16_t>, int> known;
        const int expected = plain_fewest(known);
        Solver solver(b.holes, &WinnableTable::built_in());
        const Fewest f = solver.fewest(b.marbles).value();
        EXPECT_EQ(f.marbles, expected) << trial;
        Bits after = b.marbles;
        for (const Jump& j : f.line) {
            ASSERT_TRUE(b.holes & bit(j.to));
            after ^= j.cells();
        }
        EXPECT_EQ(std::popcount(after), expected);
        EXPECT_EQ(count_jumps({b.holes, after}), 0);
    }
}

TEST(Solver, BoardsOfPlayThatCannotEndWithOneLeaveTheFewestTheCensusSettled) {
    // Boards of play that a search alone takes long over: hundreds of
    // thousands to millions of positions. Their fewest is the census's, as
    // a search without the table found when they were written down. The
    // boards one marble off, which no game reaches, are searched: the
    // table says nothing of them.
    const struct {
        const char* label;
        BoardText board;
        int fewest;
    } cases[] = {
        {"7 jumps in", {"  ooo  ", "  o.o  ", "o.o.o.o", "o..oooo", "o..oooo", "  ooo  ", "  ooo  "}, 3},
        {"7 jumps in, leaving 2", {"  ooo  ", "  oo.  ", "oooo.o.", "o..ooo.", "ooooo.o", "  oo.  ", "  ooo  "}, 2},
        {"9 jumps in", {"  ooo  ", "  .oo  ", "....o..", "ooooo.o", "ooo.ooo", "  o.o  ", "  ooo  "}, 2},
        {"10 jumps in", {"  .oo  ", "  .oo  ", "oo..ooo", "o.o..oo", "o.o.o.o", "  o.o  ", "  ooo  "}, 4},
        {"12 jumps in", {"  ooo  ", "  ..o  ", "oo....o", "o..o..o", "oo.oooo", "  ..o  ", "  ooo  "}, 5},
        {"no game reaches it, 20 marbles", {"  o.o  ", "  ..o  ", "o..oooo", "..o.o..", "ooo.ooo", "  oo.  ", "  oo.  "}, 3},
        {"no game reaches it, 19 marbles", {"  ooo  ", "  o..  ", "o....oo", "o.o.o.o", "o..oooo", "  ..o  ", "  o.o  "}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Board b = board_of(c.board);
        Solver solver(b.holes, &WinnableTable::built_in());
        const Fewest f = solver.fewest(b.marbles).value();
        EXPECT_EQ(f.marbles, c.fewest);
        const ToOne centre = solver.to_one(b.marbles, kCentre);
        EXPECT_TRUE(centre.known);
        EXPECT_FALSE(centre.line.has_value());
        EXPECT_EQ(replay_on_the_game_board(jump_texts(f.line)), c.fewest);
        EXPECT_EQ(check(), 0);
    }
}

TEST(Solver, StopsAtItsBoundWithNotKnownAndKeepsWhatItSettled) {
    // Every hole of the grid, each but the centre with a marble.
    Bits grid = 0;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) grid |= bit(hole_index(c, r));
    const Bits full = grid & ~bit(kCentre);
    Solver bounded(grid, &WinnableTable::built_in(), {10000});
    EXPECT_FALSE(bounded.fewest(full).has_value());
    EXPECT_EQ(bounded.positions_searched(), 10000u);
    // The centre is of another class than the board: that much is known at once.
    EXPECT_TRUE(bounded.to_one(full, kCentre).known);
    // No hole is of the class of these 48 marbles; of 47, with one more hole
    // empty, some are, and a line to one there is past the bound too.
    Bits fewer = 0;
    int same_class = -1;
    for (Bits r = full; r && same_class < 0; r &= r - 1)
        for (Bits h = grid; h && same_class < 0; h &= h - 1)
            if (position_class(h & -h) == position_class(full & ~(r & -r))) {
                fewer = full & ~(r & -r);
                same_class = std::countr_zero(h);
            }
    ASSERT_GE(same_class, 0);
    EXPECT_FALSE(bounded.to_one(fewer, same_class).known);
    EXPECT_EQ(bounded.positions_searched(), 10000u);

    // A board that takes tens of thousands of positions, within the bound
    // and past it; what the table answers needs no search at all.
    const Board hard = board_of({"  o.o  ", "  ..o  ", "o..oooo", "..o.o..", "ooo.ooo", "  oo.  ", "  oo.  "});
    Solver small(hard.holes, &WinnableTable::built_in(), {100});
    EXPECT_FALSE(small.fewest(hard.marbles).has_value());
    Solver enough(hard.holes, &WinnableTable::built_in());
    EXPECT_EQ(enough.fewest(hard.marbles).value().marbles, 3);
    EXPECT_LT(enough.positions_searched(), kSearchBound.positions);
    Solver no_search(kCrossHoles, &WinnableTable::built_in(), {1});
    const ToOne start = no_search.to_one(kCrossHoles & ~bit(kCentre), kCentre);
    EXPECT_TRUE(start.known && start.line && start.line->size() == 31);
    EXPECT_EQ(no_search.positions_searched(), 0u);
}

TEST(Solver, StopsAtItsNextPositionOnceToldToAndAnswersWhatNeedsNoSearch) {
    Bits grid = 0;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) grid |= bit(hole_index(c, r));
    std::atomic<bool> stop{true};
    // Boards that need a search work through no position: the grid's, far
    // past the bound, and the cross with the top hole empty, which no game
    // reaches. The table still answers the start.
    Solver on_the_grid(grid, &WinnableTable::built_in(), {kSearchBound.positions, &stop});
    EXPECT_FALSE(on_the_grid.fewest(grid & ~bit(kCentre)).has_value());
    EXPECT_EQ(on_the_grid.positions_searched(), 0u);
    Solver on_the_cross(kCrossHoles, &WinnableTable::built_in(), {kSearchBound.positions, &stop});
    EXPECT_FALSE(on_the_cross.fewest(kCrossHoles & ~bit(hole_index(3, 0))).has_value());
    EXPECT_FALSE(on_the_cross.to_one(kCrossHoles & ~bit(hole_index(3, 0)), hole_index(3, 0)).known);
    EXPECT_EQ(on_the_cross.positions_searched(), 0u);
    EXPECT_EQ(on_the_cross.fewest(kStart).value().marbles, 1);
    // Let go, the same solver searches again.
    stop = false;
    EXPECT_TRUE(on_the_cross.to_one(kCrossHoles & ~bit(hole_index(3, 0)), hole_index(3, 0)).known);
}

// ---- The table

namespace {

std::string table_bytes() {
    std::ifstream in(PELLIGRAN_WINNABLE_TABLE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

WinnableTable table_over(const std::string& bytes) {
    return WinnableTable(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

void put_word(std::string& bytes, std::size_t at, std::uint32_t word) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(word >> (8 * i));
}

std::uint32_t word_at(const std::string& bytes, std::size_t at) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) word |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return word;
}

// Where the header of the table file keeps what it says of itself.
constexpr std::size_t kLevelsSettled = 4, kSets = 8, kFirstSetHeader = 12, kSetHeader = 4 + 16 * 16;

}  // namespace

TEST(Table, ReadsAsItIsOrNotAtAllWhenItsHeaderDoesNotAddUp) {
    const std::string real = table_bytes();
    ASSERT_FALSE(table_over(real).empty());
    const struct {
        const char* label;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"a set's fewest 0", [](std::string& b) { put_word(b, kFirstSetHeader + kSetHeader, 0); }},
        {"a set's fewest 0xFFFFFFFF", [](std::string& b) { put_word(b, kFirstSetHeader + kSetHeader, 0xFFFFFFFF); }},
        {"the first set's fewest 2", [](std::string& b) { put_word(b, kFirstSetHeader, 2); }},
        {"two sets of one fewest",
         [](std::string& b) { put_word(b, kFirstSetHeader + 2 * kSetHeader, b[kFirstSetHeader + kSetHeader]); }},
        {"200 levels settled", [](std::string& b) { put_word(b, kLevelsSettled, 200); }},
        {"no sets", [](std::string& b) { put_word(b, kSets, 0); }},
        {"more sets than the file holds", [](std::string& b) { put_word(b, kSets, 0xFFFFFFFF); }},
        {"a run longer than the file", [](std::string& b) { put_word(b, kFirstSetHeader + 8, 0xFFFFFFF0); }},
        {"a byte more", [](std::string& b) { b += '\0'; }},
        {"a byte less", [](std::string& b) { b.pop_back(); }},
        {"the header alone", [](std::string& b) { b.resize(kFirstSetHeader); }},
        {"another magic word", [](std::string& b) { b[0] = 'X'; }},
    };
    for (const auto& c : cases) {
        std::string damaged = real;
        c.damage(damaged);
        EXPECT_TRUE(table_over(damaged).empty()) << c.label;
    }
}

TEST(Table, ATableThatContradictsItselfLeavesTheAnswerNotKnownInsteadOfLoopingForEver) {
    const Bits after_one = kStart ^ Jump{hole_index(1, 3), hole_index(3, 3)}.cells();
    // The start can end in the centre, the table says, and none of the
    // positions its jumps lead to can: the walk down the table finds no step.
    LevelSets only_the_start(kWinnableTableLevels);
    only_the_start[0] = {canonical(kStart, 0xFF)};
    const std::string walk_stops = encode_winnable_table(only_the_start, {});
    // A position a jump in leaves 3 at best, the table says, and every
    // position after it leaves 2: the line that keeps 3 finds no step.
    std::vector<LevelSets> leaving(4, LevelSets(kWinnableTableLevels));
    leaving[3][1] = {canonical(after_one, 0xFF)};
    const std::string line_stops = encode_winnable_table(only_the_start, leaving);
    for (const auto& [label, bytes, board] : {std::tuple{"the walk", walk_stops, kStart},
                                              std::tuple{"the line of the fewest", line_stops, after_one}}) {
        const WinnableTable table = table_over(bytes);
        ASSERT_FALSE(table.empty()) << label;
        EXPECT_EQ(hint_for({kCrossHoles, board}, &table).answer, Hint::Answer::not_known) << label;
    }
}

TEST(Table, NoDamageBehindAGoodHeaderKeepsTheSolverFromAnswering) {
    // The start, a board of 25 marbles and boards of random play, on which
    // such damage kept the walks down the table going for ever. Each is
    // asked within a small bound, all a search without the table gets here;
    // the answers given are legal.
    std::vector<Bits> boards = {kStart, board_of({"  ooo  ", "  ooo  ", "..o.ooo", "o..oo.o", "ooooo.o", "  o.o  ",
                                                  "  ooo  "})
                                            .marbles};
    std::mt19937_64 rng(28);
    for (int jumps = 1; jumps <= 14; ++jumps)
        for (int n = 0; n < 4; ++n) boards.push_back(random_play(rng, jumps));
    const std::string real = table_bytes();
    // The runs lie behind the sets' headers, set by set, 32 a set; a run's
    // length is the second word of its entry in its set's header.
    const std::size_t runs_start = kFirstSetHeader + kSetHeader * word_at(real, kSets);
    const auto run_length = [&](std::size_t run) {
        return word_at(real, kFirstSetHeader + kSetHeader * (run / 32) + 8 + 8 * (run % 32));
    };
    // The bytes of a level's two runs in a set.
    const auto level_runs = [&](std::size_t set, std::size_t level) {
        std::size_t at = runs_start;
        for (std::size_t run = 0; run < 32 * set + 2 * level; ++run) at += run_length(run);
        return std::pair{at, at + run_length(32 * set + 2 * level) + run_length(32 * set + 2 * level + 1)};
    };
    const struct {
        const char* label;
        std::pair<std::size_t, std::size_t> zeroed;  // or 50 bytes flipped, when empty
    } cases[] = {
        {"everything behind the sets' headers zeroed", {runs_start, real.size()}},
        {"a level of the positions that end in the centre zeroed", level_runs(0, 5)},
        {"a level of the positions that leave 3 zeroed", level_runs(1, 12)},
        {"50 bytes flipped", {}},
    };
    for (const auto& c : cases) {
        std::string damaged = real;
        if (c.zeroed.first < c.zeroed.second) {
            std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(c.zeroed.first),
                      damaged.begin() + static_cast<std::ptrdiff_t>(c.zeroed.second), '\0');
        } else {
            std::mt19937 flips(50);
            for (int i = 0; i < 50; ++i) damaged[3000 + flips() % (damaged.size() - 3000)] ^= '\xFF';
        }
        const WinnableTable table = table_over(damaged);
        ASSERT_FALSE(table.empty()) << c.label << ": the header is good, only the content is damaged";
        for (const Bits marbles : boards) {
            const Board b{kCrossHoles, marbles};
            const Hint hint = hint_for(b, &table, {20000});
            if (hint.answer == Hint::Answer::not_known || hint.answer == Hint::Answer::no_jump) continue;
            bool legal = false;
            for_each_jump(b, [&](Jump j) { legal = legal || (j.from == hint.next.from && j.to == hint.next.to); });
            EXPECT_TRUE(legal) << c.label << ": " << hint_text(hint);
        }
    }
}

// ---- The hint

namespace {

// The boards the hint is asked of: the start and a won game's first jumps,
// boards that leave more, none that jumps, and one past a tiny bound.
struct HintCase {
    const char* label;
    BoardText board;
    const char* text;  // the whole sentence, or its start where the next jump may vary
};

Bits after_jumps(Bits marbles, const Line& line, std::size_t jumps) {
    for (std::size_t i = 0; i < jumps; ++i) marbles ^= line[i].cells();
    return marbles;
}

}  // namespace

TEST(Hint, SaysWhatCanStillBeLeftAndAJumpThatKeepsItWithAndWithoutTheTable) {
    const WinnableTable none({});
    const Line won = Solver(kCrossHoles, &WinnableTable::built_in()).fewest(kStart).value().line;
    std::vector<std::pair<std::string, Bits>> played;
    for (std::size_t jumps : {0, 1, 3, 10, 20, 28}) played.push_back({std::to_string(jumps) + " jumps of a won game",
                                                                    after_jumps(kStart, won, jumps)});
    const HintCase cases[] = {
        {"7 jumps in, leaving 3", {"  ooo  ", "  o.o  ", "o.o.o.o", "o..oooo", "o..oooo", "  ooo  ", "  ooo  "},
         "From here the fewest is 3 marbles. Next: "},
        {"12 jumps in, leaving 5", {"  ooo  ", "  ..o  ", "oo....o", "o..o..o", "oo.oooo", "  ..o  ", "  ooo  "},
         "From here the fewest is 5 marbles. Next: "},
        {"one, but not in the centre", {"  ...  ", "  ...  ", ".......", ".....oo", ".......", "  ...  ", "  ...  "},
         "One marble can still be left, but not in the centre. Next: g4-e4."},
        {"one jump to the centre", {"  ...  ", "  ...  ", ".......", ".oo....", ".......", "  ...  ", "  ...  "},
         "One marble can still be left, in the centre. Next: b4-d4."},
        {"no jump", {"  o..  ", "  ...  ", ".......", ".......", ".......", "  ...  ", "  ..o  "}, "No jump is left."},
        {"one marble", {"  ...  ", "  ...  ", ".......", "...o...", ".......", "  ...  ", "  ...  "}, "No jump is left."},
    };
    std::vector<std::tuple<std::string, Board, std::string>> boards;
    for (const auto& [label, marbles] : played)
        boards.emplace_back(label, Board{kCrossHoles, marbles}, "One marble can still be left, in the centre. Next: ");
    for (const HintCase& c : cases) boards.emplace_back(c.label, board_of(c.board), c.text);
    for (const auto& [label, b, text] : boards) {
        SCOPED_TRACE(label);
        const Hint with = hint_for(b, &WinnableTable::built_in());
        const std::string said = hint_text(with);
        EXPECT_EQ(said.substr(0, std::string(text).size()), text) << said;
        const Hint without = hint_for(b, &none);
        if (without.answer != Hint::Answer::not_known) {
            EXPECT_EQ(without.answer, with.answer);
            EXPECT_EQ(without.fewest, with.fewest);
        }
        if (with.answer == Hint::Answer::no_jump) continue;
        // The next jump is one of the board's and keeps the answer.
        bool legal = false;
        for_each_jump(b, [&](Jump j) { legal = legal || (j.from == with.next.from && j.to == with.next.to); });
        EXPECT_TRUE(legal) << said;
        const Board next{b.holes, b.marbles ^ with.next.cells()};
        EXPECT_EQ(Solver(b.holes, &WinnableTable::built_in()).fewest(next.marbles).value().marbles, with.fewest);
        const Hint then = hint_for(next, &WinnableTable::built_in());
        EXPECT_TRUE(then.answer == Hint::Answer::no_jump || then.answer == with.answer) << hint_text(then);
    }
}

TEST(Hint, IsNotKnownPastTheBoundWhereTheTableCannotAnswer) {
    const WinnableTable none({});
    // The start, without the table, far past a bound of 10 positions; with
    // it, within a bound of 1.
    EXPECT_EQ(hint_text(hint_for({kCrossHoles, kStart}, &none, {10})),
              "Not known: the search stopped at its bound of 10 positions.");
    EXPECT_EQ(hint_for({kCrossHoles, kStart}, &WinnableTable::built_in(), {1}).answer, Hint::Answer::one_in_centre);
    // A board off the cross, which the table never answers.
    Bits grid = 0;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) grid |= bit(hole_index(c, r));
    EXPECT_EQ(hint_for({grid, grid & ~bit(kCentre)}, &WinnableTable::built_in(), {1000}).answer,
              Hint::Answer::not_known);
}

// ---- The tool

TEST(Tool, EveryPrintedLineReplaysOnTheGameBoardAndLeavesWhatItSays) {
    std::mt19937 rng(9);
    std::vector<std::string> files;
    for (const auto& p : formats::kClassicProblems) files.push_back(std::string(PELLIGRAN_BOARDS) + "/" + p.name + ".board");
    for (int trial = 0; trial < 12; ++trial) {
        const Bits m = random_play(rng, 8 + 2 * trial);
        if (!m) continue;
        std::int16_t cells[7][7];
        cells_from_board({kCrossHoles, m}, cells);
        files.push_back(board_file(formats::picture_of_cells(cells), "played" + std::to_string(trial) + ".board"));
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const ToolRun run = run_tool(file);
        ASSERT_EQ(run.status, 0);
        std::int16_t cells[7][7];
        ASSERT_EQ(formats::read_board(file.c_str(), cells), 1);
        std::memcpy(board, cells, sizeof board);
        const int fewest = std::stoi(answer(run.out, "Fewest marbles that can be left"));
        EXPECT_EQ(replay_on_the_game_board(printed_moves(run.out)), fewest);
        EXPECT_EQ(check(), 0);
        EXPECT_EQ(answer(run.out, "One marble can be left"), fewest == 1 ? "yes" : "no");
    }
}

TEST(Tool, TargetHoleGivesALineEndingThereOrSaysThereIsNone) {
    const std::string cross = std::string(PELLIGRAN_BOARDS) + "/cross.board";
    const struct {
        const char* hole;
        bool possible;
    } cases[] = {{"d4", true}, {"d1", true}, {"d7", false}, {"a4", false}, {"a1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hole);
        const ToolRun run = run_tool("--target " + std::string(c.hole) + " " + cross);
        ASSERT_EQ(run.status, 0);
        if (c.possible) {
            std::int16_t cells[7][7];
            ASSERT_EQ(formats::read_board(cross.c_str(), cells), 1);
            std::memcpy(board, cells, sizeof board);
            EXPECT_EQ(replay_on_the_game_board(printed_moves(run.out)), 1);
            EXPECT_EQ(board[c.hole[0] - 'a'][c.hole[1] - '1'], 1);
        } else {
            EXPECT_NE(run.out.find(std::string("No line leaves one marble in ") + c.hole + "."), std::string::npos)
                << run.out;
        }
    }
}

TEST(Tool, RefusesWhatTheGameWouldNotLoadWithOneLineAndStatusTwo) {
    const std::string bad = testing::TempDir() + "short.board";
    std::ofstream(bad) << "not a board";
    const std::string command = std::string(PELLIGRAN_SOLVE) + " " + bad + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    char buffer[512] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 2);
    const std::string said(buffer, n);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("short.board"), std::string::npos);
    EXPECT_EQ(run_tool("--target z9 " + bad).status, 2);
    EXPECT_EQ(run_tool("").status, 2);
}

TEST(Tool, JsonGivesTheSameAnswers) {
    const ToolRun run = run_tool("--json " + std::string(PELLIGRAN_BOARDS) + "/cross.board");
    ASSERT_EQ(run.status, 0);
    const auto answer = nlohmann::json::parse(run.out);
    EXPECT_EQ(answer["marbles"], 6);
    EXPECT_EQ(answer["fewest"], 1);
    EXPECT_EQ(answer["one_marble"], true);
    EXPECT_EQ(answer["one_marble_in_centre"], true);
    EXPECT_EQ(answer["ends_in"], "d4");
    EXPECT_EQ(answer["rating"], "You Are Intelligent !");
    EXPECT_TRUE(answer["line"].is_array() && !answer["line"].empty());
}

// A file name is the player's, in any bytes; the answer stays JSON.
TEST(Tool, SaysTheHintOfTheGameInWordsAndInJson) {
    std::mt19937 rng(3);
    for (int trial = 0; trial < 8; ++trial) {
        const Bits m = trial == 0 ? kStart : random_play(rng, 4 * trial);
        if (!m) continue;
        std::int16_t cells[7][7];
        cells_from_board({kCrossHoles, m}, cells);
        const std::string file = board_file(formats::picture_of_cells(cells), "hint" + std::to_string(trial) + ".board");
        const std::string expected = hint_text(hint_for({kCrossHoles, m}, &WinnableTable::built_in()));
        EXPECT_EQ(answer(run_tool(file).out, "Hint"), expected);
        EXPECT_EQ(nlohmann::json::parse(run_tool("--json " + file).out)["hint"], expected);
    }
    // Past the tool's bound, the hint's "not known" names it: every hole of
    // the grid, each but the centre with a marble.
    const std::string grid = board_file({"ooooooo", "ooooooo", "ooooooo", "ooo.ooo", "ooooooo", "ooooooo", "ooooooo"},
                                        "grid.board");
    EXPECT_EQ(answer(run_tool("--max-positions 1000 " + grid).out, "Hint"),
              "Not known: the search stopped at its bound of 1000 positions.");
}

TEST(Tool, JsonOfAFileNameThatIsNoUtf8IsStillJson) {
    const std::string name = testing::TempDir() + "caf\xe9.board";
    std::filesystem::copy_file(std::string(PELLIGRAN_BOARDS) + "/cross.board", name,
                               std::filesystem::copy_options::overwrite_existing);
    const ToolRun run = run_tool("--json '" + name + "'");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(nlohmann::json::accept(run.out)) << run.out;
}

// ---- The classic problems

TEST(ClassicBoards, EachFileIsItsPictureAndEndsWithOneMarbleInItsHole) {
    for (const auto& p : formats::kClassicProblems) {
        SCOPED_TRACE(p.name);
        const std::string file = std::string(PELLIGRAN_BOARDS) + "/" + p.name + ".board";
        std::int16_t cells[7][7];
        ASSERT_EQ(formats::read_board(file.c_str(), cells), 1);
        std::memcpy(board, cells, sizeof board);
        EXPECT_EQ(game_test::board_text(), p.rows);
        const ToolRun run = run_tool("--target " + std::string(p.last_hole) + " " + file);
        ASSERT_EQ(run.status, 0);
        EXPECT_EQ(answer(run.out, "One marble can be left"), "yes");
        EXPECT_EQ(replay_on_the_game_board(printed_moves(run.out)), 1);
        EXPECT_EQ(board[p.last_hole[0] - 'a'][p.last_hole[1] - '1'], 1);
    }
}

// ---- The census

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Census, MatchesThePublishedTableLineByLine) {
    const std::string table = testing::TempDir() + "winnable.table";
    const ToolRun run = run_tool("--census --threads 4 --table " + table);
    ASSERT_EQ(run.status, 0);
    // The table compiled into the solver is this census's own.
    EXPECT_TRUE(file_bytes(table) == file_bytes(PELLIGRAN_WINNABLE_TABLE)) << "remake src/solver/winnable.table";
    const std::vector<unsigned long long> by_moves = {1,       1,       2,       9,       47,      263,    1452,  7772,
                                                      38150,   164297,  585567,  1641177, 3426496, 5111387, 5327135,
                                                      3909899, 2093768, 843917,  255301,  57579,   10037,  1268,  148, 15};
    const std::vector<std::string> lines = lines_of(run.out);
    const auto moves_table = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("By moves", 0) == 0; });
    ASSERT_NE(moves_table, lines.end());
    for (std::size_t m = 0; m < by_moves.size(); ++m) {
        std::istringstream row(*(moves_table + 2 + static_cast<std::ptrdiff_t>(m)));
        unsigned long long moves = 0, positions = 0;
        row >> moves >> positions;
        EXPECT_EQ(moves, m);
        EXPECT_EQ(positions, by_moves[m]) << "after " << m << " moves";
    }
    EXPECT_EQ(*(moves_table + 2 + static_cast<std::ptrdiff_t>(by_moves.size())), "total   23475688");
    // The table by jumps adds up to the same, from 32 marbles down to 1.
    unsigned long long by_jumps = 0, jumps_rows = 0;
    std::vector<std::pair<unsigned long long, unsigned long long>> positions_and_to_one;
    for (auto it = lines.begin() + 4; it != moves_table && it->rfind("total", 0) != 0; ++it, ++jumps_rows) {
        std::istringstream row(*it);
        unsigned long long jumps = 0, marbles = 0, positions = 0, to_one = 0, to_centre = 0;
        row >> jumps >> marbles >> positions >> to_one >> to_centre;
        positions_and_to_one.push_back({positions, to_one});
        EXPECT_EQ(jumps + marbles, 32u);
        // The solver counts on this: before the last jump, every position
        // that can end with one marble can end with it in the centre.
        if (marbles > 1) {
            EXPECT_EQ(to_one, to_centre) << "after " << jumps << " jumps";
        }
        by_jumps += positions;
    }
    EXPECT_EQ(jumps_rows, 32u);
    EXPECT_EQ(by_jumps, 23475688u);
    // Every position of a level under one fewest, those that leave one as counted above.
    const auto fewest_table = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("By the fewest marbles", 0) == 0;
    });
    ASSERT_GE(lines.end() - fewest_table, 2 + 32);
    for (std::size_t j = 0; j < positions_and_to_one.size(); ++j) {
        std::istringstream row(*(fewest_table + 2 + static_cast<std::ptrdiff_t>(j)));
        unsigned long long jumps = 0, to_one = 0, positions = 0;
        row >> jumps >> to_one;
        positions = to_one;
        for (unsigned long long more; row >> more;) positions += more;
        EXPECT_EQ(jumps, j);
        EXPECT_EQ(to_one, positions_and_to_one[j].second) << "after " << j << " jumps";
        EXPECT_EQ(positions, positions_and_to_one[j].first) << "after " << j << " jumps";
    }
    EXPECT_NE(run.out.find("Can still be brought down to one marble: "), std::string::npos);
}

// ---- A key script played by the game

namespace {
BoardText rated_board;
void rate_the_given_board() {
    G();
    Background();
    game_test::set_board(rated_board);
    DrawBoard();
    check();
    finish();
}
}  // namespace

TEST(Keys, TheHeadlessGamePlaysTheScriptToTheCounterAndRatingPromised) {
    const struct {
        const char* board;
        int left;
    } cases[] = {{"boards/cross.board", 1}, {"boards/fireplace.board", 1}, {"two.board", 2}};
    const std::string folder = testing::TempDir() + "keys/";
    std::filesystem::create_directories(folder + "boards");
    for (const auto& p : formats::kClassicProblems)
        std::filesystem::copy_file(std::string(PELLIGRAN_BOARDS) + "/" + p.name + ".board",
                                   folder + "boards/" + p.name + ".board",
                                   std::filesystem::copy_options::overwrite_existing);
    const InFolder in(folder);
    game_test::set_board({"  ...  ", "  o..  ", ".......", ".......", ".......", "  .o.  ", "  .o.  "});
    ASSERT_EQ(formats::write_board("two.board", board), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        const ToolRun solved = run_tool(std::string("--keys solution.keys ") + c.board);
        ASSERT_EQ(solved.status, 0);
        EXPECT_EQ(std::stoi(answer(solved.out, "Fewest marbles that can be left")), c.left);
        std::ifstream script("solution.keys");
        const std::string text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
        const game_test::Run played = game_test::run(game_test::keys(text), game_main);
        EXPECT_EQ(played.status, devices::kScriptRanOut);
        EXPECT_EQ(count_marbles(), c.left);
        ASSERT_FALSE(played.key_waits.empty());
        const bgi::Frame shown = played.key_waits.back();
        EXPECT_EQ(game_test::counter_shown(shown), c.left);
        // The rating dialog, as the game itself draws it for this board.
        rated_board = game_test::board_text();
        const game_test::Run rated = game_test::run(game_test::keys("Space"), rate_the_given_board);
        ASSERT_FALSE(rated.key_waits.empty());
        for (int py = 155; py <= 240; ++py)
            for (int px = 220; px <= 425; ++px)
                ASSERT_EQ(game_test::at(shown, px, py), game_test::at(rated.key_waits[0], px, py)) << px << ", " << py;
    }
}
