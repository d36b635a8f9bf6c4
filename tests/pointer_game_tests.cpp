// The game played with the pointer: the view the game fills in before each
// key it reads, and whole games of clicks and drags on a device that has
// nothing but a pointer and a few keys, through the same hand-over as the
// window's and the page's, recorded and replayed key for key.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devices/input_keys.h"
#include "devices/recording.h"
#include "formats/files.h"
#include "formats/key_script.h"
#include "game/game.h"
#include "game/state.h"
#include "game_fixture.h"
#include "pc/run.h"
#include "view/game_view.h"
#include "waiting_tag.h"

namespace {

using game_test::BoardText;
using devices::ScreenPoint;
using view::Waiting;

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// ---- The view

// What the view says the game waits for at each key of `script`, and while
// virtual time passes, each change once; checks the cursor and the board
// the view shows at each key.
struct Waits {
    std::string at_keys, while_time_passes;
};

Waits waits(std::string_view script, void (*program)()) {
    std::vector<std::string> at_keys, passing;
    auto device = std::make_shared<devices::HeadlessDevice>(game_test::keys(script));
    device->on_key_wait = [&](const bgi::Frame&, std::int64_t) {
        const view::GameView& shown = view::game_view;
        at_keys.push_back(tag(shown.waiting));
        EXPECT_EQ(shown.cursor_x, x) << at_keys.size();
        EXPECT_EQ(shown.cursor_y, y) << at_keys.size();
        EXPECT_EQ(formats::picture_of_cells(shown.board), game_test::board_text()) << at_keys.size();
    };
    device->on_clock_advance = [&](const bgi::Frame&, std::int64_t, std::int64_t) {
        const std::string now = tag(view::game_view.waiting);
        if (passing.empty() || passing.back() != now) passing.push_back(now);
    };
    reset_game_state();
    testing::internal::CaptureStdout();
    pc::run([&](std::string&) { return device; }, program);
    testing::internal::GetCapturedStdout();
    return {joined(at_keys), joined(passing)};
}

TEST(GameView, SaysWhatTheGameWaitsForAtEveryKeyItReadsWithTheCursorAndBoard) {
    // A jump, a refused one with its beep, a save prompt left with Esc, Esc.
    const Waits seen = waits("Space Down Enter Down Enter Up s Esc Esc Space", game_main);
    EXPECT_EQ(seen.at_keys, "any play play dir play dir play name play any");
    // The title's wipe, the cursor's blink, the beep, the blink, the closing wipes.
    EXPECT_EQ(seen.while_time_passes, "nothing play tone play nothing");
}

BoardText given_board;

void play_on_the_given_board() {
    G();
    game_test::set_board(given_board);
    Init();
}

TEST(GameView, SaysWhenTheGameAsksForAnyKeyAndForYesOrNo) {
    given_board = {"  ...  ", "  ...  ", ".......", ".......", ".......", "  ...  ", "  .oo  "};
    const Waits seen = waits("Down*6 Right Enter Left Space y Esc", play_on_the_given_board);
    EXPECT_EQ(seen.at_keys, "play play play play play play play play dir any yn play");
}

// ---- Games played with the pointer

// What a player does at a moment: the pointer goes down or up, or a key.
struct Deed {
    std::int64_t at_ms;
    enum Kind { press, release, key } kind;
    ScreenPoint at{};
    std::uint16_t pc_key = 0;
};

std::vector<Deed> click(std::int64_t at_ms, ScreenPoint at) {
    return {{at_ms, Deed::press, at}, {at_ms, Deed::release, at}};
}

std::vector<Deed> drag(std::int64_t at_ms, ScreenPoint from, ScreenPoint to) {
    return {{at_ms, Deed::press, from}, {at_ms + 100, Deed::release, to}};
}

std::vector<Deed> key(std::int64_t at_ms, std::uint16_t pc_key) { return {{at_ms, Deed::key, {}, pc_key}}; }

// A window with a pointer and a keyboard on a virtual clock: each deed comes
// at its time, and its keys go through the window's own hand-over.
class PointerWindow final : public devices::Device {
public:
    explicit PointerWindow(const std::vector<std::vector<Deed>>& deeds) {
        for (const auto& group : deeds) deeds_.insert(deeds_.end(), group.begin(), group.end());
    }

