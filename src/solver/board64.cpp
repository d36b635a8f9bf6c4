// Jumps, symmetries and classes of the solver's 64-bit board.
#include "solver/board64.h"

#include <bit>
#include <optional>

#include "formats/hole_name.h"

namespace solve {

namespace {

Bits flip_rows(Bits b) { return __builtin_bswap64(b) >> 8; }

Bits mirror_columns(Bits b) {
    b = ((b >> 1) & 0x5555555555555555ULL) | ((b & 0x5555555555555555ULL) << 1);
    b = ((b >> 2) & 0x3333333333333333ULL) | ((b & 0x3333333333333333ULL) << 2);
    b = ((b >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((b & 0x0F0F0F0F0F0F0F0FULL) << 4);
    return b >> 1;  // column 7 is empty, so nothing crosses into the byte below
}

// Row and column swapped, by three rounds of swapping blocks across the diagonal.
Bits transpose(Bits b) {
    Bits t = 0x0F0F0F0F00000000ULL & (b ^ (b << 28));
    b ^= t ^ (t >> 28);
    t = 0x3333000033330000ULL & (b ^ (b << 14));
    b ^= t ^ (t >> 14);
    t = 0x5500550055005500ULL & (b ^ (b << 7));
    b ^= t ^ (t >> 7);
    return b;
}

// The holes of each residue of (row + column) mod 3 and of (row - column) mod 3.
struct ClassMasks {
    Bits sum[3] = {}, difference[3] = {};
    constexpr ClassMasks() {
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c) {
                sum[(r + c) % 3] |= bit(hole_index(c, r));
                difference[(r - c + 9) % 3] |= bit(hole_index(c, r));
            }
    }
};
constexpr ClassMasks kClassMasks;

// Row by row: where the cross's holes start in a row's byte, and how many.
constexpr int kRowShift[7] = {2, 10, 16, 24, 32, 42, 50};
constexpr int kRowWidth[7] = {3, 3, 7, 7, 7, 3, 3};

}  // namespace

std::uint64_t pack_cross(Bits marbles) {
    std::uint64_t packed = 0;
    for (int r = 0, at = 0; r < 7; at += kRowWidth[r], ++r)
        packed |= (marbles >> kRowShift[r] & ((Bits{1} << kRowWidth[r]) - 1)) << at;
    return packed;
}

Bits unpack_cross(std::uint64_t packed) {
    Bits marbles = 0;
    for (int r = 0, at = 0; r < 7; at += kRowWidth[r], ++r)
        marbles |= (packed >> at & ((Bits{1} << kRowWidth[r]) - 1)) << kRowShift[r];
    return marbles;
}

Board board_from_cells(const std::int16_t cells[7][7]) {
    Board b{0, 0};
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) {
            if (cells[c][r] != -1) b.holes |= bit(hole_index(c, r));
            if (cells[c][r] == 1) b.marbles |= bit(hole_index(c, r));
        }
    return b;
}

void cells_from_board(const Board& b, std::int16_t cells[7][7]) {
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) {
            const Bits at = bit(hole_index(c, r));
            cells[c][r] = static_cast<std::int16_t>(!(b.holes & at) ? -1 : (b.marbles & at) ? 1 : 0);
        }
}

int count_jumps(const Board& b) {
    int n = 0;
    for (int d = 0; d < 4; ++d) n += std::popcount(jumpers(b, d));
    return n;
}

Bits apply_symmetry(int symmetry, Bits bits) {
    if (symmetry & 4) bits = transpose(bits);
    if (symmetry & 1) bits = flip_rows(bits);
    if (symmetry & 2) bits = mirror_columns(bits);
    return bits;
}

void all_symmetries(Bits bits, Bits form[kSymmetries]) {
    const Bits base[2] = {bits, transpose(bits)};
    for (int t = 0; t < 2; ++t) {
        const Bits mirrored = mirror_columns(base[t]);
        form[4 * t] = base[t];
        form[4 * t + 1] = flip_rows(base[t]);
        form[4 * t + 2] = mirrored;
        form[4 * t + 3] = flip_rows(mirrored);
    }
}

unsigned symmetry_group(Bits holes) {
    unsigned group = 0;
    for (int s = 0; s < kSymmetries; ++s)
        if (apply_symmetry(s, holes) == holes) group |= 1u << s;
    return group;
}

Bits canonical(Bits marbles, unsigned group) {
    Bits least = marbles;
    for (int s = 1; s < kSymmetries; ++s)
        if (group >> s & 1) {
            const Bits image = apply_symmetry(s, marbles);
            if (image < least) least = image;
        }
    return least;
}

unsigned position_class(Bits marbles) {
    unsigned parity[2][3];
    for (int i = 0; i < 3; ++i) {
        parity[0][i] = std::popcount(marbles & kClassMasks.sum[i]) & 1;
        parity[1][i] = std::popcount(marbles & kClassMasks.difference[i]) & 1;
    }
    // A jump flips all three parities of each kind; their differences stay.
    return (parity[0][0] ^ parity[0][1]) | (parity[0][1] ^ parity[0][2]) << 1 |
           (parity[1][0] ^ parity[1][1]) << 2 | (parity[1][1] ^ parity[1][2]) << 3;
}

std::string hole_name(int hole) { return formats::hole_name({column_of(hole), row_of(hole)}); }

int hole_by_name(const std::string& name) {
    const std::optional<formats::HoleAt> hole = formats::hole_named(name);
    return hole ? hole_index(hole->column, hole->row) : -1;
}

}  // namespace solve
