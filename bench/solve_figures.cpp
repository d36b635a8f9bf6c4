// solve-figures: the solver's figures for `make bench`, one "result NAME
// VALUE" line each: the census against the same search written plainly, on
// one core and on all, its peak memory, the time to answer boards, and a
// board past the search's bound.
//
// Usage: solve-figures [census|bound|solve|reached|hint|all]
// (reached: only the boards play reaches, the quick part)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "formats/board_picture.h"
#include "formats/classic_problems.h"
#include "formats/sha256.h"
#include "hint.h"
#include "solver/board64.h"
#include "solver/census.h"
#include "solver/hint.h"
#include "solver/solver.h"

using namespace solve;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void result(const char* name, double value) {
    std::printf("result %s %.6g\n", name, value);
    std::fflush(stdout);
}

// ---- The census written plainly: a std::unordered_set of canonical
// positions a level, each symmetry made by moving the marbles one by one.

Bits plain_image(int symmetry, Bits marbles) {
    Bits image = 0;
    for (int h = 0; h < 64; ++h)
        if (marbles >> h & 1) image |= bit(apply_symmetry_to_hole(symmetry, h));
    return image;
}

Bits plain_canonical(Bits marbles) {
    Bits least = marbles;
    for (int s = 1; s < kSymmetries; ++s) least = std::min(least, plain_image(s, marbles));
    return least;
}

// The same counts as the census: by jumps, and those that can end with one marble.
std::uint64_t plain_census() {
    std::vector<std::unordered_set<Bits>> levels(1, {plain_canonical(kCrossHoles & ~bit(kCentre))});
    while (levels.size() < 32) {
        std::unordered_set<Bits> next;
        for (Bits m : levels.back())
            for_each_jump({kCrossHoles, m}, [&](Jump j) { next.insert(plain_canonical(m ^ j.cells())); });
        levels.push_back(std::move(next));
    }
    std::unordered_set<Bits> ends = levels.back();
    std::uint64_t to_one = ends.size();
    for (std::size_t j = levels.size() - 1; j-- > 0;) {
        std::unordered_set<Bits> leading;
        for (Bits m : levels[j]) {
            bool leads = false;
            for_each_jump({kCrossHoles, m}, [&](Jump jump) { leads = leads || ends.count(plain_canonical(m ^ jump.cells())); });
            if (leads) leading.insert(m);
        }
        to_one += leading.size();
        ends = std::move(leading);
    }
    return to_one;
}

