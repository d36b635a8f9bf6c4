// pelligran-solve: can this saved board still be won, and how; and the
// census of the positions play can reach from the start.
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/options.h"
#include "formats/board_file.h"
#include "formats/files.h"
#include "formats/rating.h"
#include "program_main.h"
#include "solver/board64.h"
#include "solver/census.h"
#include "solver/hint.h"
#include "solver/key_plan.h"
#include "solver/notation.h"
#include "solver/solver.h"
#include "solver/winnable_table.h"

namespace {

using namespace solve;

constexpr std::string_view kProgram = cli::name(cli::Program::solve);
constexpr long long kMostThreads = 1024;
constexpr long long kMostPositions = 1'000'000'000'000;

const char* const kUsage =
    "Usage: pelligran-solve [OPTION]... FILE\n"
    "       pelligran-solve --census [--threads N] [--table OUT]\n"
    "Reads a board saved by pelligran (- reads standard input) and says how few\n"
    "marbles can be left, whether one can, and in the centre, with a line of play\n"
    "that does it, or that it is not known within the search's bound.\n"
    "\n"
    "      --target HOLE  a line that ends with one marble in HOLE (a1..g7)\n"
    "      --keys OUT     write a key script to OUT that plays the line in the game,\n"
    "                     from the title on (pelligran-replay OUT, started where FILE\n"
    "                     is found by its name as given)\n"
    "      --json         the answers as one JSON object\n"
    "      --max-positions N\n"
    "                     search at most N positions before an answer is \"not\n"
    "                     known\" (default 2000000: about 2 s and 64 MB at most)\n"
    "      --census       count the positions play reaches from the start\n"
    "      --threads N    workers for the census (default: every core)\n"
    "      --table OUT    with --census: write the positions that can end in the\n"
    "                     centre, and the fewest of the first levels, as the solver\n"
    "                     keeps them, to OUT\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "An OUT of - is standard output; the answers then go to standard error.\n";

// clang-format off
constexpr cli::OptionSpec kOptions[] = {
    {"target",  0,   true},
    {"keys",    0,   true},
    {"json",    0,   false},
    {"max-positions", 0, true},
    {"census",  0,   false},
    {"threads", 0,   true},
    {"table",   0,   true},
    {"help",    'h', false},
    {"version", 'V', false},
};
// clang-format on

struct Options {
    std::string file, keys_out, table_out;
    int target = -1;
    bool json = false, census = false, help = false, version = false;
    bool threads_given = false, bound_given = false;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    SearchBound bound = kSearchBound;
};

// A name as a message shows it.
std::string shown(const std::string& path, const char* dash) { return path == "-" ? dash : formats::printable(path); }

// The options, or nothing with `error` naming what is wrong with them.
std::optional<Options> parse(const std::vector<std::string>& arguments, std::string& error) {
    const auto line = cli::parse(kOptions, arguments, error);
    if (!line) return std::nullopt;
    Options o;
    auto refuse = [&error](std::string message) -> std::optional<Options> {
        error = std::move(message);
        return std::nullopt;
    };
    for (const cli::Option& option : line->options) {
        const std::string_view name = option.spec->long_name;
        if (name == "target") {
            o.target = hole_by_name(option.value);
            if (o.target < 0) return refuse(cli::quoted(option.value) + " is no hole; holes are named a1 to g7");
        } else if (name == "keys") {
            o.keys_out = option.value;
        } else if (name == "table") {
            o.table_out = option.value;
        } else if (name == "threads") {
            const auto n = cli::whole_number(option.value, 1, kMostThreads);
            if (!n) {
                return refuse("--threads takes a whole number from 1 to " + std::to_string(kMostThreads) + ", not " +
                              cli::quoted(option.value));
            }
            o.threads = static_cast<unsigned>(*n);
            o.threads_given = true;
        } else if (name == "max-positions") {
            const auto n = cli::whole_number(option.value, 1, kMostPositions);
            if (!n) {
                return refuse("--max-positions takes a whole number from 1 to " + std::to_string(kMostPositions) +
                              ", not " + cli::quoted(option.value));
            }
            o.bound = {static_cast<std::uint64_t>(*n)};
            o.bound_given = true;
        } else if (name == "json") {
            o.json = true;
        } else if (name == "census") {
            o.census = true;
        } else if (name == "help") {
            o.help = true;
        } else if (name == "version") {
            o.version = true;
        }
    }
    if (o.help || o.version) return o;
    if (o.census) {
        if (!line->operands.empty()) {
            return refuse("--census takes no board, not " + cli::quoted(line->operands.front()));
        }
        if (o.json || o.target >= 0 || !o.keys_out.empty() || o.bound_given) {
            return refuse("--json, --target, --keys and --max-positions are for a board, not --census");
        }
        return o;
    }
    if (o.threads_given || !o.table_out.empty()) return refuse("--threads and --table are for --census");
    if (line->operands.empty()) return refuse("no board given");
    if (line->operands.size() > 1) {
        return refuse("one board at a time, not " + cli::quoted(line->operands[1]) + " too");
    }
    o.file = line->operands.front();
    if (o.keys_out.empty()) return o;
    // The script types the board's name at the game's prompt.
    if (o.file == "-") return refuse("--keys needs the board's file name, not standard input");
    if (formats::same_file(o.keys_out, o.file)) {
        return refuse("--keys would write over the board " + formats::printable(o.file));
    }
    return o;
}

// Writes an output of --keys or --table whole: "-" to the standard output
// taken for it, a file through a temporary one renamed over it, a device
// into itself. Says so in one line when it cannot.
bool write_output(const std::string& path, int standard_output, const std::string& bytes, const char* what) {
    errno = 0;
    const int error = path == "-" ? (formats::write_all(standard_output, bytes.data(), bytes.size()) ? 0
                                                                                                   : errno ? errno : EIO)
                                  : formats::replace_file(path.c_str(), bytes, true);
    if (error == 0) return true;
    std::fprintf(stderr, "pelligran-solve: cannot write the %s to %s: %s\n", what,
                 shown(path, "standard output").c_str(), std::strerror(error));
    return false;
}

// The descriptor for an output given as "-", taken before anything is printed.
int standard_output_for(const std::string& path) { return path == "-" ? cli::take_standard_output() : -1; }

int print_census(unsigned threads, const std::string& table_out) {
    const int standard_output = standard_output_for(table_out);
    const Census c = take_census(threads);
    if (!table_out.empty() &&
        !write_output(table_out, standard_output, encode_winnable_table(c.to_centre, c.leaving), "table")) {
        return cli::kFailure;
    }
    std::uint64_t to_one = 0, to_centre = 0;
    std::printf("Positions play reaches from the start, counted once for all their symmetric forms.\n\n");
    std::printf("By jumps:\n%5s %7s %10s %10s %10s\n", "jumps", "marbles", "positions", "to one", "to centre");
    for (std::size_t j = 0; j < c.by_jumps.size(); ++j) {
        std::printf("%5zu %7zu %10llu %10llu %10llu\n", j, 32 - j, static_cast<unsigned long long>(c.by_jumps[j]),
                    static_cast<unsigned long long>(c.to_one_after(j)),
                    static_cast<unsigned long long>(c.to_centre_by_jumps[j]));
        to_one += c.to_one_after(j);
        to_centre += c.to_centre_by_jumps[j];
    }
    std::printf("total %24llu\n\nBy moves (the least number of moves that reach them):\n%5s %10s\n",
                static_cast<unsigned long long>(c.total()), "moves", "positions");
    std::uint64_t by_moves = 0;
    for (std::size_t m = 0; m < c.by_moves.size(); ++m) {
        std::printf("%5zu %10llu\n", m, static_cast<unsigned long long>(c.by_moves[m]));
        by_moves += c.by_moves[m];
    }
    std::printf("total %10llu\n\n", static_cast<unsigned long long>(by_moves));
    // The fewest of a level as columns 1 to 8, then all the more.
    constexpr std::size_t kColumns = 9;
    std::printf("By the fewest marbles they can be brought down to:\n%5s", "jumps");
    for (std::size_t f = 1; f < kColumns; ++f) std::printf(" %8zu", f);
    std::printf(" %8s\n", "more");
    std::vector<std::uint64_t> totals(kColumns + 1, 0);
    auto print_row = [](const std::vector<std::uint64_t>& columns) {
        for (std::size_t f = 1; f <= kColumns; ++f) std::printf(" %8llu", static_cast<unsigned long long>(columns[f]));
        std::printf("\n");
    };
    for (std::size_t j = 0; j < c.by_fewest.size(); ++j) {
        std::vector<std::uint64_t> columns(kColumns + 1, 0);
        for (std::size_t f = 1; f < c.by_fewest[j].size(); ++f) columns[std::min(f, kColumns)] += c.by_fewest[j][f];
        for (std::size_t f = 1; f <= kColumns; ++f) totals[f] += columns[f];
        std::printf("%5zu", j);
        print_row(columns);
    }
    std::printf("total");
    print_row(totals);
    std::printf("\n");
    std::printf("Can still be brought down to one marble: %llu\n", static_cast<unsigned long long>(to_one));
    std::printf("... with that marble in the centre: %llu\n", static_cast<unsigned long long>(to_centre));
    return cli::finish_output(kProgram, cli::kSuccess);
}

// "yes", "no", or "not known" for an answer the search did not reach.
const char* yes_no(std::optional<bool> b) { return !b ? "not known" : *b ? "yes" : "no"; }

nlohmann::ordered_json json_of(std::optional<bool> b) { return b ? nlohmann::ordered_json(*b) : nullptr; }

}  // namespace