    std::int64_t now_ms() override { return now_; }
    void present(const bgi::Frame&) override {}
    void tone(int hz) override {
        if (hz > 0) ++beeps;
    }

    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms, bool looking_for_key) override {
        return wait(deadline_ms, looking_for_key, devices::kForever);
    }

    // As in the window, a click's keys end a polling wait at the program's next poll.
    std::optional<std::uint16_t> next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) override {
        return wait(deadline_ms, true, next_poll_ms);
    }

    int beeps = 0;
    std::vector<std::int64_t> snapshot_ms;
    std::map<std::int64_t, bgi::Frame> frames;  // as the fixture's run takes them

private:
    static constexpr std::int64_t kIdleMs = 2000;

    std::optional<std::uint16_t> wait(std::int64_t deadline_ms, bool looking_for_key, std::int64_t next_poll_ms) {
        keys_.wait_begins(deadline_ms, looking_for_key);
        for (;;) {
            if (const auto key = keys_.next()) return key;
            if (deeds_.empty()) {
                if (deadline_ms == devices::kForever || (looking_for_key && now_ >= last_deed_ms_ + kIdleMs)) {
                    throw devices::RunEnded{devices::kScriptRanOut};  // the player is done
                }
            }
            const std::int64_t ends = keys_.wait_for_a_poll() ? std::min(deadline_ms, next_poll_ms) : deadline_ms;
            if (deeds_.empty() || deeds_.front().at_ms > ends) {
                advance_to(ends);
                return std::nullopt;
            }
            const Deed deed = deeds_.front();
            deeds_.pop_front();
            advance_to(deed.at_ms);
            last_deed_ms_ = now_;
            if (deed.kind == Deed::press) keys_.pointer().press(deed.at);
            if (deed.kind == Deed::release) keys_.pointer().release(deed.at);
            if (deed.kind == Deed::key) keys_.typed(deed.pc_key);
        }
    }

    void advance_to(std::int64_t ms) {
        if (ms <= now_) return;
        for (std::int64_t at : snapshot_ms)
            if (now_ < at && at <= ms) frames[at] = bgi::screen();
        now_ = ms;
    }

    std::int64_t now_ = 0;
    std::int64_t last_deed_ms_ = 0;
    std::deque<Deed> deeds_;
    devices::InputKeys keys_;
};

// A game played with deeds, with every key the game received recorded.
class PointerGame : public testing::Test {
protected:
    void TearDown() override { std::remove(recording_.c_str()); }

    int play(const std::vector<std::vector<Deed>>& deeds, const std::vector<std::int64_t>& snapshot_ms = {},
             void (*program)() = game_main) {
        window_ = std::make_shared<PointerWindow>(deeds);
        window_->snapshot_ms = snapshot_ms;
        const int out = formats::open_output(recording_.c_str());
        auto recording = std::make_shared<devices::RecordingDevice>(window_, out, true, nullptr);
        reset_game_state();
        testing::internal::CaptureStdout();
        const int status = pc::run([&](std::string&) { return recording; }, program);
        output_ = testing::internal::GetCapturedStdout();
        close(out);
        return status;
    }

    std::vector<formats::ScriptedKey> recorded() const {
        std::ifstream in(recording_);
        std::ostringstream text;
        text << in.rdbuf();
        return game_test::keys(text.str());
    }

    std::string recorded_names() const {
        std::vector<std::string> names;
        for (const auto& k : recorded()) names.push_back(formats::key_token(k.key));
        return joined(names);
    }

    const std::string recording_ = testing::TempDir() + "pelligran-pointer-" + std::to_string(getpid()) + "-" +
                                   testing::UnitTest::GetInstance()->current_test_info()->name() + ".keys";
    std::shared_ptr<PointerWindow> window_;
    std::string output_;
};

ScreenPoint hole(int c, int r) { return {200 + 40 * c, 100 + 40 * r}; }

const BoardText kStart = game_test::kStart;

