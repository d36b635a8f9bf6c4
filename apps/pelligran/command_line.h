// The command line of the game, read by one plain function so that every
// option can be tested without a window.
#pragma once

#include <string>
#include <vector>

namespace program {

enum class Action {
    play,
    show_help,
    show_version,
    usage_error,
};

struct Options {
    Action action = Action::play;
    bool full_screen = false;
    int scale = 0;             // 0: the largest whole multiple that fits the desktop
    std::string record_path;   // empty: no recording
    std::string playback_path; // empty: the keyboard plays
    std::string error;         // what was wrong, for Action::usage_error
};

// The window's size is kept within what X11 can still map.
constexpr int kLargestScale = 16;

// Reads the arguments after the program's name, as cli::parse does; the game
// takes no operands.
Options parse_options(const std::vector<std::string>& arguments);

// The usage text, which --help gives with the exit statuses (cli::help).
extern const char* const kUsage;

}  // namespace program
