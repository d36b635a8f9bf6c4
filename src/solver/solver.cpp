// Depth-first searches with tables of positions already settled: a position
// once found unable to reach a goal, or with its fewest known, is never
// searched again, in any of its symmetric forms.
#include "solver/solver.h"

#include <algorithm>
#include <array>
#include <bit>

namespace solve {

namespace {

// A position's jumps, in the order a search tries them.
struct Jumps {
    std::array<Jump, 4 * 56> list;
    int size = 0;
    const Jump* begin() const { return list.data(); }
    const Jump* end() const { return list.data() + size; }
};

constexpr int rim_distance(int hole) {
    return (column_of(hole) > 3 ? column_of(hole) - 3 : 3 - column_of(hole)) +
           (row_of(hole) > 3 ? row_of(hole) - 3 : 3 - row_of(hole));
}

// Those that take marbles from far out first: a marble left at the rim is
// the hardest to clear, so lines that clear the rim early are found sooner.
Jumps rim_first(const Board& b) {
    Jumps jumps;
    for_each_jump(b, [&](Jump j) { jumps.list[static_cast<std::size_t>(jumps.size++)] = j; });
    auto gain = [](const Jump& j) { return rim_distance(j.from) + rim_distance(j.over()) - rim_distance(j.to); };
    std::stable_sort(jumps.list.begin(), jumps.list.begin() + jumps.size,
                     [&](const Jump& a, const Jump& b2) { return gain(a) > gain(b2); });
    return jumps;
}

}  // namespace

Solver::Solver(Bits holes, const WinnableTable* table, SearchBound bound)
    : holes_(holes),
      bound_(bound),
      group_(symmetry_group(holes)),
      table_(holes == kCrossHoles && table && !table->empty() ? table : nullptr) {}

// Every position a search works through, rather than finds settled, counts
// against the bound. What it settled before stays settled for the next question.
void Solver::count_position() {
    if (searched_ >= bound_.positions || (bound_.stop && bound_.stop->load(std::memory_order_relaxed)))
        throw NotKnown{};
    ++searched_;
}

// From a position of the table, jump after jump to one in the table, down
// to the single marble in the centre. Each jump takes a marble, so the walk
// ends; a position from which no jump stays in the table, which only a
// table that contradicts itself can give, leaves the question not known.
void Solver::walk_table(Bits marbles, Line& line) const {
    while (marbles != bit(kCentre)) {
        bool stepped = false;
        for_each_jump({holes_, marbles}, [&](Jump j) {
            if (stepped || !in_table(marbles ^ j.cells())) return;
            line.push_back(j);
            marbles ^= j.cells();
            stepped = true;
        });
        if (!stepped) throw NotKnown{};
    }
}

// Whether play can reach `marbles` from the start: exactly when its
// complement can end with one marble in the centre, a quick search when it
// has few marbles. Only asked of positions with 17 marbles or more.
bool Solver::reachable_from_start(Bits marbles) {
    Line unused;
    const Bits complement = holes_ & ~marbles;
    return position_class(complement) == position_class(bit(kCentre)) &&
           reach_one_in(target(kCentre), complement, std::popcount(complement), unused);
}

Solver::Target& Solver::target(int hole) {
    for (Target& t : targets_)
        if (t.hole == hole) return t;
    unsigned group = 0;
    for (int s = 0; s < kSymmetries; ++s)
        if ((group_ >> s & 1) && apply_symmetry_to_hole(s, hole) == hole) group |= 1u << s;
    targets_.push_back({hole, group, {}});
    return targets_.back();
}

bool Solver::reach_one_in(Target& t, Bits marbles, int left, Line& line) {
    if (left == 1) return marbles == bit(t.hole);
    if (t.hole == kCentre && in_table(marbles)) {
        walk_table(marbles, line);
        return true;
    }
    const Bits key = canonical(marbles, t.group);
    if (t.dead.find(key) >= 0) return false;
    count_position();
    bool found = false;
    for (const Jump& j : rim_first({holes_, marbles})) {
        line.push_back(j);
        found = reach_one_in(t, marbles ^ j.cells(), left - 1, line);
        if (found) break;
        line.pop_back();
    }
    if (!found) t.dead.put(key, 0);
    return found;
}

ToOne Solver::to_one(Bits marbles, int hole) {
    try {
        return {true, find_to_one(marbles, hole)};
    } catch (const NotKnown&) {
        return {false, std::nullopt};
    }
}

std::optional<Fewest> Solver::fewest(Bits marbles) {
    try {
        return find_fewest(marbles);
    } catch (const NotKnown&) {
        return std::nullopt;
    }
}

std::optional<Line> Solver::find_to_one(Bits marbles, int hole) {
    if (hole < 0 || !(holes_ & bit(hole)) || position_class(marbles) != position_class(bit(hole))) return std::nullopt;
    if (hole == kCentre && table_ && std::popcount(marbles) >= 17 && !in_table(marbles) &&
        reachable_from_start(marbles))
        return std::nullopt;
    Line line;
    if (!reach_one_in(target(hole), marbles, std::popcount(marbles), line)) return std::nullopt;
    return line;
}

// Whether some hole of the layout has the class of `marbles`: the only holes
// a last marble can end in.
bool Solver::class_has_hole(Bits marbles) const {
    for (Bits h = holes_; h; h &= h - 1)
        if (position_class(h & -h) == position_class(marbles)) return true;
    return false;
}

bool Solver::reach_one(Bits marbles, int left, Line& line) {
    if (left == 1) return true;
    const Bits key = canonical(marbles, group_);
    if (no_single_.find(key) >= 0) return false;
    count_position();
    bool found = false;
    for (const Jump& j : rim_first({holes_, marbles})) {
        line.push_back(j);
        found = reach_one(marbles ^ j.cells(), left - 1, line);
        if (found) break;
        line.pop_back();
    }
    if (!found) no_single_.put(key, 0);
    return found;
}

// The fewest marbles `marbles` can be brought down to, knowing that none of
// the positions it leads to can go below `lower_bound`: the search stops as
// soon as one reaches it.
int Solver::least_left(Bits marbles, int lower_bound) {
    const int count = std::popcount(marbles);
    if (count <= lower_bound || !count_jumps({holes_, marbles})) return count;
    const Bits key = canonical(marbles, group_);
    if (const int known = least_.find(key); known >= 0) return known;
    count_position();
    int least = count;
    for_each_jump({holes_, marbles}, [&](Jump j) {
        if (least > lower_bound) least = std::min(least, least_left(marbles ^ j.cells(), lower_bound));
    });
    least_.put(key, least);
    return least;
}

Fewest Solver::find_fewest(Bits marbles) {
    const int count = std::popcount(marbles);
    if (count <= 1 || !count_jumps({holes_, marbles})) return {count, {}};
    Line line;
    // Of the positions play reaches, the table holds all that can end with one marble.
    const bool reached_and_not_in_table = table_ && count >= 17 && !in_table(marbles) && reachable_from_start(marbles);
    if (!reached_and_not_in_table) {
        if (auto centre = find_to_one(marbles, kCentre)) return {1, *centre};
        if (class_has_hole(marbles) && reach_one(marbles, count, line)) return {1, line};
    }

    // No single marble: every position from here leaves two or more, and a
    // position leaves at least as many as the one it came from. The line
    // follows jumps to positions that keep the fewest. Every one of them
    // play reaches when this one is, so the table answers while it can; a
    // position none of whose jumps keeps it, which only a table that
    // contradicts itself can give, leaves the question not known.
    auto fewest_of = [&](Bits at, int lower_bound) {
        return reached_and_not_in_table && table_->settles_fewest(std::popcount(at)) ? table_->fewest(at)
                                                                                     : least_left(at, lower_bound);
    };
    const int least = fewest_of(marbles, 2);
    for (Bits at = marbles; count_jumps({holes_, at});) {
        bool stepped = false;
        for_each_jump({holes_, at}, [&](Jump j) {
            if (stepped || fewest_of(at ^ j.cells(), least) != least) return;
            line.push_back(j);
            at ^= j.cells();
            stepped = true;
        });
        if (!stepped) throw NotKnown{};
    }
    return {least, line};
}

}  // namespace solve
