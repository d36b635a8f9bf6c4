// The window probe's command line.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace window_probe {

struct Options {
    std::string game;
    std::string game_output = "/dev/null";
    double title_hold_ms = 500;
    double settle_ms = 1000;
    double idle_ms = 10000;
    double trace_ms = 0;
    unsigned timeout_s = 90;
    int refusals = 0;
    std::string record_source;
    std::string recording = "/dev/null";
    pid_t server_pid = 0;
    std::string hint_board;
};

extern const char* const kUsage;

// The options of `arguments` (the program's name left out), or nothing with
// `error` saying what is wrong with them.
std::optional<Options> parse_options(const std::vector<std::string>& arguments, std::string& error);

}  // namespace window_probe
