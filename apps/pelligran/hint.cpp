#include "hint.h"

#include <span>
#include <system_error>

#include "formats/files.h"
#include "screenshot.h"
#include "solver/board64.h"
#include "solver/hint.h"
#include "solver/winnable_table.h"

#ifdef _WIN32
#include "devices/win32/win32_device.h"
#endif

#ifndef PELLIGRAN_DATADIR
#error "the build names the data folder"
#endif

namespace program {

namespace {

// Far above the table's 4.5 MB, so that a wrong file cannot take all memory.
constexpr std::size_t kMostTableBytes = 64u << 20;

// The table of the first place that holds one; empty where none does, and
// the search answers alone.
const solve::WinnableTable& installed_table() {
    static std::string bytes;
    static const solve::WinnableTable table = [] {
#ifdef _WIN32
        const auto program = path_of_utf8(devices::program_folder() + "pelligran.exe");
#else
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
        for (const auto& place : table_places(program, PELLIGRAN_DATADIR)) {
            if (formats::read_file(utf8_name(place), kMostTableBytes, bytes) != 0) continue;
            solve::WinnableTable read(
                std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
            if (!read.empty()) return read;
        }
        bytes.clear();
        return solve::WinnableTable({});
    }();
    return table;
}

}  // namespace

std::vector<std::filesystem::path> table_places(const std::filesystem::path& program, const char* data_dir) {
    std::vector<std::filesystem::path> places;
#ifdef _WIN32
    // Windows keeps a program's files beside it.
    if (program.has_parent_path()) places.push_back(program.parent_path() / "winnable.table");
#endif
    if (program.has_parent_path()) places.push_back(program.parent_path().parent_path() / "share/pelligran/winnable.table");
    places.push_back(std::filesystem::path(data_dir) / "winnable.table");
    return places;
}

std::string hint(const view::GameView& shown) {
    return solve::hint_text(solve::hint_for(solve::board_from_cells(shown.board), &installed_table()));
}

}  // namespace program
