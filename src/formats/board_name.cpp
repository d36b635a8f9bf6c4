#include "formats/board_name.h"

namespace formats {

namespace {

constexpr char32_t kNotUtf8 = 0xFFFD;

// The ASCII spellings of U+00C0 to U+017F, the accented letters of Latin-1
// and Latin Extended-A, one word each; "?" for the one sign among them
// that has none.
constexpr std::string_view kLatinSpellings =
    "A A A A A A AE C E E E E I I I I D N O O O O O x O U U U U Y Th ss "
    "a a a a a a ae c e e e e i i i i d n o o o o o ? o u u u u y th y "
    "A a A a A a C c C c C c C c D d D d E e E e E e E e E e G g G g "
    "G g G g H h H h I i I i I i I i I i IJ ij J j K k k L l L l L l L "
    "l L l N n N n N n n N n O o O o O o OE oe R r R r R r S s S s S s "
    "S s T t T t T t U u U u U u U u U u U u W w Y y Y Z z Z z Z z s";
constexpr char32_t kFirstSpelled = 0xC0;
constexpr char32_t kPastSpelled = 0x180;

std::string_view latin_spelling(char32_t c) {
    if (c < kFirstSpelled || c >= kPastSpelled) return {};
    std::string_view words = kLatinSpellings;
    for (char32_t skip = c - kFirstSpelled; skip > 0; --skip) words.remove_prefix(words.find(' ') + 1);
    const std::string_view word = words.substr(0, words.find(' '));
    return word == "?" ? std::string_view() : word;
}

// The code point at `at` of UTF-8 text, moving `at` past it; a byte that
// starts no well-formed sequence is one kNotUtf8.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    int continuations = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
    } else {
        return kNotUtf8;
    }
    char32_t c = lead & (0x3F >> continuations);
    std::size_t next = at;
    for (int i = 0; i < continuations; ++i, ++next) {
        if (next >= text.size() || (static_cast<unsigned char>(text[next]) & 0xC0) != 0x80) return kNotUtf8;
        c = c << 6 | (static_cast<unsigned char>(text[next]) & 0x3F);
    }
    // Overlong forms, surrogates and what lies beyond Unicode are no text.
    constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kShortest[continuations] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) return kNotUtf8;
    at = next;
    return c;
}

bool typed_whole(char32_t c) { return c > 0x20 && c < 0x7F; }

// Accents that follow their letter, as some systems write an accented name.
bool combining_accent(char32_t c) { return c >= 0x300 && c < 0x370; }

// Appends the prompt's spelling of `c`, one a key types whole or an accented
// letter; false for a character with none.
bool append_spelling(char32_t c, std::string& typed) {
    if (typed_whole(c)) {
        typed.push_back(static_cast<char>(c));
        return true;
    }
    const std::string_view spelling = latin_spelling(c);
    typed.append(spelling);
    return !spelling.empty();
}

// Extensions longer than this are taken as part of the name.
constexpr std::size_t kLongestKeptExtension = 16;

}  // namespace

std::string prompt_name_for(std::string_view name) {
    // A browser gives a file's own name; the last part of a path is that.
    if (const std::size_t separator = name.find_last_of("/\\"); separator != std::string_view::npos) {
        name.remove_prefix(separator + 1);
    }
    while (!name.empty() && static_cast<unsigned char>(name.front()) <= 0x20) name.remove_prefix(1);
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= 0x20) name.remove_suffix(1);

    std::string typed;
    bool in_run = false;  // of characters the prompt cannot take, written as one "_"
    for (std::size_t at = 0; at < name.size();) {
        const char32_t c = next_code_point(name, at);
        if (combining_accent(c)) continue;
        if (!append_spelling(c, typed)) {
            if (!in_run) typed.push_back('_');
            in_run = true;
            continue;
        }
        in_run = false;
    }
    // A leading dot hides a file from listings.
    typed.erase(0, typed.find_first_not_of('.'));
    if (typed.empty()) return "board";

    if (typed.size() > kLongestBoardName) {
        const std::size_t dot = typed.rfind('.');
        const std::size_t extension = dot == std::string::npos ? 0 : typed.size() - dot;
        if (extension <= kLongestKeptExtension) {
            typed.erase(kLongestBoardName - extension, typed.size() - kLongestBoardName);
        } else {
            typed.resize(kLongestBoardName);
        }
    }
    return typed;
}

std::string typable_text(std::string_view text) {
    std::string typed;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = next_code_point(text, at);
        if (c < 0x80) {
            typed.push_back(static_cast<char>(c));
        } else if (!combining_accent(c) && !append_spelling(c, typed)) {
            typed.push_back('_');
        }
    }
    return typed;
}

}  // namespace formats