std::string script_file(const char* name) {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "scripts" / name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The jumps of the won game in win.clicks: the marble's hole, the landing hole.
std::vector<std::pair<ScreenPoint, ScreenPoint>> winning_jumps() {
    std::istringstream in(script_file("win.clicks"));
    std::vector<std::pair<ScreenPoint, ScreenPoint>> jumps;
    std::string line;
    while (std::getline(in, line)) {
        ScreenPoint from{}, to{};
        if (line.empty() || line[0] == '#') continue;
        EXPECT_EQ(std::sscanf(line.c_str(), "%d,%d %d,%d", &from.x, &from.y, &to.x, &to.y), 4) << line;
        jumps.push_back({from, to});
    }
    EXPECT_EQ(jumps.size(), 31U);
    return jumps;
}

constexpr std::uint16_t kN = 0x316E;

// The title, 31 jumps, a double click at the rating, n, and a click on the credits.
std::vector<std::vector<Deed>> winning_game(bool by_drags) {
    std::vector<std::vector<Deed>> deeds = {click(100, {320, 240})};
    std::int64_t at = 2000;  // the title's wipe is over
    for (const auto& [from, to] : winning_jumps()) {
        if (by_drags) {
            deeds.push_back(drag(at, from, to));
        } else {
            deeds.push_back(click(at, from));
            deeds.push_back(click(at + 100, to));
        }
        at += 300;
    }
    deeds.push_back(click(at + 400, {320, 200}));
    deeds.push_back(click(at + 450, {320, 200}));
    deeds.push_back(key(at + 1000, kN));
    deeds.push_back(click(at + 6000, {320, 240}));  // the closing wipes take 4 s
    return deeds;
}

TEST_F(PointerGame, WonByClicksAndReplayedKeyForKeyFromTheRecording) {
    std::vector<std::int64_t> times;
    for (std::int64_t ms = 250; ms < 17000; ms += 250) times.push_back(ms);
    EXPECT_EQ(play(winning_game(false), times), 0);
    EXPECT_EQ(count_marbles(), 1);
    EXPECT_EQ(board[3][3], 1);
    EXPECT_EQ(window_->beeps, 0);
    const std::string names = recorded_names();
    // The rating's click is Space; the second click of the double click
    // meets "Play Again [y/n] :" and gives nothing, so n answers.
    EXPECT_TRUE(names.ends_with("Enter Right Space n Space")) << names;

    const game_test::Run replay = game_test::run(recorded(), game_main, times);
    EXPECT_EQ(replay.status, 0);
    EXPECT_EQ(replay.output, output_);
    for (std::int64_t ms : times) {
        ASSERT_TRUE(window_->frames.count(ms) && replay.frames.count(ms)) << ms;
        EXPECT_TRUE(window_->frames.at(ms) == replay.frames.at(ms)) << "the screens at " << ms << " ms differ";
    }
}

TEST_F(PointerGame, WonByDrags) {
    EXPECT_EQ(play(winning_game(true)), 0);
    EXPECT_EQ(count_marbles(), 1);
    EXPECT_EQ(board[3][3], 1);
    EXPECT_EQ(window_->beeps, 0);
    // A drag is a click on the marble and one on its landing hole, down to
    // the keys they give.
    const std::string dragged = recorded_names();
    EXPECT_EQ(play(winning_game(false)), 0);
    EXPECT_EQ(recorded_names(), dragged);
}

TEST_F(PointerGame, DragsOntoFullHolesAreRefusedWithABeepAndChangeNothing) {
    EXPECT_EQ(play({click(100, {320, 240}), drag(2000, hole(3, 0), hole(3, 2)), drag(2500, hole(3, 1), hole(4, 2))}),
              devices::kScriptRanOut);
    EXPECT_EQ(recorded_names(), "Space Enter Down Down Enter Space");
    EXPECT_EQ(window_->beeps, 2);
    EXPECT_EQ(game_test::board_text(), kStart);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 140);
}

TEST_F(PointerGame, ARefusedPickGivesWayToTheMarbleClicked) {
    EXPECT_EQ(play({click(100, {320, 240}), click(2000, hole(3, 1)), click(2500, hole(1, 3)), click(3000, hole(3, 3))}),
              devices::kScriptRanOut);
    EXPECT_EQ(window_->beeps, 1);
    EXPECT_EQ(game_test::board_text(),
              (BoardText{"  ooo  ", "  ooo  ", "ooooooo", "o..oooo", "ooooooo", "  ooo  ", "  ooo  "}));
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 220);
}

