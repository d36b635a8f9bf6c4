// The names of saved games: what the file-name prompt reads back whole, and
// the name a board file brought in from elsewhere is given so that the
// prompt can load it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace formats {

// The prompt reads a word of at most this many characters.
constexpr std::size_t kLongestBoardName = 255;

// `name` itself where the prompt can take it as it stands: 1 to 255
// characters of printable ASCII without a blank, not starting with a dot.
// Otherwise a name made from it that the prompt can take: only the part
// after the last / or \, blanks and what no key types as one "_" for each
// run (an accented Latin letter as its plain letter, accents written apart
// dropped), no leading dots, cut to 255 characters keeping a short
// extension; "board" when nothing is left.
std::string prompt_name_for(std::string_view name);

// Text typed without keys, as a phone's keyboard types into the page's name
// field, as the prompt is given it: ASCII as it is, and each character
// beyond it as prompt_name_for spells it (an accented letter as its plain
// letter, an accent written apart dropped), or "_" where it has no spelling.
std::string typable_text(std::string_view text);

}  // namespace formats
