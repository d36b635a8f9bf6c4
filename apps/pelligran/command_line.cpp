// Reading the command line.
#include "command_line.h"

#include "cli/options.h"
#include "formats/files.h"

namespace program {

const char* const kUsage =
    "Usage: pelligran [OPTION]...\n"
    "Peg solitaire on the 33-hole cross board, in a window, played with the keyboard.\n"
    "\n"
    "  -f, --fullscreen     start in full screen (F11 or Alt+Enter switches back)\n"
    "  -s, --scale N        open the window at N times 640 x 480 (N from 1 to 16)\n"
    "  -r, --record FILE    write every key the game receives, with its time, to FILE\n"
    "                       (- for standard output)\n"
    "  -p, --playback FILE  play the keys of FILE at their times; the keyboard waits\n"
    "                       (- reads standard input)\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "Print Screen saves the screen as a PNG in the pictures folder.\n";

namespace {

// clang-format off
constexpr cli::OptionSpec kOptions[] = {
    {"fullscreen", 'f', false},
    {"scale",      's', true},
    {"record",     'r', true},
    {"playback",   'p', true},
    {"help",       'h', false},
    {"version",    'V', false},
};
// clang-format on

Options usage_error(std::string message) {
    Options failed;
    failed.action = Action::usage_error;
    failed.error = std::move(message);
    return failed;
}

}  // namespace

Options parse_options(const std::vector<std::string>& arguments) {
    std::string error;
    const auto line = cli::parse(kOptions, arguments, error);
    if (!line) return usage_error(error);
    if (!line->operands.empty()) return usage_error("unexpected argument " + cli::quoted(line->operands.front()));
    Options options;
    for (const cli::Option& option : line->options) {
        switch (option.spec->short_name) {
        case 'f':
            options.full_screen = true;
            break;
        case 's':
            if (const auto scale = cli::whole_number(option.value, 1, kLargestScale)) {
                options.scale = static_cast<int>(*scale);
            } else {
                return usage_error("--scale takes a whole number from 1 to " + std::to_string(kLargestScale) +
                                   ", not " + cli::quoted(option.value));
            }
            break;
        case 'r':
            options.record_path = option.value;
            break;
        case 'p':
            options.playback_path = option.value;
            break;
        case 'h':
            if (options.action == Action::play) options.action = Action::show_help;
            break;
        case 'V':
            if (options.action == Action::play) options.action = Action::show_version;
            break;
        default:
            break;
        }
    }
    if (options.action == Action::play && !options.record_path.empty() && !options.playback_path.empty() &&
        formats::same_file(options.record_path, options.playback_path)) {
        return usage_error("--record and --playback name the same file");
    }
    return options;
}

}  // namespace program
