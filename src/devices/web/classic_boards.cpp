#include "devices/web/classic_boards.h"

#include <filesystem>
#include <system_error>

namespace platform {

int place_classic_boards(const std::string& from, const std::string& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    int copied = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, error)) {
        if (!entry.is_regular_file(error) || entry.path().extension() != ".board") continue;
        const fs::path target = fs::path(to) / entry.path().filename();
        if (fs::copy_file(entry.path(), target, fs::copy_options::skip_existing, error)) ++copied;
    }
    return copied;
}

}  // namespace platform
