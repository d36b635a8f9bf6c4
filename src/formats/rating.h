// What the end-of-game dialogs say: the rating of the marbles left, shared
// by the game, which draws it, the solver, which quotes it, and the page,
// which says it aloud, and the question that follows it.
#pragma once

#include <string_view>

namespace formats {

struct Rating {
    int x;             // where the dialog starts the text
    const char* text;  // as the dialog draws it, leading blanks and all
};

// The rating for `marbles_left`; any number beyond 7 gets that of 7.
const Rating& rating_for(int marbles_left);

// The rating's words alone, without the blanks that place them in the dialog.
std::string_view rating_words(int marbles_left);

// The dialog that follows the rating asks this.
constexpr const char* kPlayAgain = "Play Again [y/n] :";

}  // namespace formats
