// main, or Windows' wmain, for every program: see program_main.h.
#include "program_main.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "formats/utf16.h"

// The standard streams are binary, as on Linux: the C run-time would write
// "\n" as "\r\n" and take "\x1a" for the end of a piped board.
int wmain(int argc, wchar_t** argv) {
    for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(formats::utf8_of(argv[i]));
    return program_main(arguments);
}
#else
int main(int argc, char** argv) { return program_main(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
