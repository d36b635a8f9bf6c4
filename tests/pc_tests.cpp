// The PC around the game on the headless device: virtual time, the keyboard
// buffer and its two-code keys, the console word read, start and end of a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bgi/bgi.h"
#include "bgi/frame.h"
#include "devices/headless/headless_device.h"
#include "pc/pc.h"
#include "pc/run.h"
#include "sleep_log.h"

namespace {

using devices::HeadlessDevice;
using formats::ScriptedKey;

constexpr std::uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kBackspace = 0x0E08, kSpace = 0x3920, kUp = 0x4800;

// What a test program saw, for the test to check after the run.
std::vector<long> seen;
std::vector<std::string> words;

void open_graphics() {
    int driver = bgi::DETECT, mode = 0;
    bgi::initgraph(&driver, &mode, "");
}

int run(const std::shared_ptr<HeadlessDevice>& device, void (*program)()) {
    seen.clear();
    words.clear();
    return pc::run([&](std::string&) { return device; }, program);
}

std::vector<ScriptedKey> typed(const std::string& text) {
    // US scan codes are irrelevant to the console read; the character is what counts.
    std::vector<ScriptedKey> keys;
    for (char c : text) {
        if (c == '\r') keys.push_back({kEnter});
        else if (c == '\b') keys.push_back({kBackspace});
        else if (c == ' ') keys.push_back({kSpace});
        else keys.push_back({static_cast<std::uint16_t>(0x1000 | static_cast<unsigned char>(c))});
    }
    return keys;
}

TEST(VirtualTime, DelayAdvancesTheClockWithoutWaiting) {
    auto device = std::make_shared<HeadlessDevice>();
    run(device, [] {
        open_graphics();
        seen.push_back(pc::clock());
        pc::delay(10000);
        seen.push_back(pc::clock());
    });
    EXPECT_EQ(device->now_ms(), 10000);
    EXPECT_EQ(seen, (std::vector<long>{0, 182}));
}

TEST(VirtualTime, ReadingTheSameTickAgainWaitsForTheNextUnlessSomethingWasDrawn) {
    auto device = std::make_shared<HeadlessDevice>(std::vector<ScriptedKey>{{kEnter, 60000}});
    run(device, [] {
        open_graphics();
        seen.push_back(pc::clock());
        seen.push_back(pc::kbhit());
        seen.push_back(pc::clock());  // a busy wait: on to tick 1
        seen.push_back(pc::clock());  // and to tick 2
        bgi::line(0, 0, 1, 1);
        seen.push_back(pc::clock());  // the program did something: no wait
    });
    EXPECT_EQ(seen, (std::vector<long>{0, 0, 1, 2, 2}));
    EXPECT_EQ(device->now_ms(), 110);  // tick 2 starts at 2 / 18.2 s
}

TEST(VirtualTime, AKeyEndsABusyWaitOnTheClockAtOnce) {
    auto device = std::make_shared<HeadlessDevice>(std::vector<ScriptedKey>{{kEnter, 20}});
    run(device, [] {
        open_graphics();
        seen.push_back(pc::clock());
        seen.push_back(pc::clock());
        seen.push_back(pc::kbhit());
    });
    EXPECT_EQ(seen, (std::vector<long>{0, 0, 1}));
    EXPECT_EQ(device->now_ms(), 20);
}

TEST(VirtualTime, ABusyWaitSleepsToTheTickItSaysItWaitsForUntilItDraws) {
    using test_support::Sleep;
    const struct {
        const char* label;
        void (*program)();
        std::vector<Sleep> sleeps;
    } cases[] = {
        {"no tick said: one tick at a time",
         [] {
             open_graphics();
             while (pc::clock() < 3) pc::kbhit();
         },
         {{0, 55}, {55, 110}, {110, 165}}},
        {"at once to the tick said",
         [] {
             open_graphics();
             pc::waiting_for_tick(3);
             while (pc::clock() < 3) pc::kbhit();
         },
         {{0, 165}}},
        {"past it, one tick at a time",
         [] {
             open_graphics();
             pc::waiting_for_tick(2);
             while (pc::clock() < 4) pc::kbhit();
         },
         {{0, 110}, {110, 165}, {165, 220}}},
        {"drawn since it was said: one tick at a time",
         [] {
             open_graphics();
             pc::waiting_for_tick(3);
             bgi::line(0, 0, 1, 1);
             while (pc::clock() < 3) pc::kbhit();
         },
         {{0, 55}, {55, 110}, {110, 165}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto device = std::make_shared<test_support::SleepLog>(std::vector<ScriptedKey>{{kEnter, 60000}});
        run(device, c.program);
        EXPECT_EQ(device->sleeps, c.sleeps);
    }
}

TEST(Keyboard, AKeyWithoutACharacterComesAsZeroThenItsScanCode) {
    auto device = std::make_shared<HeadlessDevice>(std::vector<ScriptedKey>{{kUp}, {kEnter}});
    run(device, [] {
        open_graphics();
        seen.push_back(pc::getch());
        seen.push_back(pc::kbhit() != 0);
        seen.push_back(pc::getch());
        seen.push_back(pc::getch());
    });
    EXPECT_EQ(seen, (std::vector<long>{0, 1, 0x48, 13}));
}

TEST(Keyboard, BioskeyReturnsTheWholeValue) {
    auto device = std::make_shared<HeadlessDevice>(std::vector<ScriptedKey>{{kUp}, {kEnter}});
    run(device, [] {
        open_graphics();
        seen.push_back(pc::bioskey(0));
        seen.push_back(pc::bioskey(0));
    });
    EXPECT_EQ(seen, (std::vector<long>{0x4800, 0x1C0D}));
}

TEST(Keyboard, TheBufferHoldsFifteenKeysAndDropsTheRest) {
    std::vector<ScriptedKey> keys;
    for (int i = 0; i < 20; ++i) keys.push_back({static_cast<std::uint16_t>(0x1E61 + i), 10});
    auto device = std::make_shared<HeadlessDevice>(keys);
    run(device, [] {
        open_graphics();
        pc::delay(100);
        while (pc::kbhit()) seen.push_back(pc::getch());
    });
    ASSERT_EQ(seen.size(), 15u);
    EXPECT_EQ(seen.front(), 0x61);
    EXPECT_EQ(seen.back(), 0x61 + 14);
}

TEST(Keyboard, KeysWithoutATimeArePressedOnlyWhenTheProgramLooks) {
    auto device = std::make_shared<HeadlessDevice>(std::vector<ScriptedKey>{{kEnter}});
    std::vector<std::int64_t> pressed_at;
    device->on_key_wait = [&](const bgi::Frame&, std::int64_t now) { pressed_at.push_back(now); };
    run(device, [] {
        open_graphics();
        pc::delay(1000);
        seen.push_back(pc::getch());
    });
    EXPECT_EQ(seen, (std::vector<long>{13}));
    ASSERT_FALSE(pressed_at.empty());
    EXPECT_EQ(pressed_at.front(), 1000);
}

TEST(Run, EndsWithAClearStatusWhenTheScriptRunsOut) {
    auto device = std::make_shared<HeadlessDevice>(std::vector<ScriptedKey>{{kEnter}});
    const int status = run(device, [] {
        open_graphics();
        for (;;) seen.push_back(pc::getch());
    });
    EXPECT_EQ(status, devices::kScriptRanOut);
    EXPECT_EQ(seen, (std::vector<long>{13}));
}

TEST(Run, EndsAProgramThatPollsForEverOnceTheScriptRanOut) {
    auto device = std::make_shared<HeadlessDevice>();
    const int status = run(device, [] {
        open_graphics();
        while (!pc::kbhit()) {
        }
    });
    EXPECT_EQ(status, devices::kScriptRanOut);
    EXPECT_GE(device->now_ms(), HeadlessDevice::kIdleLimitMs);
}

TEST(Run, EndsAPollingProgramAsSoonWhenItSaysTheTickItWaitsFor) {
    // The end of a script is counted in the program's polls, however long
    // they may sleep.
    auto plain = std::make_shared<HeadlessDevice>();
    auto hinted = std::make_shared<HeadlessDevice>();
    EXPECT_EQ(run(plain,
                  [] {
                      open_graphics();
                      while (!pc::kbhit()) pc::clock();
                  }),
              devices::kScriptRanOut);
    EXPECT_EQ(run(hinted,
                  [] {
                      open_graphics();
                      pc::waiting_for_tick(1000);
                      while (!pc::kbhit()) pc::clock();
                  }),
              devices::kScriptRanOut);
    EXPECT_GE(plain->now_ms(), HeadlessDevice::kIdleLimitMs);
    EXPECT_EQ(hinted->now_ms(), plain->now_ms());
}

TEST(Run, ExitEndsTheRunWithItsStatus) {
    auto device = std::make_shared<HeadlessDevice>();
    EXPECT_EQ(run(device, [] { pc::exit(1); }), 1);
    EXPECT_EQ(run(device, [] { open_graphics(); }), 0);
}

TEST(Run, AFailedGraphicsStartGivesAnErrorCodeAndTheReason) {
    static std::string message;
    const int status = pc::run(
        [](std::string& why) -> std::shared_ptr<devices::Device> {
            why = "no video device";
            return nullptr;
        },
        [] {
            int driver = bgi::DETECT, mode = 0;
            bgi::initgraph(&driver, &mode, "");
            const int code = bgi::graphresult();
            seen.push_back(code);
            message = bgi::grapherrormsg(code);
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen.back(), bgi::grNotDetected);
    EXPECT_NE(message.find("no video device"), std::string::npos);
}

TEST(Run, TonesAreLoggedWithTheirStartFrequencyAndLength) {
    auto device = std::make_shared<HeadlessDevice>();
    run(device, [] {
        open_graphics();
        pc::delay(50);
        pc::sound(800);
        pc::delay(100);
        pc::nosound();
    });
    ASSERT_EQ(device->tones().size(), 1u);
    EXPECT_EQ(device->tones()[0].start_ms, 50);
    EXPECT_EQ(device->tones()[0].hz, 800);
    EXPECT_EQ(device->tones()[0].length_ms, 100);
}

struct WordReadCase {
    const char* name;
    std::string typed;
    std::vector<std::string> words;  // what successive reads give; "<esc>" for a cancel
};

class ConsoleWordRead : public ::testing::TestWithParam<WordReadCase> {};

TEST_P(ConsoleWordRead, GivesTheWordsInOrder) {
    const WordReadCase& c = GetParam();
    auto keys = typed(c.typed);
    if (c.words.back() == "<esc>") keys.push_back({kEsc});
    auto device = std::make_shared<HeadlessDevice>(keys);
    static std::size_t reads;
    reads = c.words.size();
    run(device, [] {
        open_graphics();
        for (std::size_t i = 0; i < reads; ++i) {
            char word[5];
            words.push_back(pc::scanf_word(word, sizeof word) ? word : "<esc>");
        }
    });
    EXPECT_EQ(words, c.words);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleWordRead,
    ::testing::Values(WordReadCase{"TwoWordsOnOneLine", "ab cd\r", {"ab", "cd"}},
                      WordReadCase{"EmptyLinesAndBlanksSkipped", "\r\r  ab\r", {"ab"}},
                      WordReadCase{"BackspaceCorrects", "abx\bc\r", {"abc"}},
                      WordReadCase{"BackspaceOnAnEmptyLineIsIgnored", "\b\bab\r", {"ab"}},
                      WordReadCase{"ALongWordIsSplitAtTheBuffer", "abcdef\r", {"abcd", "ef"}},
                      WordReadCase{"ATabEndsAWord", "ab\tcd \t\r\t\tef\r", {"ab", "cd", "ef"}},
                      WordReadCase{"BackspaceTakesBackATab", "a\t\bb\r", {"ab"}},
                      WordReadCase{"EscCancels", "ab", {"<esc>"}}),
    [](const auto& info) { return info.param.name; });

// A screen that shows where something is put back wrong: stripes of every colour.
void striped_screen() {
    open_graphics();
    for (int c = 0; c < 16; ++c) {
        bgi::setfillstyle(bgi::SOLID_FILL, c);
        bgi::bar(0, c * 30, 639, c * 30 + 29);
    }
}

bgi::Frame screen_after(void (*program)(), const std::vector<ScriptedKey>& keys = {}) {
    run(std::make_shared<HeadlessDevice>(keys), program);
    return bgi::screen();
}

TEST(Console, EchoDrawsAtTheCursorAndBackspaceRestoresWhatWasUnder) {
    const bgi::Frame reference = screen_after([] {
        striped_screen();
        pc::gotoxy(20, 2);
        pc::printf("File name: abc");
    });
    const struct {
        const char* label;
        std::string typed;
    } cases[] = {
        {"a character", "abx\bc\r"},
        {"a Tab", "ab\t\bc\r"},
        {"a line that wrapped", "ab" + std::string(150, 'x') + std::string(150, '\b') + "c\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const bgi::Frame typed_screen = screen_after(
            [] {
                striped_screen();
                pc::gotoxy(20, 2);
                pc::printf("File name: ");
                char word[16];
                pc::scanf_word(word, sizeof word);
            },
            typed(c.typed));
        EXPECT_EQ(typed_screen, reference);
    }
    int lit = 0;
    for (int y = 16; y < 32; ++y)
        for (int x = 152; x < 152 + 14 * 8; ++x) lit += reference[y * 640 + x] != bgi::BLUE;
    EXPECT_GT(lit, 0);
}

void bar_over_the_text() {
    bgi::setfillstyle(bgi::SOLID_FILL, bgi::LIGHTRED);
    bgi::bar(100, 20, 300, 40);
}

TEST(Console, EraseTakesTheTextBackButKeepsWhatWasDrawnOverItSince) {
    // Text over three lines, partly written twice, then a bar over some of it.
    const bgi::Frame reference = screen_after([] {
        striped_screen();
        bar_over_the_text();
    });
    const bgi::Frame erased = screen_after(
        [] {
            striped_screen();
            pc::gotoxy(20, 2);
            pc::printf("%s", std::string(150, 'W').c_str());
            pc::gotoxy(20, 2);
            pc::printf("File name: ");
            char word[8];
            pc::scanf_word(word, sizeof word);  // "ab", and "cd" left over for the next read
            pc::scanf_word(word, sizeof word);  // echoes "cd" where it stands
            bar_over_the_text();
            pc::erase_console_text();
        },
        typed("ab cd\r"));
    EXPECT_EQ(erased, reference);
}

TEST(Console, TextModePrintsToStandardOutputToo) {
    auto device = std::make_shared<HeadlessDevice>();
    ::testing::internal::CaptureStdout();
    run(device, [] {
        open_graphics();
        pc::printf("not on stdout");
        bgi::closegraph();
        pc::printf("\t\tPelligran\n\n");
    });
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\t\tPelligran\n\n");
}

}  // namespace