// Out of memory is the one failure that comes as an exception.
int program_main(const std::vector<std::string>& arguments) try {
    cli::write_closed_pipes_as_failures();
    std::string error;
    const auto options = parse(arguments, error);
    if (!options) return cli::usage_error(kProgram, error);
    if (options->help) return cli::answer(kProgram, cli::help(cli::Program::solve, kUsage));
    if (options->version) return cli::answer(kProgram, "pelligran-solve " PELLIGRAN_VERSION "\n");
    // Said before the work, which may take a while.
    for (const std::string& out : {options->keys_out, options->table_out}) {
        if (out.empty() || out == "-") continue;
        if (const auto refused = formats::refused_output(out.c_str()); !refused.empty()) {
            return cli::refusal(kProgram, formats::printable(out) + ": is " + std::string(refused) + ", not a file");
        }
    }
    if (options->census) return print_census(options->threads, options->table_out);

    std::int16_t cells[7][7];
    if (!(options->file == "-" ? formats::read_board_from(STDIN_FILENO, cells) : formats::read_board(options->file.c_str(), cells))) {
        const std::string name = shown(options->file, "standard input");
        if (errno != 0) return cli::refusal(kProgram, name + ": " + std::strerror(errno));
        return cli::refusal(kProgram, name + " is no saved board (a regular file of 98 bytes, every cell -1, 0 or 1)");
    }
    const int standard_output = standard_output_for(options->keys_out);
    const Board board = board_from_cells(cells);
    Solver solver(board.holes, &WinnableTable::built_in(), options->bound);
    const int marbles = std::popcount(board.marbles);
    std::vector<std::string> jumps_now;
    for_each_jump(board, [&](Jump j) { jumps_now.push_back(hole_name(j.from) + "-" + hole_name(j.to)); });

    // Each answer, or nothing where the search reached its bound first.
    const std::optional<Fewest> fewest = solver.fewest(board.marbles);
    // The solver's first answer, as the game's hint key gets it from a solver of its own.
    const std::string hint = hint_text(hint_of(board, fewest, options->bound));
    const bool has_centre = (board.holes & bit(kCentre)) != 0;
    std::optional<bool> one_marble, in_centre;
    if (fewest) one_marble = fewest->marbles == 1;
    if (one_marble == false || !has_centre) {
        in_centre = false;
    } else {
        // Asked even when the fewest is not known: the centre may be out of
        // the board's reach by its class alone.
        const ToOne centre = solver.to_one(board.marbles, kCentre);
        if (centre.known) in_centre = centre.line.has_value();
    }
    const bool shows_target = options->target >= 0;
    ToOne target{false, std::nullopt};
    if (shows_target) target = solver.to_one(board.marbles, options->target);
    const bool known = shows_target ? target.known : fewest.has_value();
    const Line* line = !known ? nullptr : shows_target ? (target.line ? &*target.line : nullptr) : &fewest->line;
    const int left = shows_target ? 1 : fewest ? fewest->marbles : 0;
    const bool bound_reached = !fewest || !in_centre || (shows_target && !target.known);

    std::vector<std::string> moves;
    if (line)
        for (const auto& m : moves_of(*line)) moves.push_back(move_text(m));
    auto end_hole = [&]() -> std::string {
        if (!line) return {};
        Bits after = board.marbles;
        for (const Jump& j : *line) after ^= j.cells();
        return std::popcount(after) == 1 ? hole_name(std::countr_zero(after)) : std::string();
    };
    const std::string file = shown(options->file, "-");

    if (options->json) {
        // Ordered as a reader meets them; a name that is not UTF-8 has its
        // stray bytes replaced, so the answer is still JSON. What the search
        // did not reach within its bound is null.
        nlohmann::ordered_json answer = {{"file", options->file},
                                         {"marbles", marbles},
                                         {"jumps_now", jumps_now},
                                         {"fewest", fewest ? nlohmann::ordered_json(fewest->marbles) : nullptr},
                                         {"one_marble", json_of(one_marble)},
                                         {"one_marble_in_centre", json_of(in_centre)}};
        if (shows_target) answer["target"] = hole_name(options->target);
        if (line) {
            answer["line"] = moves;
            answer["leaves"] = left;
            if (!end_hole().empty()) answer["ends_in"] = end_hole();
            answer["rating"] = formats::rating_words(left);
        } else {
            answer["line"] = nullptr;
        }
        answer["bound_reached"] = bound_reached;
        answer["hint"] = hint;
        std::printf("%s\n", answer.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    } else {
        std::printf("%s: %d marble%s, %zu jump%s possible now", file.c_str(), marbles, marbles == 1 ? "" : "s",
                    jumps_now.size(), jumps_now.size() == 1 ? "" : "s");
        for (std::size_t i = 0; i < jumps_now.size(); ++i) std::printf("%s%s", i ? " " : ": ", jumps_now[i].c_str());
        if (fewest) {
            std::printf("\nFewest marbles that can be left: %d\n", fewest->marbles);
        } else {
            std::printf("\nFewest marbles that can be left: not known\n");
        }
        std::printf("One marble can be left: %s\n", yes_no(one_marble));
        std::printf("One marble can be left in the centre (d4): %s\n", yes_no(in_centre));
        std::printf("Hint: %s\n", hint.c_str());
        if (line) {
            const std::string end = end_hole();
            std::printf("A line of %zu move%s that leaves %d marble%s%s%s (the game says \"%s\"):\n", moves.size(),
                        moves.size() == 1 ? "" : "s", left, left == 1 ? "" : "s", end.empty() ? "" : ", in ",
                        end.c_str(), std::string(formats::rating_words(left)).c_str());
            for (const std::string& m : moves) std::printf("%s\n", m.c_str());
        } else if (known) {
            std::printf("No line leaves one marble in %s.\n", hole_name(options->target).c_str());
        }
        if (bound_reached) {
            std::printf("The search stopped at its bound of %llu positions; --max-positions raises it.\n",
                        static_cast<unsigned long long>(options->bound.positions));
        }
    }

    if (!options->keys_out.empty()) {
        const std::string out = shown(options->keys_out, "standard output");
        if (!line) {
            cli::failure(kProgram, "no line to write to " + out +
                                       (known ? std::string() : ": the search stopped at its bound first"));
            return cli::finish_output(kProgram, cli::kFailure);
        }
        std::string why;
        const auto script = key_script(options->file, board.holes, *line,
                                       "pelligran-solve " + options->file + ": " + std::to_string(moves.size()) +
                                           " moves that leave " + std::to_string(left) + ", \"" +
                                           std::string(formats::rating_words(left)) + "\"",
                                       why);
        if (!script) {
            cli::failure(kProgram, "no key script: " + why);
            return cli::finish_output(kProgram, cli::kFailure);
        }
        if (!write_output(options->keys_out, standard_output, *script, "key script")) {
            return cli::finish_output(kProgram, cli::kFailure);
        }
    }
    return cli::finish_output(kProgram, cli::kSuccess);
} catch (const std::exception& e) {
    return cli::failure(kProgram, e.what());
}
