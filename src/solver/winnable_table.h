// The census's answers kept for the solver, for the positions play reaches
// from the start.
//
// First, every such position that can still end with one marble in the
// centre. That set is its own complement (a position can end in the centre
// exactly when its complement can be reached from the start, and the other
// way round), so only the positions of 17 marbles or more are kept; a
// smaller one is looked up by its complement. Among the positions play
// reaches, these are also all that can end with one marble anywhere.
//
// Then, for the first levels, where a search for the fewest marbles is
// slow, the positions that cannot come down below 3 marbles, a set for
// each fewest. The others of those levels, by far the most, leave 2.
//
// The file: "PGWT", the number of levels whose fewest it settles and the
// number of sets, then for each set the fewest its positions leave (1 for
// those that can end in the centre, then 3, 4, ...) and for each of the 16
// levels (0..15 jumps) two runs, each as its number of positions and its
// length in bytes; all of them little-endian 32-bit words. Then the runs,
// set by set, level by level: a level's positions are packed 33-bit
// canonical boards, sorted, in two runs of 32-bit words, those whose 33rd
// bit is 0, then those whose 33rd bit is 1. A run is kept in blocks of 32
// words: first the index, each block's first word and the offset of the
// rest of the block in what follows; then, block after block, the rest of
// its words as the differences from the word before, 7 bits a byte, low
// bits first, the top bit set on every byte but a difference's last.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "solver/board64.h"

namespace solve {

constexpr std::size_t kWinnableTableLevels = 16;
// 0..14 jumps (18 marbles or more): below that a search settles the fewest quickly.
constexpr std::size_t kFewestTableLevels = 15;

// A set of positions level by level: [j] the canonical positions after j jumps.
using LevelSets = std::vector<std::vector<Bits>>;

// `leaving[f]`, for f of 3 or more: the positions whose fewest is f.
std::string encode_winnable_table(const LevelSets& to_centre, const std::vector<LevelSets>& leaving);

class WinnableTable {
public:
    // Over the bytes of a table file; empty when they are not one.
    explicit WinnableTable(std::span<const unsigned char> bytes);
    // The table compiled into the program, from pelligran_solver_table.
    static const WinnableTable& built_in();

    bool empty() const { return sets_.empty(); }
    // Whether `marbles` (on the cross) is a position play reaches that can end in the centre.
    bool contains(Bits marbles) const;
    // Whether fewest() answers for a position of this many marbles.
    bool settles_fewest(int marbles) const { return 32 - marbles < static_cast<int>(fewest_levels_); }
    // The fewest marbles that `marbles`, a position play reaches that settles_fewest(), can leave.
    int fewest(Bits marbles) const;

private:
    struct Run {
        std::span<const unsigned char> bytes;
        std::size_t count;
    };
    struct Set {
        int fewest;
        std::vector<Run> runs;  // [2 * level + 33rd bit]
    };
    bool holds(const Set& set, Bits canonical_marbles) const;

    std::size_t fewest_levels_ = 0;
    std::vector<Set> sets_;  // the first is the one that ends in the centre
};

}  // namespace solve
