// Plain POSIX calls: the C++ file system library would bring a whole
// locale into the page's program.
#include "formats/board_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "formats/files.h"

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
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(from.c_str()), closedir);
    if (!folder) return lost;
    while (const dirent* entry = readdir(folder.get())) {
        std::string classic;
        if (!is_board_name(entry->d_name) || read_regular_file(from + "/" + entry->d_name, kMostBoardBytes, classic) != 0)
            continue;
        const std::string there = to + "/" + entry->d_name;
        struct stat st;
        if (lstat(there.c_str(), &st) != 0 && errno == ENOENT) {
            lost.missing.emplace_back(entry->d_name);
            continue;
        }
        std::string kept;
        if (read_regular_file(there, kMostBoardBytes, kept) != 0 || kept != classic) lost.changed.emplace_back(entry->d_name);
    }
    std::sort(lost.missing.begin(), lost.missing.end());
    std::sort(lost.changed.begin(), lost.changed.end());
    return lost;
}

}  // namespace formats
