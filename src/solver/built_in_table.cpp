// The census's table compiled into the program, in a library of its own so
// that only the programs that want its 4.5 MB carry it.
#include "solver/winnable_table.h"

// The table file, compiled in so that the program needs nothing at run time,
// with its length beside it. Windows' object files name their read-only
// section .rdata and know no .previous.
#ifdef _WIN32
#define PELLIGRAN_READ_ONLY_SECTION ".section .rdata,\"dr\"\n"
#define PELLIGRAN_BACK_TO_CODE ".text\n"
#else
#define PELLIGRAN_READ_ONLY_SECTION ".section .rodata\n"
#define PELLIGRAN_BACK_TO_CODE ".previous\n"
#endif
asm(PELLIGRAN_READ_ONLY_SECTION
    ".balign 8\n"
    "pelligran_winnable_table_size:\n"
    ".quad 2f - 1f\n"
    "pelligran_winnable_table:\n"
    "1:\n"
    ".incbin \"" PELLIGRAN_WINNABLE_TABLE "\"\n"
    "2:\n"
    PELLIGRAN_BACK_TO_CODE);
extern "C" const unsigned char pelligran_winnable_table[];
extern "C" const std::uint64_t pelligran_winnable_table_size;

namespace solve {

const WinnableTable& WinnableTable::built_in() {
    static const WinnableTable table({pelligran_winnable_table, static_cast<std::size_t>(pelligran_winnable_table_size)});
    return table;
}

}  // namespace solve