// Runs the census in a child process, for its own peak memory: seconds, MiB.
std::pair<double, double> census_in_child(unsigned threads) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const Census c = take_census(threads);
        _exit(c.total() == 23475688 ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    const double elapsed = seconds_since(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fputs("solve-figures: the census miscounted\n", stderr);
    return {elapsed, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

void census_figures() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto [one_core, mib] = census_in_child(1);
    result("census_1_thread_s", one_core);
    result("census_peak_mib", mib);
    for (unsigned threads : {2u, 4u, cores}) {
        const auto [elapsed, unused] = census_in_child(threads);
        result(("census_" + std::to_string(threads) + "_threads_s").c_str(), elapsed);
    }
    result("cores", cores);
    const auto start = std::chrono::steady_clock::now();
    const std::uint64_t to_one = plain_census();
    result("census_plain_s", seconds_since(start));
    if (to_one != 1679073) std::fputs("solve-figures: the plain census miscounted\n", stderr);
}

// ---- Answering boards

// Boards whose answer was "not known" within the search's bound.
int not_known = 0;

// Milliseconds for a fresh solver to answer, as the tool does: the fewest
// and a line, then whether one marble can end in the centre.
double answer_ms(Bits holes, Bits marbles) {
    const auto start = std::chrono::steady_clock::now();
    Solver solver(holes, &WinnableTable::built_in());
    const std::optional<Fewest> f = solver.fewest(marbles);
    if (f && f->marbles == 1) solver.to_one(marbles, kCentre);
    not_known += !f;
    return seconds_since(start) * 1000;
}

// A board past the bound, in a child process for its own peak memory: all
// 49 holes of the grid, each but the centre with a marble, searched to the
// bound and answered "not known".
void bound_figures() {
    Bits grid = 0;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) grid |= bit(hole_index(c, r));
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        Solver solver(grid, &WinnableTable::built_in());
        const bool stopped = !solver.fewest(grid & ~bit(kCentre)) && solver.positions_searched() == kSearchBound.positions;
        _exit(stopped ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    const double elapsed = seconds_since(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fputs("solve-figures: the bound did not hold\n", stderr);
    result("bound_positions", static_cast<double>(kSearchBound.positions));
    result("bound_s", elapsed);
    result("bound_peak_mib", static_cast<double>(usage.ru_maxrss) / 1024.0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void reached_figures(std::mt19937_64& rng) {
    std::vector<double> all;
    double worst = 0;
    int worst_level = 0;
    for (int level = 0; level < 31; ++level) {
        for (int n = 0; n < 1000;) {
            const Bits m = random_play(rng, level);
            if (!m) continue;
            ++n;
            const double ms = answer_ms(kCrossHoles, m);
            all.push_back(ms);
            if (ms > worst) {
                worst = ms;
                worst_level = level;
            }
        }
    }
    result("reached_boards", static_cast<double>(all.size()));
    result("reached_not_known", not_known);
    not_known = 0;
    result("reached_median_ms", median(all));
    result("reached_worst_ms", worst);
    result("reached_worst_level", worst_level);
    result("reached_over_50_ms", static_cast<double>(std::count_if(all.begin(), all.end(), [](double ms) { return ms > 50; })));
}

void unreached_figures(std::mt19937_64& rng) {
    // Boards no game reaches: the classic problems and random marbles on the cross.
    std::vector<double> unreached;
    for (const auto& p : formats::kClassicProblems) {
        std::int16_t cells[7][7];
        if (!formats::cells_from_picture(p.rows, cells)) {
            std::fprintf(stderr, "solve-figures: the picture of %s is no board\n", p.name);
            continue;
        }
        unreached.push_back(answer_ms(kCrossHoles, board_from_cells(cells).marbles));
    }
    result("classic_worst_ms", *std::max_element(unreached.begin(), unreached.end()));
    for (int n = 0; n < 300; ++n) {
        Bits m = 0;
        const int percent = 10 + static_cast<int>(rng() % 85);
        for (Bits holes = kCrossHoles; holes; holes &= holes - 1)
            if (static_cast<int>(rng() % 100) < percent) m |= holes & -holes;
        unreached.push_back(answer_ms(kCrossHoles, m));
    }
    result("unreached_boards", static_cast<double>(unreached.size()));
    result("unreached_not_known", not_known);
    result("unreached_median_ms", median(unreached));
    result("unreached_worst_ms", *std::max_element(unreached.begin(), unreached.end()));
}

// The window's hint, as F1 gives it: the first answer with the installed
// table read from its file and checked, as the window does, then answers of
// a fresh solver each over the table, for boards play reaches and the
// classic problems.
void hint_figures(std::mt19937_64& rng) {
    const auto start = std::chrono::steady_clock::now();
    std::string bytes;
    const std::string refused =
        program::read_table({PELLIGRAN_WINNABLE_TABLE}, {PELLIGRAN_TABLE_SIZE, PELLIGRAN_TABLE_SHA256}, bytes);
    if (!refused.empty()) {
        std::fprintf(stderr, "solve-figures: %s\n", refused.c_str());
        return;
    }
    result("hint_table_read_ms", seconds_since(start) * 1000);
    const WinnableTable table(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    const Board first{kCrossHoles, kCrossHoles & ~bit(kCentre)};
    int not_known_hints = hint_for(first, &table).answer == Hint::Answer::not_known;
    result("hint_first_ms", seconds_since(start) * 1000);
    const auto hashed = std::chrono::steady_clock::now();
    formats::sha256_hex(bytes);
    result("hint_table_sha256_ms", seconds_since(hashed) * 1000);
    std::vector<Bits> boards;
    for (int level = 0; level < 31; ++level)
        for (int n = 0; n < 200;)
            if (const Bits m = random_play(rng, level)) {
                boards.push_back(m);
                ++n;
            }
    for (const auto& p : formats::kClassicProblems) {
        std::int16_t cells[7][7];
        if (formats::cells_from_picture(p.rows, cells)) boards.push_back(board_from_cells(cells).marbles);
    }
    std::vector<double> times;
    for (const Bits m : boards) {
        const auto asked = std::chrono::steady_clock::now();
        not_known_hints += hint_for({kCrossHoles, m}, &table).answer == Hint::Answer::not_known;
        times.push_back(seconds_since(asked) * 1000);
    }
    result("hint_boards", static_cast<double>(times.size()));
    result("hint_median_ms", median(times));
    result("hint_worst_ms", *std::max_element(times.begin(), times.end()));
    result("hint_not_known", not_known_hints);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "all";
    // The bound's child first: a child forked after the plain census would
    // count the parent's memory as its own.
    if (what == "bound" || what == "all") bound_figures();
    if (what == "census" || what == "all") census_figures();
    if (what == "solve" || what == "reached" || what == "all") {
        std::mt19937_64 rng(2026);
        reached_figures(rng);
        if (what != "reached") unreached_figures(rng);
    }
    if (what == "hint" || what == "all") {
        std::mt19937_64 rng(22);
        hint_figures(rng);
    }
    return 0;
}