TEST_F(PointerGame, ClicksOffTheHolesAndDuringTheWipeGiveNoKey) {
    EXPECT_EQ(play({click(100, {320, 240}), click(600, hole(3, 1)), click(2000, {80, 150}), click(2100, {560, 150}),
                    click(2200, {330, 430}), click(2300, {5, 5}), click(2400, {200, 100})}),
              devices::kScriptRanOut);
    EXPECT_EQ(recorded_names(), "Space");
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 100);
}

// The screen position of a hole as pelligran-solve names it: "d2" is the
// fourth column from the left, the second row from the top.
ScreenPoint named_hole(std::string_view name) { return hole(name[0] - 'a', name[1] - '1'); }

bool cursor_on(std::string_view name) { return x == named_hole(name).x && y == named_hole(name).y; }

// A key typed while a click's keys wait goes into the key buffer right after
// the click's last key, as if typed ahead: a jump's flush takes one code of
// it, and never a key of a click.
TEST_F(PointerGame, AKeyTypedAfterAClickMeetsTheJumpsFlushAsOneTypedAhead) {
    const std::uint16_t kPlus = 0x0D2B, kRight = 0x4D00;
    const struct {
        const char* label;
        std::vector<std::vector<Deed>> after_the_drag;
        int colour;
        const char* cursor;
        Waiting waiting;
    } cases[] = {
        {"+ while the drag's keys wait: flushed", {key(2000, kPlus)}, 12, "d4", Waiting::play},
        {"+ a second later: the next colour", {key(3000, kPlus)}, 13, "d4", Waiting::play},
        {"Right: its 0 flushed, its scan code moves the cursor", {key(2000, kRight)}, 12, "e4", Waiting::play},
        {"a click: its walk and Enter", {click(2000, named_hole("d5"))}, 12, "d5", Waiting::direction},
        {"+ and a click: the + flushed, the click's keys all given", {key(2000, kPlus), click(2000, named_hole("d5"))},
         12, "d5", Waiting::direction},
    };
    for (const auto& c : cases) {
        // The drag's keys walk the cursor to d2, pick its marble up and jump it into d4.
        std::vector<std::vector<Deed>> deeds = {click(100, {320, 240}),
                                                {{2000, Deed::press, named_hole("d2")},
                                                 {2000, Deed::release, named_hole("d4")}}};
        deeds.insert(deeds.end(), c.after_the_drag.begin(), c.after_the_drag.end());
        EXPECT_EQ(play(deeds), devices::kScriptRanOut) << c.label;
        EXPECT_EQ(game_test::board_text(),
                  (BoardText{"  ooo  ", "  o.o  ", "ooo.ooo", "ooooooo", "ooooooo", "  ooo  ", "  ooo  "}))
            << c.label;
        EXPECT_EQ(marble_color, c.colour) << c.label;
        EXPECT_TRUE(cursor_on(c.cursor)) << c.label << ": the cursor is on " << x << ", " << y;
        EXPECT_EQ(tag(view::game_view.waiting), tag(c.waiting)) << c.label;
        EXPECT_EQ(window_->beeps, 0) << c.label;
    }
}

// A click made while the last jump is made is no answer to the rating.
TEST_F(PointerGame, AClickMadeWhileTheGameIsBusyIsDroppedAtTheRating) {
    given_board = {"  ...  ", "  ...  ", ".......", ".......", ".......", "  ...  ", "  .oo  "};
    EXPECT_EQ(play({{{1000, Deed::press, named_hole("e7")}, {1000, Deed::release, named_hole("c7")}},
                    click(1000, {320, 200}), key(2000, kN)},
                   {}, play_on_the_given_board),
              devices::kScriptRanOut);
    const std::string names = recorded_names();
    EXPECT_TRUE(names.ends_with("Enter Left n")) << names;
    EXPECT_EQ(tag(view::game_view.waiting), tag(Waiting::yes_or_no)) << "n went to the rating";
}

