// The file layer's calls on Windows: UTF-8 names turned into UTF-16 at each
// call, descriptors of the C run-time always in binary mode, a replace by
// MoveFileExW, a file's identity by its volume and index, and the names that
// Windows would not keep as given refused as devices are on Linux.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cwctype>

#include "formats/files.h"
#include "formats/system_files.h"
#include "formats/utf16.h"

namespace formats {

namespace {

// clang-format off
constexpr struct {
    DWORD error;
    int errno_value;
} kErrnoOfError[] = {
    {ERROR_FILE_NOT_FOUND,      ENOENT},
    {ERROR_PATH_NOT_FOUND,      ENOENT},
    {ERROR_INVALID_DRIVE,       ENOENT},
    {ERROR_BAD_NETPATH,         ENOENT},
    {ERROR_ACCESS_DENIED,       EACCES},
    {ERROR_SHARING_VIOLATION,   EACCES},  // another program holds the file open
    {ERROR_LOCK_VIOLATION,      EACCES},
    {ERROR_WRITE_PROTECT,       EROFS},
    {ERROR_DISK_FULL,           ENOSPC},
    {ERROR_HANDLE_DISK_FULL,    ENOSPC},
    {ERROR_FILE_EXISTS,         EEXIST},
    {ERROR_ALREADY_EXISTS,      EEXIST},
    {ERROR_INVALID_NAME,        EINVAL},
    {ERROR_DIRECTORY,           ENOTDIR},
    {ERROR_NOT_SAME_DEVICE,     EXDEV},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
};
// clang-format on

int errno_of(DWORD error) {
    for (const auto& known : kErrnoOfError) {
        if (known.error == error) return known.errno_value;
    }
    return EIO;
}

// The names of devices, in every folder, with or without an extension.
// clang-format off
constexpr std::array<std::string_view, 8> kDeviceNames = {
    "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$", "CONFIG$",
};
// clang-format on
// COM and LPT with a digit or a superscript 1, 2 or 3 after them.
constexpr std::array<std::string_view, 2> kNumberedDevices = {"COM", "LPT"};
constexpr std::array<std::string_view, 3> kSuperscripts = {"\xc2\xb9", "\xc2\xb2", "\xc2\xb3"};

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(static_cast<unsigned char>(a[i])) != std::towupper(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// The last part of a path.
std::string_view last_part(std::string_view name) {
    const std::size_t end = name.find_last_of("/\\");
    return end == std::string_view::npos ? name : name.substr(end + 1);
}

bool is_device_name(std::string_view name) {
    if (name.rfind("\\\\.\\", 0) == 0 || name.rfind("//./", 0) == 0) return true;  // the device namespace
    std::string_view stem = last_part(name);
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    for (const std::string_view device : kDeviceNames) {
        if (same_letters(stem, device)) return true;
    }
    for (const std::string_view numbered : kNumberedDevices) {
        if (stem.size() < 4 || !same_letters(stem.substr(0, 3), numbered)) continue;
        const std::string_view number = stem.substr(3);
        if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') return true;
        for (const std::string_view superscript : kSuperscripts) {
            if (number == superscript) return true;
        }
    }
    return false;
}

// Where the path proper begins: after "\\?\", which only turns Windows'
// rewriting of names off, and after a drive's "C:".
std::string_view path_proper(std::string_view name) {
    if (name.rfind("\\\\?\\", 0) == 0) name.remove_prefix(4);
    if (name.size() >= 2 && name[1] == ':' && std::iswalpha(static_cast<unsigned char>(name[0]))) name.remove_prefix(2);
    return name;
}

bool names_a_stream(std::string_view name) { return path_proper(name).find(':') != std::string_view::npos; }

// Windows drops a trailing dot or blank from each part of a path, so the
// file written would not have the name given.
bool has_part_windows_cuts(std::string_view name) {
    std::string_view rest = path_proper(name);
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !is_separator(rest[end])) ++end;
        const std::string_view part = rest.substr(0, end);
        if (part != "." && part != ".." && !part.empty() && (part.back() == '.' || part.back() == ' ')) return true;
        rest.remove_prefix(end == rest.size() ? end : end + 1);
    }
    return false;
}

FoundFile missing_because(DWORD error) { return {FileKind::missing, errno_of(error), 0, false}; }

}  // namespace

