// The game's command line, read without a window.
#include <gtest/gtest.h>

#include "command_line.h"

namespace {

using program::Action;
using program::parse_options;

TEST(Options, ReadEveryOptionInEachOfItsForms) {
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        bool full_screen;
        int scale;
        std::string record, playback;
    };
    const Case cases[] = {
        {{}, Action::play, false, 0, "", ""},
        {{"--help"}, Action::show_help, false, 0, "", ""},
        {{"-h"}, Action::show_help, false, 0, "", ""},
        {{"--version"}, Action::show_version, false, 0, "", ""},
        {{"-V"}, Action::show_version, false, 0, "", ""},
        {{"-hV"}, Action::show_help, false, 0, "", ""},
        {{"-Vh"}, Action::show_version, false, 0, "", ""},
        {{"--fullscreen"}, Action::play, true, 0, "", ""},
        {{"--scale", "3"}, Action::play, false, 3, "", ""},
        {{"--scale=16"}, Action::play, false, 16, "", ""},
        {{"-s", "1"}, Action::play, false, 1, "", ""},
        {{"-fs2"}, Action::play, true, 2, "", ""},
        {{"--record", "game.keys"}, Action::play, false, 0, "game.keys", ""},
        {{"--record=-x"}, Action::play, false, 0, "-x", ""},
        {{"-r", "--"}, Action::play, false, 0, "--", ""},
        {{"--playback", "win.keys", "-f"}, Action::play, true, 0, "", "win.keys"},
        {{"-pwin.keys", "-rout.keys"}, Action::play, false, 0, "out.keys", "win.keys"},
        {{"--scale", "2", "--scale", "4"}, Action::play, false, 4, "", ""},
        {{"-f", "--"}, Action::play, true, 0, "", ""},
        {{"--fullscreen", "--help"}, Action::show_help, true, 0, "", ""},
    };
    for (const Case& c : cases) {
        const auto options = parse_options(c.arguments);
        const std::string args = testing::PrintToString(c.arguments);
        EXPECT_EQ(options.action, c.action) << args << ": " << options.error;
        EXPECT_EQ(options.full_screen, c.full_screen) << args;
        EXPECT_EQ(options.scale, c.scale) << args;
        EXPECT_EQ(options.record_path, c.record) << args;
        EXPECT_EQ(options.playback_path, c.playback) << args;
    }
}

TEST(Options, RefuseWhatTheyCannotTakeWithAMessageNamingIt) {
    struct Case {
        std::vector<std::string> arguments;
        std::string named;  // a part of the message
    };
    const Case cases[] = {
        {{"--bogus"}, "'--bogus'"},
        {{"-x"}, "'-x'"},
        {{"-fx"}, "'-x'"},
        {{"game.keys"}, "'game.keys'"},
        {{"-"}, "'-'"},
        {{"--", "--help"}, "'--help'"},
        {{"--help", "stray"}, "'stray'"},
        {{"--scale"}, "--scale needs a value"},
        {{"--scale="}, "--scale needs a value"},
        {{"-s"}, "-s needs a value"},
        {{"--scale", "0"}, "'0'"},
        {{"--scale", "17"}, "'17'"},
        {{"--scale", "2x"}, "'2x'"},
        {{"--scale", "-1"}, "'-1'"},
        {{"--scale", " 2"}, "' 2'"},
        {{"--record"}, "--record needs a value"},
        {{"--playback="}, "--playback needs a value"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--full"}, "'--full'"},
        {{"--record", "a", "--playback", "a"}, "the same file"},
        // The user's bytes are named printable: no escape sequence reaches the terminal.
        {{"--bad\x1b[31m\x07"}, "'--bad\\x1b[31m\\x07'"},
        {{"--bad\x1b=1"}, "'--bad\\x1b'"},
        {{"-\x1b"}, "'-\\x1b'"},
        {{"-f\x9b"}, "'-\\x9b'"},
        {{"--scale=\x1b[2J"}, "'\\x1b[2J'"},
        {{"\x1b]0;title\x07"}, "'\\x1b]0;title\\x07'"},
    };
    for (const Case& c : cases) {
        const auto options = parse_options(c.arguments);
        const std::string args = testing::PrintToString(c.arguments);
        EXPECT_EQ(options.action, Action::usage_error) << args;
        EXPECT_NE(options.error.find(c.named), std::string::npos) << args << ": " << options.error;
        for (const unsigned char byte : options.error) {
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << args << ": a control byte in " << options.error;
        }
    }
}

}  // namespace
