// Reading key scripts: names of a US PC keyboard's keys to their BIOS values.
#include "formats/key_script.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "formats/files.h"

namespace formats {

namespace {

struct NamedKey {
    std::string_view name;
    std::uint16_t value;
};

// clang-format off
constexpr std::array<NamedKey, 25> kNamedKeys = {{
    {"Enter", 0x1C0D}, {"Esc", 0x011B}, {"Backspace", 0x0E08}, {"Tab", 0x0F09},
    {"Space", 0x3920}, {"Up", 0x4800}, {"Down", 0x5000}, {"Left", 0x4B00},
    {"Right", 0x4D00}, {"Home", 0x4700}, {"End", 0x4F00}, {"PgUp", 0x4900},
    {"PgDn", 0x5100}, {"Ins", 0x5200}, {"Del", 0x5300}, {"F1", 0x3B00},
    {"F2", 0x3C00}, {"F3", 0x3D00}, {"F4", 0x3E00}, {"F5", 0x3F00},
    {"F6", 0x4000}, {"F7", 0x4100}, {"F8", 0x4200}, {"F9", 0x4300},
    {"F10", 0x4400},
}};
// The US layout, a row of keys at a time: first scan code, plain, shifted.
struct KeyRow {
    std::uint8_t first_scan_code;
    std::string_view plain, shifted;
};
constexpr std::array<KeyRow, 5> kUsRows = {{
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
}};
// clang-format on

std::optional<std::uint16_t> key_for_character(char c) {
    for (const KeyRow& row : kUsRows) {
        for (std::string_view keys : {row.plain, row.shifted}) {
            const auto at = keys.find(c);
            if (at != std::string_view::npos) {
                return static_cast<std::uint16_t>((row.first_scan_code + at) << 8 | static_cast<unsigned char>(c));
            }
        }
    }
    return std::nullopt;
}

std::optional<long long> parse_number(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::optional<std::uint16_t> key_by_name(std::string_view name) {
    for (const NamedKey& key : kNamedKeys) {
        if (key.name == name) return key.value;
    }
    if (name.size() == 1) return key_for_character(name[0]);
    return std::nullopt;
}

std::string key_token(std::uint16_t key) {
    for (const NamedKey& named : kNamedKeys) {
        if (named.value == key) return std::string(named.name);
    }
    // A lone '@', '"' or '#' would read as a time, a text or a comment.
    const char c = static_cast<char>(key & 0xFF);
    if (c != '@' && c != '"' && c != '#' && key_for_character(c) == key) return std::string(1, c);
    char value[8];
    std::snprintf(value, sizeof value, "0x%04X", key);
    return value;
}

std::optional<std::vector<ScriptedKey>> parse_key_script(std::string_view text, KeyScriptError& error) {
    constexpr long long kMaxRepeat = 100000;
    constexpr std::size_t kMaxKeys = 1000000;
    std::vector<ScriptedKey> keys;
    std::int64_t next_at = kWhenAsked;
    std::int64_t last_at = 0;  // time of the last timed key: times never go back
    int line_number = 0;
    auto fail = [&](std::string message) {
        error = {line_number, std::move(message)};
        return std::nullopt;
    };
    auto add = [&](std::uint16_t key) {
        keys.push_back({key, next_at});
        next_at = kWhenAsked;
    };

    while (!text.empty()) {
        ++line_number;
        const auto end_of_line = text.find('\n');
        std::string_view line = text.substr(0, end_of_line);
        text.remove_prefix(end_of_line == std::string_view::npos ? text.size() : end_of_line + 1);

        std::size_t pos = 0;
        while (pos < line.size() && is_blank(line[pos])) ++pos;
        if (pos < line.size() && line[pos] == '#') continue;
        while (pos < line.size()) {
            if (is_blank(line[pos])) {
                ++pos;
                continue;
            }
            if (line[pos] == '"') {
                const auto close = line.find('"', pos + 1);
                if (close == std::string_view::npos) return fail("unterminated text");
                for (char c : line.substr(pos + 1, close - pos - 1)) {
                    const auto key = key_for_character(c);
                    if (keys.size() >= kMaxKeys) return fail("more than a million keys");
                    if (!key) return fail("no key types '" + printable(std::string_view(&c, 1)) + "'");
                    add(*key);
                }
                pos = close + 1;
                continue;
            }
            std::size_t end = pos;
            while (end < line.size() && !is_blank(line[end])) ++end;
            std::string_view token = line.substr(pos, end - pos);
            pos = end;

            if (token[0] == '@') {
                const auto at = parse_number(token.substr(1));
                if (!at || *at < 0) return fail("bad time '" + printable(token) + "'");
                if (*at < last_at) return fail("time goes backwards");
                next_at = last_at = *at;
                continue;
            }
            long long repeat = 1;
            if (const auto star = token.rfind('*'); star != std::string_view::npos && star > 0) {
                const auto count = parse_number(token.substr(star + 1));
                if (!count || *count < 1 || *count > kMaxRepeat) return fail("bad repeat count");
                repeat = *count;
                token = token.substr(0, star);
            }
            std::optional<std::uint16_t> key;
            if (token.size() > 2 && token.substr(0, 2) == "0x") {
                const auto value = parse_number(token);
                if (value && *value >= 0 && *value <= 0xFFFF) key = static_cast<std::uint16_t>(*value);
            } else {
                key = key_by_name(token);
            }
            if (!key) return fail("unknown key '" + printable(token) + "'");
            if (keys.size() + static_cast<std::size_t>(repeat) > kMaxKeys) return fail("more than a million keys");
            for (long long i = 0; i < repeat; ++i) add(*key);
        }
    }
    if (next_at != kWhenAsked) return fail("a time with no key after it");
    return keys;
}

std::optional<KeyScriptFile> read_key_script(const std::string& name, std::string& why) {
    const std::string shown = name == "-" ? "standard input" : printable(name);
    std::string text;
    if (const int error = read_file(name, kMaxKeyScriptBytes, text); error != 0) {
        why = shown + ": " +
              (error == EFBIG ? "more than " + std::to_string(kMaxKeyScriptBytes / 1024 / 1024) +
                                    " MiB, the most a key script may hold"
                              : std::string(std::strerror(error)));
        return std::nullopt;
    }
    KeyScriptError error;
    if (auto keys = parse_key_script(text, error)) return KeyScriptFile{std::move(*keys), {}};
    const auto last_line_start = text.rfind('\n') + 1;  // 0 for a script of one line
    const bool fault_in_unended_last_line =
        !text.ends_with('\n') && error.line == 1 + std::count(text.begin(), text.end(), '\n');
    if (fault_in_unended_last_line) {
        const std::string fault = shown + ":" + std::to_string(error.line) + ": " + error.message;
        if (auto kept = parse_key_script(std::string_view(text).substr(0, last_line_start), error)) {
            return KeyScriptFile{std::move(*kept), fault + "; the last line, which has no line end, is left out"};
        }
    }
    why = shown + ":" + std::to_string(error.line) + ": " + error.message;
    return std::nullopt;
}

}  // namespace formats
