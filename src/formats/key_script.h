// Key scripts for headless runs: a small text format of keys by name or value.
//
//   # a comment line
//   Down Down Enter Right     keys by name, several to a line
//   Down*3                    a key repeated
//   "save1"                   the characters of a text, typed
//   0x4800                    a key by its 16-bit BIOS value
//   @1500 Esc                 the next key pressed at virtual time 1500 ms
//
// A key without a time is pressed when the program next looks for a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

constexpr std::int64_t kWhenAsked = -1;

struct ScriptedKey {
    std::uint16_t key;                // BIOS value: scan code high, character low
    std::int64_t at_ms = kWhenAsked;  // or the virtual time of the press
};

struct KeyScriptError {
    int line;
    std::string message;
};

// The most a script file may hold: far beyond any game's recording (some
// 16 bytes a key), and a bound on what a pipe that never ends can take.
constexpr std::size_t kMaxKeyScriptBytes = 8 * 1024 * 1024;

// Parses a whole script; on failure returns nothing and fills `error`, whose
// message shows the script's own bytes only as printable text.
std::optional<std::vector<ScriptedKey>> parse_key_script(std::string_view text, KeyScriptError& error);

// The keys of a script file, and what was left out of it.
struct KeyScriptFile {
    std::vector<ScriptedKey> keys;
    // A last line without its line end that does not read is taken for one
    // cut short (a full disk, a kill) and left out, the lines before it
    // kept; this names it in one line, "NAME:LINE: what is wrong; ...".
    // Empty when nothing was left out.
    std::string left_out;
};

// Reads and parses the script in the file `name` ("-": standard input), of
// at most kMaxKeyScriptBytes. On failure returns nothing, with `why` one
// line: "NAME: the system's reason", "NAME: more than 8 MiB..." or
// "NAME:LINE: what is wrong".
std::optional<KeyScriptFile> read_key_script(const std::string& name, std::string& why);

// The BIOS value of a named key ("Enter", "Up", "F1", "a", "+"), if known.
std::optional<std::uint16_t> key_by_name(std::string_view name);

// How a script writes `key`: its name when the name reads back as exactly
// this value, else 0xNNNN.
std::string key_token(std::uint16_t key);

}  // namespace formats
