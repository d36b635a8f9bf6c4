// The pointer's clicks as keys, for every thing the game may wait for, and
// when those keys are handed over; no device, no game, only its view.
#include "devices/pointer_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "devices/device.h"
#include "devices/input_keys.h"
#include "devices/when_asked.h"
#include "formats/board_picture.h"
#include "formats/cursor_route.h"
#include "formats/key_script.h"
#include "waiting_tag.h"

namespace {

using devices::PointerKey;
using devices::ScreenPoint;
using view::GameView;
using view::Waiting;

const formats::BoardPicture kStart = {"  ooo  ", "  ooo  ", "ooooooo", "ooo.ooo", "ooooooo", "  ooo  ", "  ooo  "};

// The screen position of the hole at column c, row r.
ScreenPoint hole(int c, int r) { return {200 + 40 * c, 100 + 40 * r}; }

GameView view_of(Waiting waiting, ScreenPoint cursor, const formats::BoardPicture& board = kStart) {
    GameView game;
    game.waiting = waiting;
    game.cursor_x = static_cast<std::int16_t>(cursor.x);
    game.cursor_y = static_cast<std::int16_t>(cursor.y);
    EXPECT_TRUE(formats::cells_from_picture(board, game.board));
    return game;
}

// The keys as "Key@what-they-are-for" words, "Down@play Enter@play".
std::string shown(const std::vector<PointerKey>& keys) {
    std::string text;
    for (const PointerKey& k : keys) {
        text += (text.empty() ? "" : " ") + formats::key_token(k.key) + "@" + tag(k.for_waiting);
    }
    return text;
}

struct Case {
    const char* label;
    GameView game;
    ScreenPoint down, up;
    const char* keys;
};

void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(shown(devices::pointer_keys(c.game, c.down, c.up)), c.keys) << c.label;
    }
}

TEST(PointerKeys, AnyKeyIsSpaceWhereverTheClickLands) {
    const GameView title = view_of(Waiting::any_key, hole(3, 0));
    expect_cases({
        {"a click in the middle", title, {320, 240}, {320, 240}, "Space@any"},
        {"a click in a corner", title, {0, 0}, {0, 0}, "Space@any"},
        {"a click on the opposite corner", title, {639, 479}, {639, 479}, "Space@any"},
        {"a drag", title, {100, 100}, {500, 400}, "Space@any"},
    });
}

TEST(PointerKeys, NoKeyForAQuestionANameOrNoWait) {
    for (Waiting waiting : {Waiting::yes_or_no, Waiting::file_name, Waiting::nothing, Waiting::tone}) {
        const GameView game = view_of(waiting, hole(3, 1));
        expect_cases({
            {"a click on a marble", game, hole(3, 1), hole(3, 1), ""},
            {"a click on another marble", game, hole(2, 2), hole(2, 2), ""},
            {"a drag onto a landing hole", game, hole(3, 1), hole(3, 3), ""},
            {"a click off the board", game, {320, 20}, {320, 20}, ""},
        });
    }
}

TEST(PointerKeys, InPlayAClickWalksTheCursorThereAndPicksUpAMarble) {
    const GameView play = view_of(Waiting::play, hole(3, 0));
    expect_cases({
        {"the cursor's own marble", play, hole(3, 0), hole(3, 0), "Enter@play"},
        {"the marble below", play, hole(3, 1), hole(3, 1), "Down@play Enter@play"},
        {"the empty centre", play, hole(3, 3), hole(3, 3), "Down@play Down@play Down@play"},
        {"the marble right of the cursor", play, hole(4, 0), hole(4, 0), "Right@play Enter@play"},
        // A hole takes the square of the board around it, 40 pixels wide.
        {"the left edge of the hole's square", play, {300, 100}, {300, 100}, "Enter@play"},
        {"a pixel further left: the next hole", play, {299, 100}, {299, 100}, "Left@play Enter@play"},
        {"the square's lower right corner", play, {339, 119}, {339, 119}, "Enter@play"},
        {"a pixel lower: the next hole", play, {339, 120}, {339, 120}, "Down@play Enter@play"},
        // A tap that slides a little is a tap where it went down.
        {"a slide into the next hole", play, {301, 140}, {290, 150}, "Down@play Enter@play"},
        {"a slide across the hole's own square", play, {302, 122}, {338, 158}, "Down@play Enter@play"},
    });
    GameView elsewhere = play;
    elsewhere.cursor_x = 0;  // where only a board of another layout would leave it
    expect_cases({{"a cursor on no hole", elsewhere, hole(3, 1), hole(3, 1), ""}});
}

