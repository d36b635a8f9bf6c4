// window-probe: starts the game under an X server and times what its real
// window shows, for `make bench` (probe.h says how).
//
//   window-probe [options] GAME
//
// Exit status: 0 when every stage was seen, 1 when one was missed, 2 for a
// usage or X server problem, 3 when the overall time limit struck.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/options.h"
#include "window_probe/options.h"
#include "window_probe/probe.h"

int main(int argc, char** argv) {
    std::string error;
    const auto options = window_probe::parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        // It has no --help to point to: the usage follows the line.
        const int status = cli::refusal("window-probe", error);
        std::fputs(window_probe::kUsage, stderr);
        return status;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    return window_probe::run_probe(*options);
}
