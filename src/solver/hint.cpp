#include "solver/hint.h"

#include <bit>

namespace solve {

Hint hint_of(const Board& board, const std::optional<Fewest>& fewest, SearchBound bound) {
    if (!count_jumps(board)) return {};
    if (!fewest) return {Hint::Answer::not_known, 0, {}, bound};
    Bits after = board.marbles;
    for (const Jump& j : fewest->line) after ^= j.cells();
    // The solver's line ends in the centre whenever one marble can.
    const Hint::Answer answer = fewest->marbles > 1     ? Hint::Answer::fewest
                                : after == bit(kCentre) ? Hint::Answer::one_in_centre
                                                        : Hint::Answer::one_elsewhere;
    return {answer, fewest->marbles, fewest->line.front(), bound};
}

Hint hint_for(const Board& board, const WinnableTable* table, SearchBound bound) {
    Solver solver(board.holes, table, bound);
    return hint_of(board, solver.fewest(board.marbles), bound);
}

std::string hint_text(const Hint& hint) {
    const std::string next = " Next: " + hole_name(hint.next.from) + "-" + hole_name(hint.next.to) + ".";
    switch (hint.answer) {
    case Hint::Answer::no_jump: return "No jump is left.";
    case Hint::Answer::not_known:
        return "Not known: the search stopped at its bound of " + std::to_string(hint.bound.positions) + " positions.";
    case Hint::Answer::one_in_centre: return "One marble can still be left, in the centre." + next;
    case Hint::Answer::one_elsewhere: return "One marble can still be left, but not in the centre." + next;
    case Hint::Answer::fewest: return "From here the fewest is " + std::to_string(hint.fewest) + " marbles." + next;
    }
    return {};
}

}  // namespace solve
