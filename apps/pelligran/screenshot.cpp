// Print Screen's pictures.
#include "screenshot.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether a failed link() says the file system has no hard links at all.
bool has_no_hard_links(int error) { return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EMLINK; }

enum class CopyResult { copied, name_taken, failed };

// Copies the file `from` into `to`, which it creates and which must not exist.
CopyResult copy_into_new_file(const std::string& from, const std::filesystem::path& to, mode_t mode) {
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0) return errno == EEXIST ? CopyResult::name_taken : CopyResult::failed;
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    bool copied = in >= 0;
    char block[16384];
    for (ssize_t n = 0; copied && (n = formats::read_all(in, block, sizeof block)) != 0;) {
        copied = n > 0 && formats::write_all(out, block, static_cast<std::size_t>(n));
    }
    const int error = errno;
    if (in >= 0) close(in);
    copied = close(out) == 0 && copied;
    if (copied) return CopyResult::copied;
    unlink(to.c_str());
    errno = error;
    return CopyResult::failed;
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

std::filesystem::path save_screenshot(const bgi::Frame& frame, const std::filesystem::path& folder,
                                      std::time_t when, std::string& why) {
    // Written whole under a hidden name first, the picture then gets its own
    // name by a hard link, which never replaces a file: a picture viewer
    // watching the folder never sees half a picture, nor is another file lost.
    std::string drawn = (folder / ".pelligran-XXXXXX").string();
    const int claimed = mkstemp(drawn.data());
    if (claimed < 0) {
        why = std::strerror(errno);
        return {};
    }
    // mkstemp makes the file private; a picture gets what the umask gives
    // any new file, where the file system keeps permissions at all.
    const mode_t mode = formats::new_file_mode();
    static_cast<void>(fchmod(claimed, mode));
    close(claimed);
    const bool written = formats::write_png(drawn.c_str(), frame.data(),
                                            {bgi::kScreenWidth, bgi::kScreenHeight, bgi::kPalette.data()});
    std::filesystem::path saved;
    if (!written) why = std::strerror(errno);

    std::tm local{};
    localtime_r(&when, &local);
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
        std::filesystem::path path = folder / name;
        if (link(drawn.c_str(), path.c_str()) == 0) {
            saved = std::move(path);
        } else if (has_no_hard_links(errno)) {
            // A folder without hard links (FAT, as on USB sticks) gets the
            // picture copied into a file that this creates, never over one.
            const CopyResult copied = copy_into_new_file(drawn, path, mode);
            if (copied == CopyResult::copied) saved = std::move(path);
            if (copied == CopyResult::failed) {
                why = std::strerror(errno);
                break;
            }
        } else if (errno != EEXIST) {
            why = std::strerror(errno);
            break;
        }
    }
    if (written && saved.empty() && why.empty()) why = "every name for this second is taken";
    unlink(drawn.c_str());
    return saved;
}

}  // namespace program
