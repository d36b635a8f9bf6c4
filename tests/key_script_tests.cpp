// Reading key scripts for headless runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "formats/key_script.h"

namespace {

using formats::kWhenAsked;
using formats::parse_key_script;

std::vector<std::pair<std::uint16_t, std::int64_t>> parse(std::string_view text) {
    formats::KeyScriptError error{};
    auto keys = parse_key_script(text, error);
    EXPECT_TRUE(keys) << error.line << ": " << error.message;
    std::vector<std::pair<std::uint16_t, std::int64_t>> out;
    if (keys) for (auto k : *keys) out.emplace_back(k.key, k.at_ms);
    return out;
}

TEST(KeyScript, ReadsNamesValuesTextsRepeatsAndTimes) {
    const auto keys = parse("# start\n  Down*2 Enter\n0x4D00 \"s1\"\n@1500 Esc\n+ - H h\n");
    const std::vector<std::pair<std::uint16_t, std::int64_t>> expected = {
        {0x5000, kWhenAsked}, {0x5000, kWhenAsked}, {0x1C0D, kWhenAsked}, {0x4D00, kWhenAsked},
        {0x1F73, kWhenAsked}, {0x0231, kWhenAsked}, {0x011B, 1500},       {0x0D2B, kWhenAsked},
        {0x0C2D, kWhenAsked}, {0x2348, kWhenAsked}, {0x2368, kWhenAsked}};
    EXPECT_EQ(keys, expected);
}

TEST(KeyScript, KnowsEveryKeyOfTheGame) {
    struct Case {
        const char* name;
        std::uint16_t value;
    };
    const Case cases[] = {{"Up", 0x4800},  {"Down", 0x5000}, {"Left", 0x4B00},  {"Right", 0x4D00},
                          {"Enter", 0x1C0D}, {"Esc", 0x011B},  {"Del", 0x5300},   {"S", 0x1F53},
                          {"s", 0x1F73},   {"L", 0x264C},    {"l", 0x266C},     {"y", 0x1579},
                          {"Y", 0x1559},   {"n", 0x316E},    {"F10", 0x4400},   {"Backspace", 0x0E08},
                          {"Space", 0x3920}, {"\\", 0x2B5C}, {"?", 0x353F},     {"`", 0x2960}};
    for (const Case& c : cases) EXPECT_EQ(formats::key_by_name(c.name), c.value) << c.name;
}

TEST(KeyScript, WritesEveryKeySoThatItReadsBackTheSame) {
    for (unsigned value = 0; value <= 0xFFFF; ++value) {
        const auto key = static_cast<std::uint16_t>(value);
        const std::string token = formats::key_token(key);
        EXPECT_EQ(parse("@7 " + token), (std::vector<std::pair<std::uint16_t, std::int64_t>>{{key, 7}})) << token;
    }
    EXPECT_EQ(formats::key_token(0x1C0D), "Enter");
    EXPECT_EQ(formats::key_token(0x1E61), "a");
    EXPECT_EQ(formats::key_token(0x0340), "0x0340");  // '@' would read as a time
    EXPECT_EQ(formats::key_token(0x1E00), "0x1E00");  // Alt+A
}

TEST(KeyScript, ReportsTheLineOfAMistake) {
    std::string too_many = "Up\n";
    for (int i = 0; i < 11; ++i) too_many += "Enter*100000 ";
    const std::vector<std::pair<std::string, int>> cases = {
        {"Enter\nFoo\n", 2},   {"\"abc", 1},         {"@x Enter", 1},           {"Enter*0", 1},
        {"0x10000", 1},         {"@100 Esc @50 Esc", 1}, {"@100 Up Down @50 Esc", 1}, {"Enter\n\n@10\n", 3},
        {"\"\xC3\xA9\"", 1},     {too_many, 2}};
    for (const auto& [text, line] : cases) {
        formats::KeyScriptError error{};
        EXPECT_FALSE(parse_key_script(text, error)) << text.substr(0, 40);
        EXPECT_EQ(error.line, line) << text.substr(0, 40);
        EXPECT_FALSE(error.message.empty());
    }
}

// A script's own bytes in a message are shown printable: an escape sequence
// cannot reach the terminal, nor a NUL cut the message short.
TEST(KeyScript, ShowsTheScriptsBytesPrintableInItsMessages) {
    const struct {
        std::string text, message;
    } cases[] = {
        {"Space \x1b[31mred", "unknown key '\\x1b[31mred'"},
        {std::string("Sp\0ace", 6), "unknown key 'Sp\\x00ace'"},
        {"\"a\x7f\"", "no key types '\\x7f'"},
        {"@1\x1b]0;title\x07 Esc", "bad time '@1\\x1b]0;title\\x07'"},
        {"caf\xc3\xa9", "unknown key 'caf\xc3\xa9'"},
    };
    for (const auto& c : cases) {
        formats::KeyScriptError error{};
        EXPECT_FALSE(parse_key_script(c.text, error));
        EXPECT_EQ(error.message, c.message);
    }
}

// A script file up to the limit is read; one past it, or one that cannot be
// read, is refused in one line with the reason.
TEST(KeyScript, ReadsAFileUpToItsLimitAndSaysWhyItCannot) {
    const std::string path = testing::TempDir() + "pelligran-limit-" + std::to_string(getpid()) + ".keys";
    std::string text = "Space Esc\n";
    while (text.size() + 32 <= formats::kMaxKeyScriptBytes) text += "# a comment line of thirty-two.\n";
    text.resize(formats::kMaxKeyScriptBytes, '\n');
    std::ofstream(path, std::ios::binary) << text;
    std::string why;
    const auto keys = formats::read_key_script(path, why);
    ASSERT_TRUE(keys) << why;
    EXPECT_EQ(keys->keys.size(), 2u);

    std::ofstream(path, std::ios::binary | std::ios::app) << "\n";
    EXPECT_FALSE(formats::read_key_script(path, why));
    EXPECT_EQ(why, path + ": more than 8 MiB, the most a key script may hold");
    std::remove(path.c_str());
    EXPECT_FALSE(formats::read_key_script(path, why));
    EXPECT_EQ(why, path + ": No such file or directory");
    EXPECT_FALSE(formats::read_key_script("/dev/zero", why));
    EXPECT_EQ(why, "/dev/zero: more than 8 MiB, the most a key script may hold");
}

// A script file whose last line has no line end, as a full disk or a kill
// leaves one: the line still plays when it reads; when it does not, it is
// left out and named, and the lines before it play. A fault elsewhere is
// still a script refused.
TEST(KeyScript, LeavesOutAnUnendedLastLineThatDoesNotReadAndKeepsTheLinesBeforeIt) {
    const std::string path = testing::TempDir() + "pelligran-cut-" + std::to_string(getpid()) + ".keys";
    struct Case {
        std::string text;
        std::optional<std::size_t> keys;  // kept, or nothing for a script refused
        std::string said;                 // the line left out, or why it is refused
    };
    const std::string named = path + ":";
    const std::string dropped = "; the last line, which has no line end, is left out";
    const Case cases[] = {
        {"Space\n@5625 Up\n@563", 2, named + "3: time goes backwards" + dropped},
        {"Space\n@5625 Up\n@", 2, named + "3: bad time '@'" + dropped},
        {"Space\n@5625 Up\n@5626", 2, named + "3: a time with no key after it" + dropped},
        {"Space\nS \"gam", 1, named + "2: unterminated text" + dropped},
        {"Space Florp", 0, named + "1: unknown key 'Florp'" + dropped},
        {"Space\n@5625 Up", 2, ""},
        {"Space\n@5625 Up\r", 2, ""},
        {"Space\n@5625 Up\n", 2, ""},
        {"Space\n@5625 Up\n@563\n", std::nullopt, named + "3: time goes backwards"},
        {"Florp\n@5625 Up\n@563", std::nullopt, named + "1: unknown key 'Florp'"},
        {"Space @5\nUp Florp", std::nullopt, named + "1: a time with no key after it"},
    };
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << c.text;
        std::string why;
        const auto script = formats::read_key_script(path, why);
        ASSERT_EQ(script.has_value(), c.keys.has_value()) << c.text << ": " << why;
        if (script) {
            EXPECT_EQ(script->keys.size(), *c.keys) << c.text;
            EXPECT_EQ(script->left_out, c.said) << c.text;
        } else {
            EXPECT_EQ(why, c.said) << c.text;
        }
    }
    std::remove(path.c_str());
}

}  // namespace
