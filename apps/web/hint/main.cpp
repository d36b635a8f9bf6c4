// The page's hint: the solver in a worker of its own, started at the first
// hint, so that players who never ask load none of it. The worker's script
// (hint_worker.js) fetches the census table and hands over each board.
#include <emscripten.h>

#include <cstdlib>
#include <span>
#include <string>

#include "formats/board_picture.h"
#include "solver/board64.h"
#include "solver/hint.h"
#include "solver/winnable_table.h"

#ifndef PELLIGRAN_TABLE_NAME
#error "the build names the table's file in the site"
#endif

namespace {

// Empty until the worker has fetched the table: the search answers alone.
solve::WinnableTable table({});

}  // namespace

// The table's file in the site: named by its contents, so that a cached
// copy is never an old table.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelligran_hint_table_name() { return PELLIGRAN_TABLE_NAME; }

// The table's bytes, in memory the worker got from malloc and never frees;
// whether they are a table.
extern "C" EMSCRIPTEN_KEEPALIVE int pelligran_hint_take_table(const unsigned char* bytes, std::size_t size) {
    table = solve::WinnableTable(std::span(bytes, size));
    return !table.empty();
}

// The hint's sentence for `picture`, the board as seven rows of seven
// characters (formats/board_picture.h) one after the other; valid until the
// next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelligran_hint(const char* picture) {
    static std::string said;
    const std::string rows(picture);
    formats::BoardPicture board;
    for (std::size_t at = 0; at + 7 <= rows.size(); at += 7) board.push_back(rows.substr(at, 7));
    std::int16_t cells[7][7];
    if (!formats::cells_from_picture(board, cells)) return "";
    said = solve::hint_text(solve::hint_for(solve::board_from_cells(cells), &table));
    return said.c_str();
}

int main() { return 0; }
