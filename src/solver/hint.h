// The hint: whether one marble can still be left from a board, and where, or
// the fewest, with a next jump that keeps it, in the sentence the game's
// window, its page and pelligran-solve all show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "solver/board64.h"
#include "solver/solver.h"
#include "solver/winnable_table.h"

namespace solve {

struct Hint {
    enum class Answer {
        no_jump,        // the game is over
        not_known,      // the search reached its bound first
        one_in_centre,  // one marble can be left, in the centre
        one_elsewhere,  // one marble, but not in the centre
        fewest,         // no single marble: the fewest is `fewest`
    };
    Answer answer = Answer::no_jump;
    int fewest = 0;       // with a next jump
    Jump next{};          // the first jump of a line that keeps the answer
    SearchBound bound{};  // with not_known
};

// The hint from the first answer of a solver for `board`: its fewest, or
// nothing where the search reached `bound`.
Hint hint_of(const Board& board, const std::optional<Fewest>& fewest, SearchBound bound);
// The hint from a solver of its own, with `table` (or none) and `bound`.
Hint hint_for(const Board& board, const WinnableTable* table, SearchBound bound = kSearchBound);

// "One marble can still be left, in the centre. Next: d2-d4." and the others.
std::string hint_text(const Hint& hint);

}  // namespace solve
