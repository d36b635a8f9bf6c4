// Through the file layer: the C++ file system library would bring a whole
// locale into the page's program.
#include "formats/board_folder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "formats/files.h"
#include "formats/system_files.h"

namespace formats {

namespace {

bool is_board_name(const char* name) {
    const std::size_t length = std::strlen(name);
    return length > 6 && std::strcmp(name + length - 6, ".board") == 0;
}

// A board file is 98 bytes; anything much larger is no board and need not be read whole.
constexpr std::size_t kMostBoardBytes = 4096;

}  // namespace

LostClassicBoards lost_classic_boards(const std::string& from, const std::string& to) {
    LostClassicBoards lost;
    const std::string from_folder = from + "/", to_folder = to + "/";
    for (const std::string& name : names_in(from)) {
        std::string classic;
        if (!is_board_name(name.c_str()) || read_regular_file(from_folder + name, kMostBoardBytes, classic) != 0) continue;
        const std::string there = to_folder + name;
        if (!name_taken(there)) {
            lost.missing.push_back(name);
            continue;
        }
        std::string kept;
        if (read_regular_file(there, kMostBoardBytes, kept) != 0 || kept != classic) lost.changed.push_back(name);
    }
    std::sort(lost.missing.begin(), lost.missing.end());
    std::sort(lost.changed.begin(), lost.changed.end());
    return lost;
}

}  // namespace formats
