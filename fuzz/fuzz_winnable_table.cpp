// Fuzzes the census table's reader and the solver over what it reads. Any
// bytes, read as a table, must give a table or none, and the solver over it
// must answer a board of the input, with a legal jump, and come back: no
// table, however made, may keep a walk going. The same bytes, read as
// positions and written as a table, must read back holding exactly those.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <span>
#include <vector>

#include "solver/board64.h"
#include "solver/hint.h"
#include "solver/winnable_table.h"

namespace {

using namespace solve;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "winnable table: %s\n", what);
    std::abort();
}

// A position on the cross from five bytes: the 33 bits a table packs.
Bits position_at(const std::uint8_t* bytes) {
    std::uint64_t packed = 0;
    for (int i = 0; i < 5; ++i) packed |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return unpack_cross(packed & ((std::uint64_t{1} << 33) - 1));
}

// The input's bytes as a table: a board of the input answered over it.
void ask_over(std::span<const std::uint8_t> input) {
    const WinnableTable table(input);
    if (table.empty() || input.size() < 5) return;
    const Board board{kCrossHoles, position_at(input.data() + input.size() - 5)};
    // A small bound: a search of its own is not what is fuzzed here.
    const Hint hint = hint_for(board, &table, {2000});
    if (hint.answer == Hint::Answer::no_jump || hint.answer == Hint::Answer::not_known) return;
    bool legal = false;
    for_each_jump(board, [&](Jump j) { legal = legal || (j.from == hint.next.from && j.to == hint.next.to); });
    if (!legal) fault("the hint's next jump is no jump of the board");
}

// The input's bytes as positions, six bytes each: five of the position, one
// choosing its set, those that end in the centre or those that leave 3 to 5.
void write_and_read_back(std::span<const std::uint8_t> input) {
    LevelSets to_centre(kWinnableTableLevels);
    std::vector<LevelSets> leaving(6, LevelSets(kWinnableTableLevels));
    std::map<Bits, int> fewest;  // canonical position: the first set in the table that holds it
    for (std::size_t at = 0; at + 6 <= input.size(); at += 6) {
        const Bits marbles = position_at(input.data() + at);
        if (marbles == kCrossHoles) continue;  // every hole full: no position of play, no level
        const std::size_t level = static_cast<std::size_t>(32 - std::popcount(marbles));
        const int set = input[at + 5] % 4 == 0 ? 1 : 2 + input[at + 5] % 4;
        if (level >= (set == 1 ? kWinnableTableLevels : kFewestTableLevels)) continue;
        const Bits key = canonical(marbles, 0xFF);
        (set == 1 ? to_centre : leaving[static_cast<std::size_t>(set)])[level].push_back(key);
        const auto [known, added] = fewest.emplace(key, set);
        if (!added) known->second = std::min(known->second, set);
    }
    const std::string bytes = encode_winnable_table(to_centre, leaving);
    const WinnableTable table(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    if (table.empty()) fault("a table written by the census's writer reads as none");
    for (const auto& [key, set] : fewest) {
        if (table.contains(key) != (set == 1)) fault("the table read back holds other positions than were written");
        if (set > 1 && table.fewest(key) != set) fault("the table read back gives another fewest than was written");
    }
    for (std::size_t at = 0; at + 5 <= input.size(); ++at) {
        const Bits marbles = position_at(input.data() + at);
        const Bits key = canonical(marbles, 0xFF);
        if (std::popcount(marbles) < 17 || marbles == kCrossHoles || fewest.count(key)) continue;
        if (table.contains(marbles)) fault("the table read back holds a position that was not written");
        if (table.settles_fewest(std::popcount(marbles)) && table.fewest(marbles) != 2)
            fault("the table read back gives a fewest for a position that was not written");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    ask_over(input);
    write_and_read_back(input);
    return 0;
}