// Where the game moves the cursor for an arrow key, or nothing when the key
// is no arrow or the cursor would leave the holes.
std::optional<formats::Place> walked(const GameView& game, formats::Place at, std::uint16_t key) {
    formats::Place next = at;
    switch (key) {
    case 0x4800: next.row--; break;
    case 0x5000: next.row++; break;
    case 0x4B00: next.column--; break;
    case 0x4D00: next.column++; break;
    default: return std::nullopt;
    }
    const bool hole = next.column >= 0 && next.column < 7 && next.row >= 0 && next.row < 7 &&
                      game.board[next.column][next.row] != -1;
    return hole ? std::optional(next) : std::nullopt;
}

TEST(PointerKeys, TheWalkIsTheShortestOverHolesOnly) {
    const formats::BoardPicture snake = {"ooooooo", "      o", "ooooooo", "o      ", "ooooooo", "       ", "       "};
    const struct {
        const char* label;
        formats::BoardPicture board;
        formats::Place from, to;
        std::size_t arrows;  // then Enter on the marble there
    } cases[] = {
        {"round a corner of the cross", kStart, {3, 0}, {0, 2}, 5},
        {"from one arm to the next", kStart, {2, 6}, {6, 4}, 6},
        {"to the far end of a snake", snake, {0, 0}, {0, 4}, 16},
    };
    for (const auto& c : cases) {
        const GameView game = view_of(Waiting::play, hole(c.from.column, c.from.row), c.board);
        const auto keys = devices::pointer_keys(game, hole(c.to.column, c.to.row), hole(c.to.column, c.to.row));
        ASSERT_EQ(keys.size(), c.arrows + 1) << c.label << ": " << shown(keys);
        formats::Place at = c.from;
        for (std::size_t i = 0; i < c.arrows; ++i) {
            EXPECT_EQ(keys[i].for_waiting, Waiting::play) << c.label;
            const auto next = walked(game, at, keys[i].key);
            ASSERT_TRUE(next) << c.label << ": step " << i << " of " << shown(keys) << " leaves the holes";
            at = *next;
        }
        EXPECT_TRUE(at == c.to) << c.label << ": " << shown(keys);
        EXPECT_EQ(shown({keys.back()}), "Enter@play") << c.label;
    }
}

TEST(PointerKeys, WithAMarblePickedUpAClickJumpsRefusesOrPicksAnother) {
    const GameView picked = view_of(Waiting::direction, hole(3, 1));
    const GameView top = view_of(Waiting::direction, hole(3, 0));
    expect_cases({
        {"its landing hole, empty", picked, hole(3, 3), hole(3, 3), "Down@dir"},
        {"its landing hole, full: the game refuses the jump", top, hole(3, 2), hole(3, 2), "Down@dir"},
        {"the marble itself: put down again", picked, hole(3, 1), hole(3, 1), "Space@dir"},
        {"an empty hole not in reach", top, hole(3, 3), hole(3, 3), "Space@dir"},
        {"another marble", picked, hole(2, 1), hole(2, 1), "Space@dir Left@play Enter@play"},
        {"a marble one hole away in line", picked, hole(3, 2), hole(3, 2), "Space@dir Down@play Enter@play"},
        {"a marble three holes away in line", picked, hole(3, 4), hole(3, 4),
         "Space@dir Down@play Down@play Down@play Enter@play"},
    });
}

