// Answers for one board: the fewest marbles that can be left, and a line of
// jumps that leaves them, or one that ends with a single marble in a hole.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "solver/board64.h"
#include "solver/position_table.h"
#include "solver/winnable_table.h"

namespace solve {

using Line = std::vector<Jump>;

struct Fewest {
    int marbles;  // the fewest that can be left
    Line line;    // jumps that leave that many, ending in the centre when one can
};

// Whether a line ends with one marble in a hole, when the search knows.
struct ToOne {
    bool known;                // false: the search reached its bound first
    std::optional<Line> line;  // when known: the line, or nothing when there is none
};

// How far one solver may search before it answers "not known": the
// positions it may work through, over all the questions asked of it. Each
// costs it about a microsecond and at most one entry in its tables of
// settled positions (8 bytes, 32 at worst with their spare room while they
// grow), so this one number bounds both the time and the memory of a board.
struct SearchBound {
    std::uint64_t positions;
    // When given, the search also stops at the next position once this
    // turns true: another thread's way of ending a question it has no more
    // use for.
    const std::atomic<bool>* stop = nullptr;
};

// The bound of pelligran-solve and of the game's hint: 2 million positions,
// about 2 s and at most 64 MB (docs/FIGURES.md). Boards that play reaches
// from the start are answered far within it, mostly from the census's
// table, and so are the classic problems and 99 in 100 boards of marbles
// strewn on the cross; a board of many marbles on a layout of many more
// holes than the cross is not.
inline constexpr SearchBound kSearchBound{2'000'000};

// One solver per layout of holes; it remembers what it has learnt about
// positions, so asking several questions of one board is cheaper.
class Solver {
public:
    // `table`, when given (not null) and the layout is the cross, answers
    // for the positions play reaches from the start.
    Solver(Bits holes, const WinnableTable* table, SearchBound bound = kSearchBound);

    // Nothing when the search reached its bound before it knew.
    std::optional<Fewest> fewest(Bits marbles);
    // A line that ends with one marble in `hole`, or that there is none.
    ToOne to_one(Bits marbles, int hole);

    // The positions worked through so far, of the bound's.
    std::uint64_t positions_searched() const { return searched_; }

private:
    // Thrown from deep in a search, caught by the question: the bound was
    // reached, the search was stopped, or the table contradicts itself.
    struct NotKnown {};

    void count_position();
    Fewest find_fewest(Bits marbles);
    std::optional<Line> find_to_one(Bits marbles, int hole);
    struct Target {
        int hole;
        unsigned group;       // the layout's symmetries that keep the hole where it is
        PositionTable dead;   // canonical positions that cannot end there
    };

    bool reach_one_in(Target& target, Bits marbles, int left, Line& line);
    bool in_table(Bits marbles) const { return table_ && table_->contains(marbles); }
    void walk_table(Bits marbles, Line& line) const;
    bool reachable_from_start(Bits marbles);
    bool reach_one(Bits marbles, int left, Line& line);
    bool class_has_hole(Bits marbles) const;
    int least_left(Bits marbles, int lower_bound);
    Target& target(int hole);

    Bits holes_;
    SearchBound bound_;
    std::uint64_t searched_ = 0;
    unsigned group_;
    const WinnableTable* table_;
    std::deque<Target> targets_;  // a deque keeps references to its elements
    PositionTable no_single_;  // canonical positions that cannot end with one marble anywhere
    PositionTable least_;      // canonical positions with the fewest they can leave
};

}  // namespace solve