// Deeds written as in quick.deeds, one a line ("click b4", "drag d2 d4",
// "key Right"), the first at `from_ms` and each next `gap_ms` later; a drag
// is let go half a gap after it went down.
std::vector<std::vector<Deed>> deeds_in_turn(const std::string& text, std::int64_t from_ms, std::int64_t gap_ms) {
    std::vector<std::vector<Deed>> deeds;
    std::istringstream lines(text);
    std::string line;
    for (std::int64_t at = from_ms; std::getline(lines, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string kind, first, second;
        if (!(words >> kind >> first)) continue;
        if (kind == "click") {
            deeds.push_back(click(at, named_hole(first)));
        } else if (kind == "drag" && words >> second) {
            deeds.push_back(
                {{at, Deed::press, named_hole(first)}, {at + gap_ms / 2, Deed::release, named_hole(second)}});
        } else if (kind == "key" && formats::key_by_name(first)) {
            deeds.push_back(key(at, *formats::key_by_name(first)));
        } else {
            ADD_FAILURE() << "no deed: " << line;
        }
        at += gap_ms;
    }
    return deeds;
}

// The title's click, then the deeds from the first playfield on.
std::vector<std::vector<Deed>> from_the_playfield(const std::string& text, std::int64_t gap_ms) {
    std::vector<std::vector<Deed>> deeds = deeds_in_turn(text, 2000, gap_ms);
    deeds.insert(deeds.begin(), click(100, {320, 240}));
    return deeds;
}

// Deeds made a second apart, and the same deeds in quick turn, each while
// the game is still busy with the one before: with the refusal's tone, a
// jump, a cursor's walk. Every one counts, in the order made.
TEST_F(PointerGame, DeedsInQuickTurnDoWhatTheyDoOneAtATime) {
    const struct {
        const char* label;
        std::string deeds;
        BoardText board;
        const char* cursor;
        int beeps;
    } cases[] = {
        {"a key typed during a click's walk jumps the marble the click picks up", "click b4\nkey Right",
         {"  ooo  ", "  ooo  ", "ooooooo", "o..oooo", "ooooooo", "  ooo  ", "  ooo  "}, "d4", 0},
        {"clicks right after two refused drags", "drag d2 d4\ndrag d6 d4\ndrag b4 d4\nclick d5\nclick d3",
         {"  ooo  ", "  o.o  ", "ooooooo", "ooo.ooo", "ooo.ooo", "  ooo  ", "  ooo  "}, "d3", 2},
        {"clicks right after jumps, with walks", "click d2\nclick d4\nclick b3\nclick d3\nclick c1\nclick c3",
         {"  .oo  ", "  ..o  ", "o.ooooo", "ooooooo", "ooooooo", "  ooo  ", "  ooo  "}, "c3", 0},
        {"a click that refuses a pick and picks another, and a click right after", "click d2\nclick d6\nclick d4",
         {"  ooo  ", "  ooo  ", "ooooooo", "ooooooo", "ooo.ooo", "  o.o  ", "  ooo  "}, "d4", 1},
        {"the deeds of quick.deeds", script_file("quick.deeds"),
         {"  ooo  ", "  ooo  ", "ooooooo", "o.oo.oo", "ooo.ooo", "  o.o  ", "  ooo  "}, "d4", 3},
    };
    for (const auto& c : cases) {
        std::string one_at_a_time;
        for (const std::int64_t gap_ms : {1000, 250, 120, 60, 30, 10}) {
            const std::string what = std::string(c.label) + ", " + std::to_string(gap_ms) + " ms apart";
            EXPECT_EQ(play(from_the_playfield(c.deeds, gap_ms)), devices::kScriptRanOut) << what;
            EXPECT_EQ(game_test::board_text(), c.board) << what;
            EXPECT_TRUE(cursor_on(c.cursor)) << what << ": the cursor is on " << x << ", " << y;
            EXPECT_EQ(window_->beeps, c.beeps) << what;
            if (one_at_a_time.empty()) one_at_a_time = recorded_names();
            EXPECT_EQ(recorded_names(), one_at_a_time) << what;
        }
    }
}

// The key script that the window's and the page's end-to-end tests hold
// their quick clicks and taps to.
TEST_F(PointerGame, TheQuickDeedsGiveTheKeysOfTheirScript) {
    EXPECT_EQ(play(from_the_playfield(script_file("quick.deeds"), 1000)), devices::kScriptRanOut);
    std::vector<std::string> names;
    for (const auto& k : game_test::keys(script_file("quick.keys"))) names.push_back(formats::key_token(k.key));
    EXPECT_EQ(recorded_names(), joined(names));
}

}  // namespace