TEST(PointerKeys, ADragFromAMarbleIsItsPickAndItsJump) {
    const GameView play = view_of(Waiting::play, hole(3, 1));
    const GameView top = view_of(Waiting::play, hole(3, 0));
    const GameView picked = view_of(Waiting::direction, hole(3, 1));
    expect_cases({
        {"onto its landing hole", play, hole(3, 1), hole(3, 3), "Enter@play Down@dir"},
        {"onto its landing hole, a little off", play, {325, 135}, {310, 228}, "Enter@play Down@dir"},
        {"from a marble away from the cursor", play, hole(4, 1), hole(4, 3), "Right@play Enter@play Down@dir"},
        {"onto a full landing hole: the game refuses the jump", top, hole(3, 0), hole(3, 2), "Enter@play Down@dir"},
        {"onto a place with no hole", play, hole(3, 1), hole(1, 1), ""},
        {"onto a full hole not in line: refused", play, hole(3, 1), hole(4, 2), "Enter@play Space@dir"},
        {"onto a neighbour: refused", play, hole(3, 1), hole(3, 2), "Enter@play Space@dir"},
        {"the picked marble onto its landing hole", picked, hole(3, 1), hole(3, 3), "Down@dir"},
        {"the picked marble onto another hole", picked, hole(3, 1), hole(2, 2), "Space@dir"},
        {"another marble than the picked one", picked, hole(2, 1), hole(2, 3),
         "Space@dir Left@play Enter@play Down@dir"},
        {"from the empty centre", play, hole(3, 3), hole(3, 1), ""},
        {"from a marble, let go off the board", play, hole(3, 1), {80, 150}, ""},
        {"from off the board onto a hole", play, {80, 150}, hole(3, 3), ""},
    });
}

TEST(PointerKeys, PanelsFrameAndBoardEdgesGiveNothing) {
    for (Waiting waiting : {Waiting::play, Waiting::direction}) {
        const GameView game = view_of(waiting, hole(3, 1));
        const ScreenPoint places[] = {
            {80, 150},   // the Keys panel
            {560, 150},  // the Help panel
            {330, 430},  // the counter
            {5, 5},      // the frame
            {320, 60},   // the main window above the board
            {200, 100},  // a corner of the grid without a hole
            {170, 220},  // the board's blue left of the first column's squares
            {470, 220},  // and right of the last
            {320, 370},  // and below the last row's
        };
        for (const ScreenPoint at : places) {
            EXPECT_EQ(shown(devices::pointer_keys(game, at, at)), "")
                << "a click at (" << at.x << ", " << at.y << ") " << tag(waiting);
        }
    }
}

// Takes every key the pointer has for a game that never moves on.
std::string taken(devices::PointerKeys& pointer) {
    std::string text;
    while (const auto key = pointer.next_key(true)) text += (text.empty() ? "" : " ") + formats::key_token(*key);
    return text;
}

TEST(PointerKeysHanded, OnlyWhenTheGameAsksAndOneAtATime) {
    GameView game = view_of(Waiting::play, hole(3, 0));
    devices::PointerKeys pointer(game);
    pointer.press(hole(3, 2));
    pointer.release(hole(3, 2));
    EXPECT_EQ(pointer.next_key(false), std::nullopt);
    EXPECT_EQ(pointer.next_key(true), 0x5000);
    EXPECT_EQ(pointer.next_key(false), std::nullopt);
    EXPECT_EQ(taken(pointer), "Down Enter");
}

TEST(PointerKeysHanded, AClickIsTranslatedByWhatTheGameWaitsForWhenItAsks) {
    GameView game = view_of(Waiting::any_key, hole(3, 0));
    devices::PointerKeys pointer(game);
    // A double click on the rating: the second click comes before the game
    // took the first one's Space, and meets "Play Again [y/n] :".
    for (int i = 0; i < 2; ++i) {
        pointer.press({320, 200});
        pointer.release({320, 200});
    }
    EXPECT_EQ(pointer.next_key(true), 0x3920);
    game.waiting = Waiting::yes_or_no;
    EXPECT_EQ(taken(pointer), "");
    game.waiting = Waiting::play;
    EXPECT_EQ(taken(pointer), "") << "the second click is gone";
}

