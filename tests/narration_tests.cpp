// What the page says aloud: the words for each change between two views of
// the game, and whole games followed from those words alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "devices/narration.h"
#include "formats/hole_name.h"
#include "game/game.h"
#include "game_fixture.h"
#include "view/game_view.h"

namespace {

using game_test::BoardText;
using view::GameView;
using view::Screen;
using view::Waiting;

GameView view_of(Waiting waiting, Screen screen, const char* cursor, const BoardText& board = game_test::kStart,
                 const std::string& console_text = "") {
    GameView view;
    view.waiting = waiting;
    view.screen = screen;
    const formats::HoleAt hole = *formats::hole_named(cursor);
    view.cursor_x = static_cast<std::int16_t>(200 + 40 * hole.column);
    view.cursor_y = static_cast<std::int16_t>(100 + 40 * hole.row);
    EXPECT_TRUE(formats::cells_from_picture(board, view.board));
    view.console_text = console_text;
    return view;
}

const BoardText kFull = {"  ooo  ", "  ooo  ", "ooooooo", "ooooooo", "ooooooo", "  ooo  ", "  ooo  "};
// d2 jumped over d3 into the centre.
const BoardText kFirstJump = {"  ooo  ", "  o.o  ", "ooo.ooo", "ooooooo", "ooooooo", "  ooo  ", "  ooo  "};
const BoardText kTwoLeft = {"  ...  ", "  ...  ", ".oo....", ".......", ".......", "  ...  ", "  ...  "};
const BoardText kOneLeft = {"  ...  ", "  ...  ", "...o...", ".......", ".......", "  ...  ", "  ...  "};
const BoardText kLoaded = {"  ...  ", "  ...  ", "..ooo..", "...o...", ".......", "  ...  ", "  ...  "};

const GameView kTitle = view_of(Waiting::any_key, Screen::title, "d1", kFull);
const GameView kPlay = view_of(Waiting::play, Screen::playfield, "d2");
const GameView kPrompt = view_of(Waiting::file_name, Screen::playfield, "d2", game_test::kStart, "File name:");

const struct {
    const char* label;
    GameView before, now;
    const char* said;
} kChanges[] = {
    {"the title comes up", GameView(), kTitle, "The title screen. Any key starts the game"},
    {"the playfield after it", kTitle, view_of(Waiting::play, Screen::playfield, "d1"),
     "The playfield, 32 marbles. d1, marble"},
    {"the cursor moves", view_of(Waiting::play, Screen::playfield, "d1"), kPlay, "d2, marble"},
    {"onto the empty centre", kPlay, view_of(Waiting::play, Screen::playfield, "d4"), "d4, empty"},
    {"the cursor blinks, or the colour changes", kPlay, kPlay, ""},
    {"a marble picked up", kPlay, view_of(Waiting::direction, Screen::playfield, "d2"), "d2 picked up"},
    {"a jump", view_of(Waiting::direction, Screen::playfield, "d2"),
     view_of(Waiting::play, Screen::playfield, "d4", kFirstJump), "d2 over d3 to d4, 31 left"},
    {"a jump refused", view_of(Waiting::direction, Screen::playfield, "d2"), kPlay, "No jump, d2 put down"},
    {"refused, and another marble picked up", view_of(Waiting::direction, Screen::playfield, "d2"),
     view_of(Waiting::direction, Screen::playfield, "d6"), "No jump, d2 put down. d6 picked up"},
    {"the prompt", kPlay, kPrompt, "File name:"},
    {"a letter typed", kPrompt, view_of(Waiting::file_name, Screen::playfield, "d2", game_test::kStart, "File name: g"),
     "g"},
    {"a letter taken back",
     view_of(Waiting::file_name, Screen::playfield, "d2", game_test::kStart, "File name: ga"),
     view_of(Waiting::file_name, Screen::playfield, "d2", game_test::kStart, "File name: g"), "deleted a"},
    {"the prompt wiped", kPrompt, kPlay, "The prompt is gone. d2, marble"},
    {"a load that failed",
     view_of(Waiting::file_name, Screen::playfield, "d2", game_test::kStart, "File name: nothere"),
     view_of(Waiting::play, Screen::playfield, "d2", game_test::kStart, "File name: nothere"),
     "Still on the screen: File name: nothere. d2, marble"},
    {"a board loaded", kPrompt, view_of(Waiting::play, Screen::playfield, "d2", kLoaded),
     "Loaded, 4 marbles. d2, empty"},
    {"the last jump and the rating", view_of(Waiting::direction, Screen::playfield, "c3", kTwoLeft),
     view_of(Waiting::any_key, Screen::playfield, "d3", kOneLeft), "b3 over c3 to d3, 1 left. You Are Intelligent !"},
    {"the question", view_of(Waiting::any_key, Screen::playfield, "d3", kOneLeft),
     view_of(Waiting::yes_or_no, Screen::playfield, "d3", kOneLeft), "Play Again [y/n] :"},
    {"a new game", view_of(Waiting::yes_or_no, Screen::playfield, "d3", kOneLeft),
     view_of(Waiting::play, Screen::playfield, "d3"), "New game, 32 marbles. d3, marble"},
    {"the end", view_of(Waiting::yes_or_no, Screen::playfield, "d3", kOneLeft),
     view_of(Waiting::any_key, Screen::text, "d3", kOneLeft, "Pelligran\nBy : Tavrek Kestro"),
     "The end: Pelligran. By : Tavrek Kestro"},
};

TEST(Narration, SaysInAFewWordsWhatChangedBetweenTwoViews) {
    for (const auto& change : kChanges) {
        EXPECT_EQ(devices::what_changed(change.before, change.now), change.said) << change.label;
    }
}

TEST(Narration, PassesOverTheViewsThatWaitForNoKey) {
    devices::Narration narration;
    EXPECT_EQ(narration.news(view_of(Waiting::direction, Screen::playfield, "d2")),
              "The playfield, 32 marbles. d2 picked up");
    // The tone of a refused jump waits for no key; the refusal is told after it.
    EXPECT_EQ(narration.news(view_of(Waiting::tone, Screen::playfield, "d2")), "");
    EXPECT_EQ(narration.news(kPlay), "No jump, d2 put down");
    EXPECT_EQ(narration.news(kPlay), "");
    // Nor is a wipe told.
    EXPECT_EQ(narration.news(view_of(Waiting::nothing, Screen::playfield, "d2")), "");
    EXPECT_EQ(narration.news(kPlay), "");
}

TEST(Narration, ReadsTheBoardRowByRow) {
    GameView view = view_of(Waiting::direction, Screen::playfield, "d2", kFirstJump);
    EXPECT_EQ(devices::board_aloud(view),
              "Row 1: c1 marble, d1 marble, e1 marble. "
              "Row 2: c2 marble, d2 empty, e2 marble. "
              "Row 3: a3 marble, b3 marble, c3 marble, d3 empty, e3 marble, f3 marble, g3 marble. "
              "Row 4: a4 marble, b4 marble, c4 marble, d4 marble, e4 marble, f4 marble, g4 marble. "
              "Row 5: a5 marble, b5 marble, c5 marble, d5 marble, e5 marble, f5 marble, g5 marble. "
              "Row 6: c6 marble, d6 marble, e6 marble. "
              "Row 7: c7 marble, d7 marble, e7 marble. "
              "31 marbles. The cursor on d2, its marble picked up");
}

// The news at each key the game waits for, as the page hears it.
std::vector<std::string> news_of(const std::string& script) {
    auto device = std::make_shared<devices::HeadlessDevice>(game_test::keys(script));
    devices::Narration narration;
    std::vector<std::string> said;
    device->on_key_wait = [&](const bgi::Frame&, std::int64_t) {
        std::string words = narration.news(view::game_view);
        if (!words.empty()) said.push_back(words);
    };
    reset_game_state();
    testing::internal::CaptureStdout();
    pc::run([&](std::string&) { return device; }, game_main);
    testing::internal::GetCapturedStdout();
    return said;
}

TEST(Narration, TellsAGameFromTheTitleToTheCreditsWithThePromptAndWhatIsTyped) {
    const std::vector<std::string> said =
        news_of("Space Down Enter Down Enter Up s g a Backspace x Esc l q Enter Right Esc Space");
    const std::vector<std::string> expected = {
        "The title screen. Any key starts the game",
        "The playfield, 32 marbles. d1, marble",
        "d2, marble",
        "d2 picked up",
        "d2 over d3 to d4, 31 left",
        "d4 picked up",
        "No jump, d4 put down",
        "File name:",
        "g",
        "a",
        "deleted a",
        "x",
        "The prompt is gone. d4, marble",
        "File name:",
        "q",
        "Still on the screen: File name: q. d4, marble",
        "e4, marble",
        "The end: Pelligran. By : Tavrek Kestro. email : tavrek.kestro@pelligran.example. "
        "pelligran@lists.pelligran.example",
    };
    EXPECT_EQ(said, expected);
}

// A player who hears only the words can follow the whole game: every jump,
// on a board kept from the words alone, is one the rules allow, and the
// count and the rating agree with that board.
TEST(Narration, AWholeGameCanBeFollowedFromTheWordsAlone) {
    std::ifstream file(std::filesystem::path(__FILE__).parent_path() / "scripts" / "win.keys");
    std::stringstream script;
    script << file.rdbuf();
    const std::vector<std::string> said = news_of(script.str());
    BoardText board = game_test::kStart;
    const std::regex jump("([a-g][1-7]) over ([a-g][1-7]) to ([a-g][1-7]), ([0-9]+) left");
    int jumps = 0;
    for (const std::string& words : said) {
        std::smatch m;
        if (!std::regex_search(words, m, jump)) continue;
        const formats::HoleAt from = *formats::hole_named(m[1].str()), over = *formats::hole_named(m[2].str()),
                              to = *formats::hole_named(m[3].str());
        char& f = board[from.row][from.column];
        char& o = board[over.row][over.column];
        char& t = board[to.row][to.column];
        ASSERT_EQ(std::string() + f + o + t, "oo.") << words;
        f = o = '.';
        t = 'o';
        ++jumps;
        int left = 0;
        for (const std::string& row : board) left += static_cast<int>(std::count(row.begin(), row.end(), 'o'));
        EXPECT_EQ(std::stoi(m[4].str()), left) << words;
    }
    EXPECT_EQ(jumps, 31);
    ASSERT_GE(said.size(), 4U);
    const auto end = said.end();
    EXPECT_EQ(end[-4], "b4 over c4 to d4, 1 left. You Are Intelligent !");
    EXPECT_EQ(end[-3], "Play Again [y/n] :");
    EXPECT_EQ(end[-2], "New game, 32 marbles. d4, empty");
    EXPECT_EQ(end[-1].substr(0, 14), "The end: Pelli");
}

}  // namespace
