// Where Print Screen puts its pictures and under which names.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "bgi/frame.h"

namespace program {

#ifndef _WIN32
// The XDG pictures folder, as ~/.config/user-dirs.dirs (or the one under
// XDG_CONFIG_HOME) names it, when it exists; otherwise the home folder. The
// arguments are the values of HOME and XDG_CONFIG_HOME, null when unset; a
// HOME unset or empty is the user's home in the password database. Only a
// regular file of at most 64 KiB is read as user-dirs.dirs.
std::filesystem::path pictures_folder(const char* home, const char* config_home);
#endif

// A path's name in UTF-8, and the path of a name in UTF-8, on every system
// (the narrow names of Windows' std::filesystem are in its code page).
std::string utf8_name(const std::filesystem::path& path);
std::filesystem::path path_of_utf8(const std::string& name);

// Saves the frame as a 640 x 480 PNG in `folder`, named
// pelligran-YYYYMMDD-HHMMSS.png after the local time `when`, or with -2, -3
// and so on before the .png when that name is taken: never over a file.
// Returns the path written, or an empty path with `why` filled in.
std::filesystem::path save_screenshot(const bgi::Frame& frame, const std::filesystem::path& folder,
                                      std::time_t when, std::string& why);

}  // namespace program