TEST(PointerKeysHanded, ClicksWhileTheGameWaitsForNoKeyAreDropped) {
    GameView game = view_of(Waiting::nothing, hole(3, 0));
    devices::PointerKeys pointer(game);
    pointer.press(hole(3, 1));
    pointer.release(hole(3, 1));
    pointer.press(hole(3, 1));
    game.waiting = Waiting::play;
    pointer.release(hole(3, 1));  // went down during the wipe
    pointer.press(hole(3, 1));
    game.waiting = Waiting::nothing;
    pointer.release(hole(3, 1));  // let go as the closing wipe began
    game.waiting = Waiting::play;
    EXPECT_EQ(taken(pointer), "");
    pointer.release(hole(3, 1));  // a release with no press
    EXPECT_EQ(taken(pointer), "");
    pointer.press(hole(4, 0));
    pointer.press(hole(3, 1));  // a second press replaces the first
    pointer.release(hole(3, 1));
    EXPECT_EQ(taken(pointer), "Down Enter");
}

TEST(PointerKeysHanded, AKeyWhoseWaitHasPassedGoesWithTheRestOfItsClick) {
    GameView game = view_of(Waiting::play, hole(3, 0));
    devices::PointerKeys pointer(game);
    pointer.press(hole(3, 4));
    pointer.release(hole(3, 4));
    EXPECT_EQ(pointer.next_key(true), 0x5000);
    game.waiting = Waiting::file_name;  // S typed meanwhile: no arrow or Enter for the name
    EXPECT_EQ(pointer.next_key(true), std::nullopt);
    game.waiting = Waiting::play;
    EXPECT_EQ(taken(pointer), "");
    game.cursor_y = 140;
    pointer.press(hole(4, 1));
    pointer.release(hole(4, 1));
    EXPECT_EQ(taken(pointer), "Right Enter") << "the next click plays from where the cursor stands";
}

TEST(PointerKeysHanded, AClickDuringARefusalsToneIsKeptForThePlayAfterIt) {
    GameView game = view_of(Waiting::tone, hole(3, 0));
    devices::PointerKeys pointer(game);
    pointer.press(hole(3, 1));
    pointer.release(hole(3, 1));
    EXPECT_EQ(pointer.next_key(false), std::nullopt) << "the tone's delay asks for no key";
    pointer.press(hole(3, 2));
    game.waiting = Waiting::play;
    pointer.release(hole(3, 2));  // went down during the tone
    EXPECT_EQ(taken(pointer), "Down Enter Down Down Enter") << "both clicks, from where the view has the cursor";
}

TEST(PointerKeysHanded, AClickMadeInPlayGivesNothingAtTheRatingAPromptOrPlayAgain) {
    for (Waiting next : {Waiting::any_key, Waiting::file_name, Waiting::yes_or_no}) {
        for (Waiting made_in : {Waiting::play, Waiting::direction, Waiting::tone}) {
            GameView game = view_of(made_in, hole(3, 0));
            devices::PointerKeys pointer(game);
            pointer.press({320, 200});
            pointer.release({320, 200});
            game.waiting = next;
            EXPECT_EQ(taken(pointer), "") << "made at " << tag(made_in) << ", met " << tag(next);
            game.waiting = Waiting::play;
            EXPECT_EQ(taken(pointer), "") << "made at " << tag(made_in) << ", met " << tag(next) << ": gone";
        }
    }
    GameView rating = view_of(Waiting::any_key, hole(3, 0));
    devices::PointerKeys pointer(rating);
    pointer.press({320, 200});
    pointer.release({320, 200});
    EXPECT_EQ(taken(pointer), "Space") << "a click made at the rating";
}

