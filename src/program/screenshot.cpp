// Print Screen's pictures.
#include "program/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "devices/headless/headless_device.h"

namespace program {

namespace {

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a quoted path,
// absolute or starting with $HOME/. Empty when the file does not say.
std::filesystem::path configured_pictures(const std::filesystem::path& dirs_file, const std::string& home) {
    std::ifstream in(dirs_file);
    const std::string key = "XDG_PICTURES_DIR=\"";
    std::string line;
    std::filesystem::path found;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        const std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME/", 0) == 0) {
            found = std::filesystem::path(home) / value.substr(6);
        } else if (value == "$HOME") {
            found = home;
        } else if (!value.empty() && value[0] == '/') {
            found = value;
        }
    }
    return found;
}

}  // namespace

std::filesystem::path pictures_folder(const char* home, const char* config_home) {
    const std::string home_folder = home && home[0] ? home : ".";
    const std::filesystem::path config =
        config_home && config_home[0] == '/' ? std::filesystem::path(config_home)
                                             : std::filesystem::path(home_folder) / ".config";
    std::filesystem::path pictures = configured_pictures(config / "user-dirs.dirs", home_folder);
    std::error_code error;
    if (!pictures.empty() && std::filesystem::is_directory(pictures, error)) return pictures;
    return home_folder;
}

std::filesystem::path save_screenshot(const platform::Frame& frame, const std::filesystem::path& folder,
                                      std::time_t when, std::string& why) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "pelligran-%Y%m%d-%H%M%S", &local);
    constexpr int kMostTries = 1000;
    for (int n = 1; n <= kMostTries; ++n) {
        const std::string name = std::string(stamp) + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
        std::filesystem::path path = folder / name;
        // Taking the name first, exclusively, is what keeps two saves in
        // the same second, or another program, from being overwritten.
        const int claimed = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (claimed < 0 && errno == EEXIST) continue;
        if (claimed < 0) {
            why = std::strerror(errno);
            return {};
        }
        close(claimed);
        if (platform::write_png(frame, path.c_str())) return path;
        why = "cannot write the picture";
        unlink(path.c_str());
        return {};
    }
    why = "every name for this second is taken";
    return {};
}

}  // namespace program
