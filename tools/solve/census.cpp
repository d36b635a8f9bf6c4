// The census, level by level in the number of jumps: every position of the
// next level is reached only from the level before it, so one pass settles
// both its count and its least number of moves. For the moves a position
// keeps the holes where the marble that moved last may stand in its
// cheapest histories; a jump from one of them continues that move.
// Each level's positions are then kept, and a second pass upwards from the
// single marbles marks the ones that can still end with one.
#include "census.h"

#include <algorithm>
#include <atomic>
#include <array>
#include <mutex>
#include <thread>

#include "board64.h"
#include "position_table.h"
#include "winnable_table.h"

namespace solve {

namespace {

constexpr Bits kStart = kCrossHoles & ~bit(kCentre);
constexpr int kLevels = 32;  // 0..31 jumps: from 32 marbles down to 1
constexpr int kMoveShift = 56;
constexpr Bits kHolesMask = (Bits{1} << kMoveShift) - 1;

// A position of the level being built: its canonical marbles, and its least
// number of moves (top byte) with the holes the last move may end in.
struct Entry {
    Bits key;
    Bits moves_and_last;
};

constexpr Bits kEmptyKey = ~Bits{0};

Bits mix(Bits key) {
    key ^= key >> 31;
    key *= 0x7FB5D329728EA185ULL;
    key ^= key >> 27;
    key *= 0x81DADEF4BC2DD44DULL;
    return key ^ (key >> 33);
}

// The next level, in shards that workers fill under a lock each; a worker
// hands over its entries a batch at a time.
class LevelBuilder {
public:
    static constexpr int kShards = 256;
    static constexpr std::size_t kBatch = 64;

    void merge(const Entry* entries, std::size_t n, int shard_index) {
        Shard& shard = shards_[static_cast<std::size_t>(shard_index)];
        const std::lock_guard<std::mutex> hold(shard.lock);
        // Room first, then every slot asked for at once: the misses overlap.
        while (4 * (shard.size + n) > 3 * shard.slots.size()) shard.grow();
        const std::size_t mask = shard.slots.size() - 1;
        for (std::size_t i = 0; i < n; ++i) __builtin_prefetch(&shard.slots[mix(entries[i].key) & mask]);
        for (std::size_t i = 0; i < n; ++i) shard.merge(entries[i]);
    }

    static int shard_of(Bits key) { return static_cast<int>(mix(key) >> 56); }

    std::vector<Entry> take() {
        std::size_t n = 0;
        for (const Shard& s : shards_) n += s.size;
        std::vector<Entry> all;
        all.reserve(n);
        for (Shard& s : shards_) {
            for (const Entry& e : s.slots)
                if (e.key != kEmptyKey) all.push_back(e);
            s.slots = {};
            s.size = 0;
        }
        return all;
    }

private:
    struct Shard {
        std::mutex lock;
        std::vector<Entry> slots;
        std::size_t size = 0;

        void merge(const Entry& e) {
            if (4 * (size + 1) > 3 * slots.size()) grow();
            const std::size_t mask = slots.size() - 1;
            for (std::size_t i = mix(e.key) & mask;; i = (i + 1) & mask) {
                Entry& slot = slots[i];
                if (slot.key == kEmptyKey) {
                    slot = e;
                    ++size;
                    return;
                }
                if (slot.key != e.key) continue;
                const Bits old_moves = slot.moves_and_last >> kMoveShift, new_moves = e.moves_and_last >> kMoveShift;
                if (new_moves < old_moves) slot.moves_and_last = e.moves_and_last;
                if (new_moves == old_moves) slot.moves_and_last |= e.moves_and_last;
                return;
            }
        }

        void grow() {
            std::vector<Entry> old = std::move(slots);
            slots.assign(old.empty() ? 64 : 2 * old.size(), Entry{kEmptyKey, 0});
            size = 0;
            for (const Entry& e : old)
                if (e.key != kEmptyKey) merge(e);
        }
    };
    std::array<Shard, kShards> shards_;
};

// Runs `work(begin, end)` over [0, n) in chunks on `threads` threads.
constexpr std::size_t kChunk = 4096;

template <class F>
void in_parallel(std::size_t n, unsigned threads, F&& work) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t begin; (begin = next.fetch_add(kChunk)) < n;) work(begin, std::min(n, begin + kChunk));
    };
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
}

// The canonical form of each position a jump leads to, with the symmetries
// that give it: the images after a jump are the images before it with the
// jump's three cells flipped.
template <class F>
void for_each_successor(Bits marbles, F&& f) {
    Bits forms[kSymmetries];
    all_symmetries(marbles, forms);
    for_each_jump({kCrossHoles, marbles}, [&](Jump j) {
        const int d = j.direction();
        Bits next[kSymmetries];
        Bits least = ~Bits{0};
        for (int s = 0; s < kSymmetries; ++s) least = std::min(least, next[s] = forms[s] ^ kJumpImages.cells(s, j.from, d));
        unsigned giving = 0;
        for (int s = 0; s < kSymmetries; ++s)
            if (next[s] == least) giving |= 1u << s;
        f(j, least, giving);
    });
}

