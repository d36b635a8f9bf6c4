// The remembering stream, a glibc cookie stream writing to descriptor 1.
#include "program/output_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace program {

namespace {

bool line_ended = true;

ssize_t write_through(void*, const char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = write(STDOUT_FILENO, buffer + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    if (done > 0) line_ended = buffer[done - 1] == '\n';
    return done > 0 || size == 0 ? static_cast<ssize_t>(done) : -1;
}

}  // namespace

void track_standard_output() {
    const cookie_io_functions_t io{nullptr, write_through, nullptr, nullptr};
    std::FILE* tracked = fopencookie(nullptr, "w", io);
    if (!tracked) return;
    std::setvbuf(tracked, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    stdout = tracked;
}

void finish_output_line() {
    std::fflush(stdout);
    if (line_ended) return;
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace program
