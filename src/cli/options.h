// The command line of pelligran, pelligran-replay and pelligran-solve, read
// one way, GNU style: long options with their value after "=" or as the next
// argument, short options combined (-hV) with a value joined or next, "--"
// ending the options, and a lone "-" an operand (standard input or output).
// Each program has its table of options and does what they say.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/exit_status.h"

namespace cli {

struct OptionSpec {
    std::string_view long_name;
    char short_name;  // 0 when the option has no short form
    bool takes_value;
};

struct Option {
    const OptionSpec* spec;
    std::string value;  // empty for an option that takes none
};

struct CommandLine {
    std::vector<Option> options;  // in the order given
    std::vector<std::string> operands;
};

// Reads the arguments after the program's name against `specs`; nothing,
// with a one-line `error`, for an unknown option or a value missing, empty
// or given to an option that takes none; an unknown option is quoted().
std::optional<CommandLine> parse(std::span<const OptionSpec> specs, const std::vector<std::string>& arguments,
                                 std::string& error);

// A whole decimal number from `least` to `most`, written with nothing else.
std::optional<long long> whole_number(std::string_view text, long long least, long long most);

// The one rule of the three programs for a pipe whose reader has gone: a
// write there fails with EPIPE, as on a full disk, and the program says so
// in one line and ends with kFailure, instead of being killed by SIGPIPE
// without a word (141). The game cannot take that end, as it would lose a
// game in play to its credits' reader, and the others follow it so that
// every status they can end with is one of the table's. Called first thing.
void write_closed_pipes_as_failures();

// Writes the answer of --help or --version to standard output; one that
// cannot be written (a full disk, a closed pipe) is a failure, told in one
// line on standard error, as the GNU tools do. Returns the exit status.
int answer(std::string_view program, std::string_view text);

// Flushes standard output at the end of a program that answers there: when
// what it wrote was lost, says so in one line on standard error and returns
// kFailure, else `status`.
int finish_output(std::string_view program, int status);

// For an output given as "-": hands the program's standard output to it as
// the descriptor returned, and sends whatever else the program writes to
// standard output to standard error instead, so that the two never mix (as
// tar does with "-f -"). -1 when no descriptor is left.
int take_standard_output();

// A word of the user's as a message quotes it: between single quotes and
// printable (formats::printable), so that it can neither steer the terminal
// nor cut the message short.
std::string quoted(std::string_view word);

// "PROGRAM: MESSAGE" on standard error, for what the user is told while the
// program goes on.
void say(std::string_view program, std::string_view message);

// For a wrong option or operand, as the GNU tools say it: "PROGRAM: MESSAGE"
// on standard error and a line that points to --help, the usage itself kept
// off; returns kUsageError.
int usage_error(std::string_view program, std::string_view message);

// For a file the command line names that cannot be used, found before the
// work starts: "PROGRAM: MESSAGE" on standard error; returns kUsageError.
int refusal(std::string_view program, std::string_view message);

// "PROGRAM: MESSAGE" on standard error; returns kFailure.
int failure(std::string_view program, std::string_view message);

}  // namespace cli
