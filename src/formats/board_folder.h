// The classic starting boards that come with the page, and what became of
// them in the player's folder of saved games.
#pragma once

#include <string>
#include <vector>

namespace formats {

// The classic boards, the *.board files of `from`, that the folder `to` has
// lost: those it lacks, and those it holds with other bytes (the player
// saved over them). Each list is sorted; a missing `from` has lost nothing.
struct LostClassicBoards {
    std::vector<std::string> missing;
    std::vector<std::string> changed;
};
LostClassicBoards lost_classic_boards(const std::string& from, const std::string& to);

}  // namespace formats
