// Print Screen's pictures.
#include "screenshot.h"

#include <unistd.h>
#ifndef _WIN32
#include <pwd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "bgi/palette.h"
#include "formats/files.h"
#include "formats/png.h"

namespace program {

#ifndef _WIN32
namespace {

// A user-dirs.dirs file holds a dozen short lines; anything larger is none.
constexpr std::size_t kMostUserDirsBytes = 64 * 1024;

// The text of a user-dirs.dirs file when it is a regular file of a sensible
// size; empty for anything else. Opened without waiting, so that a FIFO or a
// device in its place never holds up the key.
std::string user_dirs_text(const std::filesystem::path& dirs_file) {
    std::string text;
    formats::read_regular_file(dirs_file, kMostUserDirsBytes, text);
    return text;
}

// The home folder: HOME, or the user's entry in the password database when
// HOME is unset or empty, as the XDG rules say; "." when there is neither.
std::string home_folder(const char* home) {
    if (home && home[0]) return home;
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0]) {
        return found->pw_dir;
    }
    return ".";
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a quoted path,
// absolute or starting with $HOME/. Empty when the file does not say.
std::filesystem::path configured_pictures(const std::filesystem::path& dirs_file, const std::string& home) {
    std::istringstream in(user_dirs_text(dirs_file));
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
    const std::string home_path = home_folder(home);
    const std::filesystem::path config = config_home && config_home[0] == '/'
                                             ? std::filesystem::path(config_home)
                                             : std::filesystem::path(home_path) / ".config";
    std::filesystem::path pictures = configured_pictures(config / "user-dirs.dirs", home_path);
    std::error_code error;
    if (!pictures.empty() && std::filesystem::is_directory(pictures, error)) return pictures;
    return home_path;
}

#endif

std::string utf8_name(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return {name.begin(), name.end()};
}

std::filesystem::path path_of_utf8(const std::string& name) { return std::u8string(name.begin(), name.end()); }

std::filesystem::path save_screenshot(const bgi::Frame& frame, const std::filesystem::path& folder,
                                      std::time_t when, std::string& why) {
    // Written whole under a hidden name first, the picture then gets its own
    // name, which never replaces a file: a picture viewer watching the folder
    // never sees half a picture, nor is another file lost. It gets what the
    // umask gives any new file, where the file system keeps permissions at all.
    std::string drawn;
    const int claimed = formats::create_temporary(utf8_name(folder / ".pelligran-"), 0666, drawn);
    if (claimed < 0) {
        why = std::strerror(errno);
        return {};
    }
    close(claimed);
    const bool written = formats::write_png(drawn.c_str(), frame.data(),
                                            {bgi::kScreenWidth, bgi::kScreenHeight, bgi::kPalette.data()});
    std::filesystem::path saved;
    if (!written) why = std::strerror(errno);

    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "pelligran-%Y%m%d-%H%M%S", &local);
    constexpr int kMostTries = 1000;
    for (int n = 1; written && saved.empty() && n <= kMostTries; ++n) {
        char name[48];
        if (n == 1) {
            std::snprintf(name, sizeof name, "%s.png", stamp);
        } else {
            std::snprintf(name, sizeof name, "%s-%d.png", stamp, n);
        }
        std::filesystem::path path = folder / std::string(name);
        const int error = formats::add_name(drawn, utf8_name(path));
        if (error == 0) {
            saved = std::move(path);
        } else if (error != EEXIST) {
            why = std::strerror(error);
            break;
        }
    }
    if (written && saved.empty() && why.empty()) why = "every name for this second is taken";
    formats::remove_file(drawn);
    return saved;
}

}  // namespace program