// The next level from this one, with the moves of each position settled.
std::vector<Entry> next_level(const std::vector<Entry>& level, unsigned threads) {
    LevelBuilder builder;
    in_parallel(level.size(), threads, [&](std::size_t begin, std::size_t end) {
        std::vector<std::array<Entry, LevelBuilder::kBatch>> batches(LevelBuilder::kShards);
        std::vector<std::size_t> filled(LevelBuilder::kShards, 0);
        auto add = [&](const Entry& e) {
            const auto shard = static_cast<std::size_t>(LevelBuilder::shard_of(e.key));
            batches[shard][filled[shard]++] = e;
            if (filled[shard] == LevelBuilder::kBatch) {
                builder.merge(batches[shard].data(), filled[shard], static_cast<int>(shard));
                filled[shard] = 0;
            }
        };
        for (std::size_t i = begin; i < end; ++i) {
            const Entry& from = level[i];
            const Bits moves = from.moves_and_last >> kMoveShift;
            for_each_successor(from.key, [&](Jump j, Bits next, unsigned giving) {
                const Bits cost = moves + ((from.moves_and_last >> j.from & 1) ? 0 : 1);
                Bits last = 0;
                for (int s = 0; s < kSymmetries; ++s)
                    if (giving >> s & 1) last |= bit(apply_symmetry_to_hole(s, j.to));
                add({next, cost << kMoveShift | last});
            });
        }
        for (std::size_t s = 0; s < filled.size(); ++s)
            if (filled[s]) builder.merge(batches[s].data(), filled[s], static_cast<int>(s));
    });
    return builder.take();
}

// A level kept for the pass upwards, in 33 bits a position (the cross's
// holes packed): four bytes each, split by the 33rd bit.
struct PackedLevel {
    std::vector<std::uint32_t> low, high;  // positions whose 33rd bit is 0, 1
};

PackedLevel packed(const std::vector<Entry>& level) {
    PackedLevel kept;
    for (const Entry& e : level) {
        const std::uint64_t p = pack_cross(e.key);
        (p >> 32 ? kept.high : kept.low).push_back(static_cast<std::uint32_t>(p));
    }
    return kept;
}

// The positions of a level that can end with one marble, and those of them
// that can end with it in the centre.
struct Finishers {
    std::vector<Bits> to_one, to_centre;
};

// Of the positions of `level`, those with a jump to a position of `below`
// (the finishers of the level under it).
Finishers leading_into(const PackedLevel& level, const Finishers& below, unsigned threads) {
    constexpr int kToOne = 1, kToCentre = 2;
    PositionTable table;
    for (Bits key : below.to_one) table.put(key, kToOne);
    for (Bits key : below.to_centre) table.put(key, kToOne | kToCentre);
    const std::size_t n = level.low.size() + level.high.size();
    std::vector<Finishers> found_by_chunk((n + kChunk - 1) / kChunk);
    in_parallel(n, threads, [&](std::size_t begin, std::size_t end) {
        Finishers& found = found_by_chunk[begin / kChunk];
        for (std::size_t i = begin; i < end; ++i) {
            const std::size_t lows = level.low.size();
            const Bits marbles = i < lows ? unpack_cross(level.low[i]) : unpack_cross(std::uint64_t{1} << 32 | level.high[i - lows]);
            std::array<Bits, 4 * 33> next;
            std::size_t jumps = 0;
            for_each_successor(marbles, [&](Jump, Bits successor, unsigned) {
                table.prefetch(successor);
                next[jumps++] = successor;
            });
            int leads = 0;
            for (std::size_t k = 0; k < jumps && leads != (kToOne | kToCentre); ++k) leads |= std::max(0, table.find(next[k]));
            if (leads & kToOne) found.to_one.push_back(marbles);
            if (leads & kToCentre) found.to_centre.push_back(marbles);
        }
    });
    Finishers all;
    for (const Finishers& f : found_by_chunk) {
        all.to_one.insert(all.to_one.end(), f.to_one.begin(), f.to_one.end());
        all.to_centre.insert(all.to_centre.end(), f.to_centre.begin(), f.to_centre.end());
    }
    return all;
}

// Level by level upwards from the single marbles of the last level: how many
// positions can end with one marble, and in the centre; the positions that
// can end in the centre are kept for the first levels.
void count_finishers(const std::vector<PackedLevel>& levels, const std::vector<Bits>& singles, unsigned threads,
                     Census& census) {
    Finishers ends{singles, {}};
    for (Bits s : singles)
        if (s == bit(kCentre)) ends.to_centre.push_back(s);
    census.to_one_by_jumps.assign(levels.size(), 0);
    census.to_centre_by_jumps.assign(levels.size(), 0);
    census.to_centre.assign(std::min(levels.size(), kWinnableTableLevels), {});
    for (std::size_t j = levels.size(); j-- > 0;) {
        if (j + 1 < levels.size()) ends = leading_into(levels[j], ends, threads);
        census.to_one_by_jumps[j] = ends.to_one.size();
        census.to_centre_by_jumps[j] = ends.to_centre.size();
        if (j < census.to_centre.size()) census.to_centre[j] = ends.to_centre;
    }
}

}  // namespace

std::uint64_t Census::total() const {
    std::uint64_t n = 0;
    for (std::uint64_t c : by_jumps) n += c;
    return n;
}

Census take_census(unsigned threads) {
    threads = std::max(threads, 1u);
    Census census;
    std::vector<PackedLevel> levels;
    std::vector<Entry> level = {{canonical(kStart, 0xFF), 0}};
    std::vector<Bits> singles;
    for (int j = 0; j < kLevels && !level.empty(); ++j) {
        for (const Entry& e : level) {
            const std::size_t moves = e.moves_and_last >> kMoveShift;
            if (census.by_moves.size() <= moves) census.by_moves.resize(moves + 1, 0);
            ++census.by_moves[moves];
        }
        census.by_jumps.push_back(level.size());
        levels.push_back(packed(level));
        if (j + 1 == kLevels)
            for (const Entry& e : level) singles.push_back(e.key);
        level = j + 1 < kLevels ? next_level(level, threads) : std::vector<Entry>{};
    }
    count_finishers(levels, singles, threads, census);
    return census;
}

}  // namespace solve
