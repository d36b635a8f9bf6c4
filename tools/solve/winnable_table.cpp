/*
 * Encodes the position lists into one byte string and answers lookups straight from such bytes,
 * without unpacking them. Encoder and constructor must agree on the layout: magic, all run
 * lengths, then the runs in the same order. A lookup picks its run by level and 33rd bit, then
 * searches it by halves.
 */
#include "winnable_table.h"

#include <algorithm>
#include <cstring>

namespace solve {

namespace {

constexpr char kMagic[4] = {'P', 'G', 'W', 'T'};

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

// Put together byte by byte, so a word may start at any address and reads the same on any host.
std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Binary search over a run of sorted little-endian 32-bit words.
bool run_holds(std::span<const unsigned char> run, std::uint32_t word) {
    std::size_t low = 0, high = run.size() / 4;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        const std::uint32_t at = get32(run.data() + 4 * mid);
        if (at == word) return true;
        if (at < word) low = mid + 1;
        else high = mid;
    }
    return false;
}

}  // namespace

std::string encode_winnable_table(const std::vector<std::vector<Bits>>& levels) {
    std::string out(kMagic, sizeof kMagic);
    std::vector<std::vector<std::uint32_t>> runs(2 * kWinnableTableLevels);
    for (std::size_t j = 0; j < kWinnableTableLevels && j < levels.size(); ++j)
        for (Bits key : levels[j]) {
            const std::uint64_t packed = pack_cross(key);
            // The cast drops the 33rd bit, which the run's index keeps: level 3 with that bit set
            // goes to run 7.
            runs[2 * j + (packed >> 32)].push_back(static_cast<std::uint32_t>(packed));
        }
    // run_holds needs ascending unsigned words.
    for (auto& run : runs) std::sort(run.begin(), run.end());
    for (const auto& run : runs) put32(out, static_cast<std::uint32_t>(run.size()));
    for (const auto& run : runs)
        for (std::uint32_t word : run) put32(out, word);
    return out;
}

WinnableTable::WinnableTable(std::span<const unsigned char> bytes) {
    // Two four-byte counts a level: 4 + 8 * 16 = 132 bytes.
    const std::size_t header = sizeof kMagic + 8 * kWinnableTableLevels;
    if (bytes.size() < header || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return;
    std::size_t at = header;
    for (std::size_t r = 0; r < 2 * kWinnableTableLevels; ++r) {
        const std::size_t length = 4 * std::size_t{get32(bytes.data() + sizeof kMagic + 4 * r)};
        if (at + length > bytes.size()) {
            // Drops the runs already taken, since contains indexes all 32 once runs_ is not empty.
            runs_.clear();
            return;
        }
        // A view, not a copy: the bytes must outlive the table.
        runs_.push_back(bytes.subspan(at, length));
        at += length;
    }
}

bool WinnableTable::contains(Bits marbles) const {
    if (runs_.empty()) return false;
    const int n = __builtin_popcountll(marbles);
    // Fewer than 17 marbles: the complement, which has more.
    if (n < 17) marbles = kCrossHoles & ~marbles;
    // 32 marbles give level 0 and 17 give level 15. A full cross, or an empty one complemented,
    // gives -1, which wraps to a huge value and is turned away below.
    const std::size_t level = static_cast<std::size_t>(32 - __builtin_popcountll(marbles));
    if (level >= kWinnableTableLevels) return false;
    const std::uint64_t packed = pack_cross(canonical(marbles, 0xFF));
    return run_holds(runs_[2 * level + (packed >> 32)], static_cast<std::uint32_t>(packed));
}

}  // namespace solve

// The table file, compiled in so that the program needs nothing at run time,
// with its length beside it.
asm(".section .rodata\n"
    ".balign 8\n"
    "pelligran_winnable_table_size:\n"
    ".quad 2f - 1f\n"
    "pelligran_winnable_table:\n"
    "1:\n"
    ".incbin \"" PELLIGRAN_WINNABLE_TABLE "\"\n"
    "2:\n"
    ".previous\n");
extern "C" const unsigned char pelligran_winnable_table[];
extern "C" const std::uint64_t pelligran_winnable_table_size;

namespace solve {

const WinnableTable& WinnableTable::built_in() {
    // Built once, on the first call; its views stay valid because the assembled bytes last as long
    // as the program.
    static const WinnableTable table({pelligran_winnable_table, static_cast<std::size_t>(pelligran_winnable_table_size)});
    return table;
}

}  // namespace solve
