// Under node the tests start with Emscripten's own umask, which gives every
// new file mode 000; the page sets a shell's 022 before its run, and so do
// the tests, before any of them.
#include <sys/stat.h>

namespace {
[[maybe_unused]] const mode_t kShellUmask = (umask(022), 0);
}  // namespace