TEST(PointerKeysHanded, AKeyTypedAfterAClickComesRightAfterItsLastKey) {
    GameView game = view_of(Waiting::play, hole(3, 0));
    devices::PointerKeys pointer(game);
    EXPECT_FALSE(pointer.keep_behind_clicks(0x1C0D)) << "no click waits";
    pointer.press(hole(3, 2));
    pointer.release(hole(3, 2));
    EXPECT_TRUE(pointer.keep_behind_clicks(0x0D2B));
    pointer.press(hole(4, 0));
    pointer.release(hole(4, 0));
    EXPECT_TRUE(pointer.keep_behind_clicks(0x011B));
    const struct {
        bool asks;
        const char* key;  // "" for none
    } calls[] = {
        {false, ""}, {true, "Down"}, {false, ""}, {true, "Down"}, {false, ""}, {true, "Enter"},
        {false, "+"},  // typed after the first click: at once, as typed keys come
        {false, ""},   // the second click waits to be asked for
        {true, "Right"}, {true, "Enter"}, {false, "Esc"}, {true, ""},
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        const auto key = pointer.next_key(calls[i].asks);
        EXPECT_EQ(key ? formats::key_token(*key) : "", calls[i].key) << "call " << i;
    }
    EXPECT_FALSE(pointer.keep_behind_clicks(0x1C0D)) << "every click given";
}

TEST(PointerKeysHanded, KeepsAsManyClicksAsTheKeyBufferHoldsKeysAndDropsTheRest) {
    static_assert(devices::PointerKeys::kMostClicks >= 15, "the PC's key buffer holds 15 keys");
    GameView game = view_of(Waiting::play, hole(3, 0));
    devices::PointerKeys pointer(game);
    for (std::size_t i = 0; i < devices::PointerKeys::kMostClicks + 3; ++i) {
        pointer.press(hole(3, 0));
        pointer.release(hole(3, 0));
    }
    std::size_t enters = 0;
    while (pointer.next_key(true)) ++enters;
    EXPECT_EQ(enters, devices::PointerKeys::kMostClicks);
}

TEST(WhenAsked, ABlockingReadOrAPollAfterOneThatGotNothing) {
    devices::WhenAsked when;
    const struct {
        const char* label;
        std::int64_t deadline_ms;
        bool looking_for_key, asks, hands_a_key;
    } calls[] = {
        {"a blocking read", devices::kForever, true, true, true},
        {"the flush right after it", 100, true, false, false},
        {"the blink's next poll", 100, true, true, false},
        {"and the one after", 120, true, true, true},
        {"a poll after a key", 120, true, false, false},
        {"a delay", 220, false, false, false},
        {"a poll after the delay", 220, true, false, false},
        {"the next poll", 220, true, true, false},
    };
    for (const auto& call : calls) {
        EXPECT_EQ(when.asks(call.deadline_ms, call.looking_for_key), call.asks) << call.label;
        if (call.hands_a_key) when.handed(0x3920);
    }
}

TEST(InputKeys, TypedKeysComeAtOnceInTheirTurnAmongTheClicks) {
    view::GameView game = view_of(Waiting::play, hole(3, 0));
    view::game_view = game;
    devices::InputKeys keys;
    keys.typed(0x0D2B);
    keys.pointer().press(hole(3, 1));
    keys.pointer().release(hole(3, 1));
    keys.typed(0x011B);
    keys.wait_begins(100, true);  // a lone poll: the flush
    EXPECT_EQ(keys.next(), 0x0D2B) << "typed before the click";
    EXPECT_EQ(keys.next(), std::nullopt);
    keys.wait_begins(100, true);  // after a typed key, still no pointer's key
    EXPECT_EQ(keys.next(), std::nullopt);
    keys.wait_begins(100, true);
    EXPECT_EQ(keys.next(), 0x5000);
    keys.wait_begins(devices::kForever, true);
    EXPECT_EQ(keys.next(), 0x1C0D);
    keys.wait_begins(100, true);  // the flush of the jump that follows
    EXPECT_EQ(keys.next(), 0x011B) << "typed after the click";
    view::game_view = {};
}

}  // namespace