const char* const kPathSeparators = "/\\:";

std::wstring utf16_of(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string utf8_of(std::wstring_view utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

int open_descriptor(const char* name, OpenFor how, mode_t mode) {
    const std::wstring wide = utf16_of(name);
    if (wide.empty()) {
        errno = name[0] == '\0' ? ENOENT : EINVAL;
        return -1;
    }
    // Kept from child processes, and never with newlines translated.
    int flags = _O_BINARY | _O_NOINHERIT;
    switch (how) {
    case OpenFor::reading:
    case OpenFor::reading_without_waiting:
        flags |= _O_RDONLY;
        break;
    case OpenFor::writing_in_place:
        flags |= _O_WRONLY | _O_CREAT;
        break;
    case OpenFor::creating_new:
        flags |= _O_WRONLY | _O_CREAT | _O_EXCL;
        break;
    }
    const int fd = _wopen(wide.c_str(), flags, (mode & 0200) != 0 ? _S_IREAD | _S_IWRITE : _S_IREAD);
    if (fd < 0) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (errno == EACCES && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            errno = EISDIR;  // Windows opens no folder, and says only that it may not
        }
        return -1;
    }
    // A named pipe, like a FIFO, is no file to record into.
    if (how == OpenFor::writing_in_place && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_PIPE) {
        _close(fd);
        errno = ENXIO;
        return -1;
    }
    return fd;
}

std::FILE* open_file(const char* name, const char* mode) {
    const std::wstring wide = utf16_of(name);
    std::wstring wide_mode = utf16_of(mode);
    if (wide_mode.find(L'b') == std::wstring::npos) wide_mode += L'b';
    if (wide.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    return _wfopen(wide.c_str(), wide_mode.c_str());
}

FoundFile look_at(const std::string& name) {
    if (names_a_stream(name) || has_part_windows_cuts(name)) return {FileKind::refused, 0, 0, false};
    if (is_device_name(name)) return {FileKind::device, 0, 0, false};
    const std::wstring wide = utf16_of(name);
    if (wide.empty()) return missing_because(ERROR_INVALID_NAME);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return missing_because(GetLastError());
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {FileKind::folder, 0, 0, false};
    const bool read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    return {FileKind::regular, 0, static_cast<mode_t>(read_only ? 0444 : 0666), !read_only};
}

std::string_view refusal_of(const std::string& name) {
    if (names_a_stream(name)) return "an NTFS stream";
    if (has_part_windows_cuts(name)) return "a name ending in a dot or a blank";
    return {};
}

// Windows follows no links on the way here: a link is replaced as a file.
std::string final_target(const char* name) { return name; }

// Windows has no umask: what a new file may be is the folder's to say.
mode_t system_new_file_mode() { return 0666; }

void keep_mode(int, mode_t) {}

bool flush_to_disk(int fd) { return _commit(fd) == 0; }

int rename_over(const std::string& from, const std::string& to) {
    const std::wstring wide_from = utf16_of(from), wide_to = utf16_of(to);
    if (wide_from.empty() || wide_to.empty()) return EINVAL;
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    return errno_of(GetLastError());
}

void remove_file(const std::string& name) {
    const std::wstring wide = utf16_of(name);
    if (!wide.empty()) _wunlink(wide.c_str());
}

std::optional<FileIdentity> identity_of(const std::string& name) {
    const std::wstring wide = utf16_of(name);
    if (wide.empty() || is_device_name(name)) return std::nullopt;
    // No access asked and every sharing allowed: looking never gets in the way of another program.
    const HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    const std::wstring pattern = utf16_of(folder + "\\*");
    WIN32_FIND_DATAW found;
    const HANDLE search = pattern.empty() ? INVALID_HANDLE_VALUE : FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = utf8_of(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// Moved without MOVEFILE_REPLACE_EXISTING, a rename never goes over a file.
int add_name(const std::string& from, const std::string& to) {
    const std::wstring wide_from = utf16_of(from), wide_to = utf16_of(to);
    if (wide_from.empty() || wide_to.empty()) return EINVAL;
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    return errno_of(GetLastError());
}

bool name_taken(const std::string& name) {
    const std::wstring wide = utf16_of(name);
    if (wide.empty()) return false;
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

}  // namespace formats
