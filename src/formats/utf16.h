// Names between the program's UTF-8 and the UTF-16 of Windows' calls
// (system_files_windows.cpp): the file layer, the window and the programs'
// arguments convert at the system's edge and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace formats {

// Empty for bytes that are no UTF-8: such a name names no file on Windows.
std::wstring utf16_of(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string utf8_of(std::wstring_view utf16);

}  // namespace formats
