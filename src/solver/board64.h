// The solver's own board: the 7 x 7 grid as bits of a 64-bit word, a row to a
// byte (bit 8 * row + column), so that a jump in every direction is found for
// all marbles at once by shifts, and the board's symmetries are byte and bit
// swaps. The eighth bit of a byte and the eighth byte stay 0: they keep a
// shift from carrying a marble from the end of one row to the next.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace solve {

using Bits = std::uint64_t;

constexpr int hole_index(int column, int row) { return 8 * row + column; }
constexpr int column_of(int hole) { return hole % 8; }
constexpr int row_of(int hole) { return hole / 8; }
constexpr Bits bit(int hole) { return Bits{1} << hole; }

// The 33 holes of the cross: columns 2..4 of every row, rows 2..4 of every column.
constexpr Bits kCrossHoles = 0x1C1C7F7F7F1C1CULL;
constexpr int kCentre = hole_index(3, 3);
static_assert((kCrossHoles & bit(kCentre)) != 0);

struct Board {
    Bits holes;    // the layout: where the grid has a hole
    Bits marbles;  // always within `holes`
};

// The four directions, in the order right, left, down, up, as steps of a hole index.
constexpr int kSteps[4] = {1, -1, 8, -8};

// The marbles that can jump one step of kSteps[direction] now.
constexpr Bits jumpers(const Board& b, int direction) {
    const Bits m = b.marbles, empty = b.holes & ~b.marbles;
    switch (direction) {
    case 0: return m & (m >> 1) & (empty >> 2);
    case 1: return m & (m << 1) & (empty << 2);
    case 2: return m & (m >> 8) & (empty >> 16);
    default: return m & (m << 8) & (empty << 16);
    }
}

struct Jump {
    int from, to;  // hole indices; the marble jumped over lies halfway
    int over() const { return (from + to) / 2; }
    Bits cells() const { return bit(from) | bit(over()) | bit(to); }
    int direction() const {
        const int step = (to - from) / 2;
        return step == 1 ? 0 : step == -1 ? 1 : step == 8 ? 2 : 3;
    }
};

// Calls f(Jump) for every jump possible on `b`, direction by direction.
template <class F>
void for_each_jump(const Board& b, F&& f) {
    for (int d = 0; d < 4; ++d)
        for (Bits j = jumpers(b, d); j; j &= j - 1) {
            const int from = std::countr_zero(j);
            f(Jump{from, from + 2 * kSteps[d]});
        }
}

// The marbles after `jumps` jumps drawn at random by `rng` from the start of
// the game, or 0 when no jump was left before.
template <class Rng>
Bits random_play(Rng& rng, int jumps) {
    Bits m = kCrossHoles & ~bit(kCentre);
    for (int i = 0; i < jumps; ++i) {
        Jump all[4 * 64];
        int count = 0;
        for_each_jump({kCrossHoles, m}, [&](Jump j) { all[count++] = j; });
        if (count == 0) return 0;
        m ^= all[rng() % static_cast<std::size_t>(count)].cells();
    }
    return m;
}

// A board of the game, board[column][row] with -1 no hole, 0 empty, 1 marble.
Board board_from_cells(const std::int16_t cells[7][7]);
// And back: the cells of the game's board that hold `b`.
void cells_from_board(const Board& b, std::int16_t cells[7][7]);

int count_jumps(const Board& b);

// The eight symmetries of the square grid: 0 the identity, then the row
// flip, the column mirror, both, and those four after the transposition.
constexpr int kSymmetries = 8;
Bits apply_symmetry(int symmetry, Bits bits);
constexpr int apply_symmetry_to_hole(int symmetry, int hole) {
    int c = column_of(hole), r = row_of(hole);
    if (symmetry & 4) {
        const int t = c;
        c = r;
        r = t;
    }
    if (symmetry & 1) r = 6 - r;
    if (symmetry & 2) c = 6 - c;
    return hole_index(c, r);
}

// All eight images at once, form[s] = apply_symmetry(s, bits), sharing the work.
void all_symmetries(Bits bits, Bits form[kSymmetries]);

// The images of the three cells of every jump, so that the images of a
// position after a jump are those before it with three bits flipped:
// cells(s, from, direction) = apply_symmetry(s, that jump's cells).
class JumpImages {
public:
    constexpr JumpImages() {
        for (int s = 0; s < kSymmetries; ++s)
            for (int from = 0; from < 56; ++from)
                for (int d = 0; d < 4; ++d) {
                    const int over = from + kSteps[d], to = over + kSteps[d];
                    if (column_of(from) == 7 || over < 0 || to < 0 || to >= 56 || column_of(over) == 7 || column_of(to) == 7)
                        continue;
                    cells_[s][from][d] = bit(apply_symmetry_to_hole(s, from)) | bit(apply_symmetry_to_hole(s, over)) |
                                         bit(apply_symmetry_to_hole(s, to));
                }
    }
    constexpr Bits cells(int symmetry, int from, int direction) const { return cells_[symmetry][from][direction]; }

private:
    Bits cells_[kSymmetries][56][4] = {};
};
inline constexpr JumpImages kJumpImages;

// The symmetries that map `holes` onto itself, as bits 0..7.
unsigned symmetry_group(Bits holes);

// The least image of `marbles` under the symmetries of `group`: one key for
// every board that the symmetries make equal.
Bits canonical(Bits marbles, unsigned group);

// Position class: four parities that no jump changes. A single marble can
// end only in a hole whose class is the board's.
unsigned position_class(Bits marbles);

// The cross's 33 holes packed into bits 0..32, row by row, and back.
std::uint64_t pack_cross(Bits marbles);
Bits unpack_cross(std::uint64_t packed);

// "d4" for the centre, as formats/hole_name.h names the holes.
std::string hole_name(int hole);
// The hole a name denotes, or -1.
int hole_by_name(const std::string& name);

}  // namespace solve
