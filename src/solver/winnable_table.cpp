#include "solver/winnable_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace solve {

namespace {

constexpr char kMagic[4] = {'P', 'G', 'W', 'T'};

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A run's words go in blocks of kBlock: each block's first word and where
// the rest of it starts make the index; the rest are the differences from
// the word before, 7 bits a byte, low bits first, the top bit of a byte
// saying that another follows.
constexpr std::size_t kBlock = 32;
constexpr std::size_t kIndexEntry = 8;

// Without the sum that a count near 2^32 would wrap where size_t is 32 bits.
constexpr std::size_t blocks_of(std::size_t count) { return count / kBlock + (count % kBlock != 0); }

std::string encode_run(const std::vector<std::uint32_t>& words) {
    std::string index, rest;
    for (std::size_t first = 0; first < words.size(); first += kBlock) {
        put32(index, words[first]);
        put32(index, static_cast<std::uint32_t>(rest.size()));
        for (std::size_t i = first + 1; i < std::min(words.size(), first + kBlock); ++i) {
            std::uint32_t gap = words[i] - words[i - 1];
            for (; gap >= 0x80; gap >>= 7) rest += static_cast<char>((gap & 0x7F) | 0x80);
            rest += static_cast<char>(gap);
        }
    }
    return index + rest;
}

// Whether a run of `count` words, laid out as above, holds `word`: the last
// block that starts at or before it, then that block's differences.
bool run_holds(std::span<const unsigned char> run, std::size_t count, std::uint32_t word) {
    const std::size_t blocks = blocks_of(count);
    std::size_t low = 0, high = blocks;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (get32(run.data() + kIndexEntry * mid) <= word) low = mid + 1;
        else high = mid;
    }
    if (low == 0) return false;
    const std::size_t block = low - 1;
    std::uint32_t at = get32(run.data() + kIndexEntry * block);
    const std::span<const unsigned char> rest = run.subspan(kIndexEntry * blocks);
    std::size_t next = get32(run.data() + kIndexEntry * block + 4);
    for (std::size_t i = 1; at < word && i < std::min(kBlock, count - kBlock * block); ++i) {
        std::uint32_t gap = 0;
        for (int shift = 0; next < rest.size() && shift < 32; shift += 7) {
            const unsigned char byte = rest[next++];
            gap |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) break;
        }
        at += gap;
    }
    return at == word;
}

// A position's level: the jumps that play makes to reach it.
std::size_t level_of(Bits marbles) { return static_cast<std::size_t>(32 - std::popcount(marbles)); }

}  // namespace

std::string encode_winnable_table(const LevelSets& to_centre, const std::vector<LevelSets>& leaving) {
    std::vector<std::pair<int, const LevelSets*>> sets = {{1, &to_centre}};
    for (std::size_t f = 3; f < leaving.size(); ++f)
        if (std::any_of(leaving[f].begin(), leaving[f].end(), [](const auto& level) { return !level.empty(); }))
            sets.push_back({static_cast<int>(f), &leaving[f]});
    std::string out(kMagic, sizeof kMagic);
    put32(out, kFewestTableLevels);
    put32(out, static_cast<std::uint32_t>(sets.size()));
    std::string runs;
    for (const auto& [fewest, levels] : sets) {
        put32(out, static_cast<std::uint32_t>(fewest));
        std::vector<std::vector<std::uint32_t>> words(2 * kWinnableTableLevels);
        for (std::size_t j = 0; j < kWinnableTableLevels && j < levels->size(); ++j)
            for (Bits key : (*levels)[j]) {
                const std::uint64_t packed = pack_cross(key);
                words[2 * j + (packed >> 32)].push_back(static_cast<std::uint32_t>(packed));
            }
        for (auto& run : words) {
            std::sort(run.begin(), run.end());
            const std::string encoded = encode_run(run);
            put32(out, static_cast<std::uint32_t>(run.size()));
            put32(out, static_cast<std::uint32_t>(encoded.size()));
            runs += encoded;
        }
    }
    return out + runs;
}

// Anything the walks over the table could not trust makes it empty: a
// header that does not add up, a set's fewest out of order, more levels
// settled than it has, a run outside the bytes or bytes left over.
WinnableTable::WinnableTable(std::span<const unsigned char> bytes) {
    constexpr std::size_t kHeader = sizeof kMagic + 8, kSetHeader = 4 + 16 * kWinnableTableLevels;
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return;
    const std::size_t fewest_levels = get32(bytes.data() + sizeof kMagic);
    const std::size_t set_count = get32(bytes.data() + sizeof kMagic + 4);
    if (fewest_levels > kWinnableTableLevels || set_count == 0 || set_count > (bytes.size() - kHeader) / kSetHeader)
        return;
    std::vector<Set> sets;
    std::size_t at = kHeader + kSetHeader * set_count;
    // 1 for the first set, those that end in the centre; then 3, 4, ... upwards.
    std::uint32_t least = 1, most = 1;
    for (std::size_t s = 0; s < set_count; ++s) {
        const unsigned char* header = bytes.data() + kHeader + kSetHeader * s;
        const std::uint32_t fewest = get32(header);
        if (fewest < least || fewest > most) return;
        least = std::max(3u, fewest + 1);
        most = 32;
        Set set{static_cast<int>(fewest), {}};
        for (std::size_t r = 0; r < 2 * kWinnableTableLevels; ++r) {
            const std::size_t count = get32(header + 4 + 8 * r), length = get32(header + 8 + 8 * r);
            if (length > bytes.size() - at || length < kIndexEntry * blocks_of(count)) return;
            set.runs.push_back({bytes.subspan(at, length), count});
            at += length;
        }
        sets.push_back(std::move(set));
    }
    if (at != bytes.size()) return;
    sets_ = std::move(sets);
    fewest_levels_ = fewest_levels;
}

bool WinnableTable::holds(const Set& set, Bits canonical_marbles) const {
    const std::uint64_t packed = pack_cross(canonical_marbles);
    const Run& run = set.runs[2 * level_of(canonical_marbles) + (packed >> 32)];
    return run_holds(run.bytes, run.count, static_cast<std::uint32_t>(packed));
}

bool WinnableTable::contains(Bits marbles) const {
    if (sets_.empty()) return false;
    // Fewer than 17 marbles: the complement, which has more.
    if (std::popcount(marbles) < 17) marbles = kCrossHoles & ~marbles;
    return level_of(marbles) < kWinnableTableLevels && holds(sets_[0], canonical(marbles, 0xFF));
}

int WinnableTable::fewest(Bits marbles) const {
    const Bits key = canonical(marbles, 0xFF);
    for (const Set& set : sets_)
        if (holds(set, key)) return set.fewest;
    return 2;
}

}  // namespace solve

