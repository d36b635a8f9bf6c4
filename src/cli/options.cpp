// Reading the command line, and the programs' answers and complaints.
#include "cli/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "formats/files.h"

namespace cli {

namespace {

const OptionSpec* find_long(std::span<const OptionSpec> specs, std::string_view name) {
    for (const OptionSpec& spec : specs) {
        if (spec.long_name == name) return &spec;
    }
    return nullptr;
}

const OptionSpec* find_short(std::span<const OptionSpec> specs, char name) {
    for (const OptionSpec& spec : specs) {
        if (spec.short_name != 0 && spec.short_name == name) return &spec;
    }
    return nullptr;
}

}  // namespace

std::optional<CommandLine> parse(std::span<const OptionSpec> specs, const std::vector<std::string>& arguments,
                                 std::string& error) {
    CommandLine line;
    auto refuse = [&error](std::string message) -> std::optional<CommandLine> {
        error = std::move(message);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            line.operands.insert(line.operands.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                 arguments.end());
            break;
        }
        if (argument.size() < 2 || argument[0] != '-') {
            line.operands.push_back(argument);
            continue;
        }
        if (argument[1] == '-') {
            const auto equals = argument.find('=');
            const std::string name = argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const OptionSpec* spec = find_long(specs, name);
            if (!spec) return refuse("unknown option " + quoted("--" + name));
            std::string value;
            if (equals != std::string::npos) {
                if (!spec->takes_value) return refuse("--" + name + " takes no value");
                value = argument.substr(equals + 1);
            } else if (spec->takes_value) {
                if (i + 1 == arguments.size()) return refuse("--" + name + " needs a value");
                value = arguments[++i];
            }
            if (spec->takes_value && value.empty()) return refuse("--" + name + " needs a value");
            line.options.push_back({spec, std::move(value)});
            continue;
        }
        // Short options, combined: one that takes a value ends the group,
        // its value the rest of the argument or the next one.
        for (std::size_t at = 1; at < argument.size(); ++at) {
            const OptionSpec* spec = find_short(specs, argument[at]);
            if (!spec) return refuse("unknown option " + quoted(std::string("-") + argument[at]));
            std::string value;
            if (spec->takes_value) {
                if (at + 1 < argument.size()) {
                    value = argument.substr(at + 1);
                } else if (i + 1 < arguments.size()) {
                    value = arguments[++i];
                }
                if (value.empty()) return refuse(std::string("-") + spec->short_name + " needs a value");
            }
            line.options.push_back({spec, std::move(value)});
            if (spec->takes_value) break;
        }
    }
    return line;
}

std::optional<long long> whole_number(std::string_view text, long long least, long long most) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

void write_closed_pipes_as_failures() {
#ifdef SIGPIPE  // Windows has no signal for it: a write to a closed pipe fails there already
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

int answer(std::string_view program, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return finish_output(program, kSuccess);
}

int finish_output(std::string_view program, int status) {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    // A write that failed before the flush may have left no errno behind.
    const int error = errno;
    std::fprintf(stderr, "%.*s: cannot write to standard output%s%s\n", static_cast<int>(program.size()),
                 program.data(), error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
    return kFailure;
}

int take_standard_output() {
    std::fflush(stdout);
#ifdef F_DUPFD_CLOEXEC
    const int taken = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
#else
    // Windows: the three standard descriptors are always there, so the copy comes after them.
    const int taken = dup(STDOUT_FILENO);
#endif
    if (taken >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
    return taken;
}

std::string quoted(std::string_view word) { return "'" + formats::printable(word) + "'"; }

void say(std::string_view program, std::string_view message) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(),
                 static_cast<int>(message.size()), message.data());
}

int usage_error(std::string_view program, std::string_view message) {
    say(program, message);
    std::fprintf(stderr, "Try '%.*s --help' for more information.\n", static_cast<int>(program.size()),
                 program.data());
    return kUsageError;
}

int refusal(std::string_view program, std::string_view message) {
    say(program, message);
    return kUsageError;
}

int failure(std::string_view program, std::string_view message) {
    say(program, message);
    return kFailure;
}

}  // namespace cli
