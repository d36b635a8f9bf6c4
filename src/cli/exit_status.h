// The exit statuses of pelligran, pelligran-replay and pelligran-solve, each
// stated once: the programs return these numbers, --help lists them from
// this table, and a test holds the README and the manual pages to it.
#pragma once

#include <csignal>
#include <string>
#include <string_view>

namespace cli {

enum class Program { pelligran, replay, solve };

inline constexpr Program kPrograms[] = {Program::pelligran, Program::replay, Program::solve};

constexpr std::string_view name(Program program) {
    switch (program) {
    case Program::pelligran:
        return "pelligran";
    case Program::replay:
        return "pelligran-replay";
    case Program::solve:
        return "pelligran-solve";
    }
    return {};
}

// Which programs end with a status, one bit a program.
constexpr unsigned bit(Program program) { return 1U << static_cast<unsigned>(program); }
constexpr unsigned kEveryProgram = bit(Program::pelligran) | bit(Program::replay) | bit(Program::solve);

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
// A wrong command line is whatever can be told before the work starts: the
// options and operands, and the files they name (an input that cannot be
// read or is no board or key script, an output that cannot be opened or is
// no file). What fails once the work has started is a failure.
constexpr int kUsageError = 2;
constexpr int kScriptRanOut = 3;

struct ExitStatus {
    int status;
    unsigned programs;  // the programs that use it
    std::string_view name;
    std::string_view meaning;

    constexpr bool used_by(Program program) const { return (programs & bit(program)) != 0; }
};

// After a stop signal the game cleans up and ends by that signal, which a
// shell tells as 128 and the signal's number. No program ends by SIGPIPE:
// a closed pipe is an output that failed (cli::write_closed_pipes_as_failures).
// clang-format off
inline constexpr ExitStatus kExitStatuses[] = {
    // status       used by                   name              meaning
    {kSuccess,      kEveryProgram,            "success",        "what was asked was done"},
    {kFailure,      kEveryProgram,            "failure",        "what was asked could not be done or written out, also to a pipe whose reader has gone (no SIGPIPE)"},
    {kUsageError,   kEveryProgram,            "usage error",    "a wrong command line, or a file it names refused before the work starts"},
    {kScriptRanOut, bit(Program::replay),     "script ran out", "the game waited for a key the script no longer had"},
    {128 + SIGINT,  bit(Program::pelligran),  "interrupted",    "SIGINT ended the game, cleanly"},
    {128 + SIGTERM, bit(Program::pelligran),  "terminated",     "SIGTERM ended the game, cleanly"},
};
// clang-format on

static_assert(
    [] {
        int before = -1;
        for (const ExitStatus& row : kExitStatuses) {
            if (row.status <= before || row.programs == 0 || (row.programs & ~kEveryProgram) != 0) return false;
            before = row.status;
        }
        return true;
    }(),
    "one row a status, in ascending order, each used by one of the programs");

// The answer to --help: `usage`, then the exit statuses `program` uses.
std::string help(Program program, std::string_view usage);

}  // namespace cli
