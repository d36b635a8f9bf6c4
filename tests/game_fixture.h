// Helpers for the tests of the game and its screen: boards written as text,
// key scripts, headless runs with snapshots at chosen moments, and reading
// the seven-segment counter back off the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bgi/frame.h"
#include "devices/headless/headless_device.h"
#include "formats/board_picture.h"
#include "formats/key_script.h"
#include "game/state.h"
#include "pc/run.h"

namespace game_test {

inline int at(const bgi::Frame& frame, int px, int py) {
    return frame[static_cast<std::size_t>(py * bgi::kScreenWidth + px)];
}
inline int at(int px, int py) { return at(bgi::screen(), px, py); }

// The game's board as a picture of text, seven rows top to bottom.
using BoardText = formats::BoardPicture;

inline void set_board(const BoardText& rows) {
    EXPECT_TRUE(formats::cells_from_picture(rows, board)) << "no picture of a board: " << testing::PrintToString(rows);
}

inline BoardText board_text() { return formats::picture_of_cells(board); }

// The position a game starts from, centre empty.
inline const BoardText kStart = {"  ooo  ", "  ooo  ", "ooooooo", "ooo.ooo", "ooooooo", "  ooo  ", "  ooo  "};

inline std::vector<formats::ScriptedKey> keys(std::string_view script) {
    formats::KeyScriptError error{};
    auto parsed = formats::parse_key_script(script, error);
    EXPECT_TRUE(parsed) << "key script line " << error.line << ": " << error.message;
    return parsed ? *parsed : std::vector<formats::ScriptedKey>{};
}

// What a headless run left behind, besides the globals.
struct Run {
    int status = -1;
    std::shared_ptr<devices::HeadlessDevice> device;
    std::vector<bgi::Frame> key_waits;          // before each untimed key, then at the end
    std::map<std::int64_t, bgi::Frame> frames;  // the screen at each asked-for time
    std::string output;                              // standard output
};

// Runs `program` on a headless device from the game's starting state. The
// screen "at" a time is the one shown while virtual time passed it, so a
// snapshot at a key's own time is the screen just before that key.
inline Run run(std::shared_ptr<devices::HeadlessDevice> device, void (*program)(),
               const std::vector<std::int64_t>& snapshot_ms = {}) {
    Run result;
    result.device = std::move(device);
    result.device->on_key_wait = [&result](const bgi::Frame& frame, std::int64_t) {
        result.key_waits.push_back(frame);
    };
    result.device->on_clock_advance = [&](const bgi::Frame& frame, std::int64_t from, std::int64_t to) {
        for (std::int64_t ms : snapshot_ms)
            if (from < ms && ms <= to) result.frames[ms] = frame;
    };
    reset_game_state();
    testing::internal::CaptureStdout();
    result.status = pc::run([&](std::string&) { return result.device; }, program);
    result.output = testing::internal::GetCapturedStdout();
    result.device->on_key_wait = nullptr;
    result.device->on_clock_advance = nullptr;
    return result;
}

inline Run run(const std::vector<formats::ScriptedKey>& script, void (*program)(),
               const std::vector<std::int64_t>& snapshot_ms = {}) {
    return run(std::make_shared<devices::HeadlessDevice>(script), program, snapshot_ms);
}

// The segments a..g of a counter digit as bits 0..6, probed at the middle
// of each; the digit's box has its reference corner at (left, top).
inline int segments_lit(const bgi::Frame& frame, int left, int top) {
    const int probe[7][2] = {{5, 0}, {11, 5}, {11, 15}, {5, 20}, {-1, 15}, {-1, 5}, {5, 10}};
    int mask = 0;
    for (int s = 0; s < 7; s++)
        if (at(frame, left + probe[s][0], top + probe[s][1]) == 10) mask |= 1 << s;
    return mask;
}

// The usual seven-segment patterns, but the 7 also lights its upper left f.
inline constexpr int kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x27, 0x7F, 0x6F};

inline int digit_shown(const bgi::Frame& frame, int left, int top) {
    const int mask = segments_lit(frame, left, top);
    for (int d = 0; d < 10; d++)
        if (kDigitSegments[d] == mask) return d;
    return mask == 0 ? -1 : -2;  // -1 blank, -2 no digit
}

// The number the game's counter at (360, 425) shows, -1 for a blank field.
inline int counter_shown(const bgi::Frame& frame) {
    const int tens = digit_shown(frame, 360, 425), units = digit_shown(frame, 375, 425);
    if (tens == -1 && units == -1) return -1;
    if (tens < 0 || units < 0) return -2;
    return tens * 10 + units;
}

}  // namespace game_test
