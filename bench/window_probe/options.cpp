// The window probe's options: times and counts as whole numbers, GNU style.
#include "window_probe/options.h"

#include <string_view>

#include "cli/options.h"

namespace window_probe {

const char* const kUsage =
    "usage: window-probe [options] GAME\n"
    "  --idle-seconds S    CPU measured at the playfield over S seconds (10)\n"
    "  --trace-seconds S   then its system calls followed with strace for S seconds (0)\n"
    "  --settle-ms MS      wait at the playfield before measuring (1000)\n"
    "  --title-hold-ms MS  wait at the title before its key (500)\n"
    "  --timeout-seconds S overall time limit (90)\n"
    "  --game-output FILE  the game's standard output (/dev/null)\n"
    "  --refusals N        refused jumps at the playfield, beeps recorded (0)\n"
    "  --record-source S   the sound server's source parec records the beeps from\n"
    "  --server-pid PID    the sound server, its CPU measured in the idle spell too\n"
    "  --recording FILE    where the beeps' recording is kept, raw s16le mono 44.1 kHz\n"
    "  --hint-board FILE   instead of the idle spell and the closing, F1 on this board,\n"
    "                      loaded at the playfield, whose search runs long (its name\n"
    "                      letters only): keys during the search, F1 again, SIGTERM\n"
    "DISPLAY names the X server; it needs the DAMAGE and XTEST extensions.\n";

namespace {

// clang-format off
constexpr cli::OptionSpec kOptions[] = {
    {"idle-seconds",    0, true},
    {"trace-seconds",   0, true},
    {"settle-ms",       0, true},
    {"title-hold-ms",   0, true},
    {"timeout-seconds", 0, true},
    {"game-output",     0, true},
    {"refusals",        0, true},
    {"record-source",   0, true},
    {"recording",       0, true},
    {"server-pid",      0, true},
    {"hint-board",      0, true},
};
// clang-format on

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& arguments, std::string& error) {
    const auto line = cli::parse(kOptions, arguments, error);
    if (!line) return std::nullopt;
    Options o;
    for (const cli::Option& option : line->options) {
        const std::string_view name = option.spec->long_name;
        // Times and counts are whole numbers; a day is more than any run takes.
        const auto number = cli::whole_number(option.value, 0, 86400000);
        const bool file = name == "game-output" || name == "record-source" || name == "recording" || name == "hint-board";
        if (!file && !number) {
            error = "--" + std::string(name) + " takes a whole number, not '" + option.value + "'";
            return std::nullopt;
        }
        if (name == "idle-seconds") o.idle_ms = static_cast<double>(*number) * 1000;
        if (name == "trace-seconds") o.trace_ms = static_cast<double>(*number) * 1000;
        if (name == "settle-ms") o.settle_ms = static_cast<double>(*number);
        if (name == "title-hold-ms") o.title_hold_ms = static_cast<double>(*number);
        if (name == "timeout-seconds") o.timeout_s = static_cast<unsigned>(*number);
        if (name == "refusals") o.refusals = static_cast<int>(*number);
        if (name == "server-pid") o.server_pid = static_cast<pid_t>(*number);
        if (name == "game-output") o.game_output = option.value;
        if (name == "record-source") o.record_source = option.value;
        if (name == "recording") o.recording = option.value;
        if (name == "hint-board") o.hint_board = option.value;
    }
    if (line->operands.size() != 1) {
        error = "one GAME to start";
        return std::nullopt;
    }
    o.game = line->operands.front();
    if (o.idle_ms <= 0 || o.timeout_s == 0) {
        error = "the idle spell and the time limit must be longer than 0";
        return std::nullopt;
    }
    if (o.refusals > 0 && o.record_source.empty()) {
        error = "--refusals needs --record-source";
        return std::nullopt;
    }
    const std::string board_name = o.hint_board.substr(o.hint_board.find_last_of('/') + 1);
    if (!o.hint_board.empty() &&
        (board_name.empty() || board_name.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)) {
        error = "--hint-board names a file of small letters the probe can type, not '" + o.hint_board + "'";
        return std::nullopt;
    }
    return o;
}

}  // namespace window_probe
