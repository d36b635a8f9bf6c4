// The census's answer kept for the solver: every position play reaches from
// the start that can still end with one marble in the centre. Such a set is
// its own complement (a position can end in the centre exactly when its
// complement can be reached from the start, and the other way round), so
// only the positions of 17 marbles or more are kept; a smaller one is
// looked up by its complement. Among the positions play reaches, these are
// also all that can end with one marble anywhere.
//
// The file: "PGWT", then for each of the 16 levels (0..15 jumps) two
// little-endian 32-bit counts, then the levels' positions as packed 33-bit
// canonical boards, sorted, in two runs of 32-bit words: those whose 33rd
// bit is 0, then those whose 33rd bit is 1.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board64.h"

namespace solve {

constexpr std::size_t kWinnableTableLevels = 16;

std::string encode_winnable_table(const std::vector<std::vector<Bits>>& levels);

class WinnableTable {
public:
    // Over the bytes of a table file; empty when they are not one.
    explicit WinnableTable(std::span<const unsigned char> bytes);
    // The table compiled into the program.
    static const WinnableTable& built_in();

    bool empty() const { return runs_.empty(); }
    // Whether `marbles` (on the cross) is a position play reaches that can end in the centre.
    bool contains(Bits marbles) const;

private:
    std::vector<std::span<const unsigned char>> runs_;  // [2 * level + 33rd bit]
};

}  // namespace solve
