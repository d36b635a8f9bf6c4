#include "hint.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <system_error>

#include "formats/files.h"
#include "formats/sha256.h"
#include "solver/board64.h"
#include "solver/hint.h"
#include "solver/winnable_table.h"

#if !defined(PELLIGRAN_DATADIR) || !defined(PELLIGRAN_TABLE_SIZE) || !defined(PELLIGRAN_TABLE_SHA256)
#error "the build names the data folder and the census table's size and SHA-256"
#endif

namespace program {

namespace {

constexpr TableDigest kBuiltTable{PELLIGRAN_TABLE_SIZE, PELLIGRAN_TABLE_SHA256};

struct InstalledTable {
    std::string bytes;
    solve::WinnableTable table{{}};
};

// The table the hint answers from: the build's, or an empty one, and the
// search answers alone. Made at the first F1 and never destroyed, so that
// a search still running while the process exits never reads a table gone.
const solve::WinnableTable& installed_table() {
    static const InstalledTable& installed = *[] {
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        auto* read = new InstalledTable;
        const std::string refused = read_table(table_places(program, PELLIGRAN_DATADIR), kBuiltTable, read->bytes);
        if (!refused.empty()) std::fprintf(stderr, "pelligran: %s; the hint searches without it\n", refused.c_str());
        read->table = solve::WinnableTable(
            std::span(reinterpret_cast<const unsigned char*>(read->bytes.data()), read->bytes.size()));
        return read;
    }();
    return installed.table;
}

std::string named(const std::filesystem::path& place) { return formats::printable(place.string()); }

}  // namespace

std::vector<std::filesystem::path> table_places(const std::filesystem::path& program, const char* data_dir) {
    std::vector<std::filesystem::path> places;
    if (program.has_parent_path()) {
        places.push_back(program.parent_path().parent_path() / "share/pelligran/winnable.table");
        places.push_back(program.parent_path() / "share/pelligran/winnable.table");
    }
    places.push_back(std::filesystem::path(data_dir) / "winnable.table");
    return places;
}

std::string read_table(const std::vector<std::filesystem::path>& places, const TableDigest& expected,
                       std::string& bytes) {
    for (const auto& place : places) {
        // A larger file is read no further than the table's size.
        const int error = formats::read_regular_file(place.string(), expected.size, bytes);
        if (error == ENOENT || error == ENOTDIR) continue;
        const std::string table = "the census table " + named(place);
        const std::string size = std::to_string(expected.size) + " bytes of the one this game was built with";
        std::string refused;
        if (error == EINVAL) {
            refused = table + " is no regular file";
        } else if (error == EFBIG) {
            refused = table + " has more than the " + size;
        } else if (error != 0) {
            refused = "cannot read " + table + ": " + std::strerror(error);
        } else if (bytes.size() != expected.size) {
            refused = table + " has " + std::to_string(bytes.size()) + " bytes, not the " + size;
        } else if (formats::sha256_hex(bytes) != expected.sha256) {
            refused = table + " is not the one this game was built with: its SHA-256 differs";
        } else {
            return {};
        }
        bytes.clear();
        return refused;
    }
    std::string looked;
    for (std::size_t i = 0; i < places.size(); ++i)
        looked += (i == 0 ? "" : i + 1 == places.size() ? " or " : ", ") + named(places[i]);
    return "no census table at " + looked;
}

std::string hint(const view::GameView& shown) {
    return solve::hint_text(solve::hint_for(solve::board_from_cells(shown.board), &installed_table()));
}

}  // namespace program
