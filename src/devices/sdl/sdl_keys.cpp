// The key table of the window: SDL scancodes (USB key positions) to the scan
// codes of a US PC keyboard, and the rule that picks each key's character.
//
// Characters come from SDL's text input, so that a French or German layout
// types its own letters; the scan code stays the US key at that position,
// which is what a PC running a keyboard driver for that layout reports too.
#include "devices/sdl/sdl_keys.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>
#include <cstddef>

namespace platform {

namespace {

enum class Kind : std::uint8_t {
    None,      // no PC key, or one the BIOS key read never returns
    Letter,    // the typed character; Ctrl gives the control code, left Alt the scan code alone
    Text,      // the typed character; with Ctrl or left Alt no key
    Fixed,     // always `ch`, whatever the modifiers
    Extended,  // no character (0), whatever the modifiers
    Keypad,    // `ch` when NumLock is on (Shift inverts it), else the scan code alone
};

struct Row {
    int sdl;            // the SDL scancode, equal to the row's index
    std::uint8_t scan;  // PC scan code (set 1)
    Kind kind;
    char ch;            // the US letter for Letter rows, the character for Fixed and Keypad rows
};

// clang-format off
constexpr Row kRows[] = {
    {SDL_SCANCODE_UNKNOWN,        0x00, Kind::None,     0},     // no key
    {1,                           0x00, Kind::None,     0},     // unused by SDL
    {2,                           0x00, Kind::None,     0},     // unused by SDL
    {3,                           0x00, Kind::None,     0},     // unused by SDL
    {SDL_SCANCODE_A,              0x1E, Kind::Letter,   'a'},   // A
    {SDL_SCANCODE_B,              0x30, Kind::Letter,   'b'},   // B
    {SDL_SCANCODE_C,              0x2E, Kind::Letter,   'c'},   // C
    {SDL_SCANCODE_D,              0x20, Kind::Letter,   'd'},   // D
    {SDL_SCANCODE_E,              0x12, Kind::Letter,   'e'},   // E
    {SDL_SCANCODE_F,              0x21, Kind::Letter,   'f'},   // F
    {SDL_SCANCODE_G,              0x22, Kind::Letter,   'g'},   // G
    {SDL_SCANCODE_H,              0x23, Kind::Letter,   'h'},   // H
    {SDL_SCANCODE_I,              0x17, Kind::Letter,   'i'},   // I
    {SDL_SCANCODE_J,              0x24, Kind::Letter,   'j'},   // J
    {SDL_SCANCODE_K,              0x25, Kind::Letter,   'k'},   // K
    {SDL_SCANCODE_L,              0x26, Kind::Letter,   'l'},   // L
    {SDL_SCANCODE_M,              0x32, Kind::Letter,   'm'},   // M
    {SDL_SCANCODE_N,              0x31, Kind::Letter,   'n'},   // N
    {SDL_SCANCODE_O,              0x18, Kind::Letter,   'o'},   // O
    {SDL_SCANCODE_P,              0x19, Kind::Letter,   'p'},   // P
    {SDL_SCANCODE_Q,              0x10, Kind::Letter,   'q'},   // Q
    {SDL_SCANCODE_R,              0x13, Kind::Letter,   'r'},   // R
    {SDL_SCANCODE_S,              0x1F, Kind::Letter,   's'},   // S
    {SDL_SCANCODE_T,              0x14, Kind::Letter,   't'},   // T
    {SDL_SCANCODE_U,              0x16, Kind::Letter,   'u'},   // U
    {SDL_SCANCODE_V,              0x2F, Kind::Letter,   'v'},   // V
    {SDL_SCANCODE_W,              0x11, Kind::Letter,   'w'},   // W
    {SDL_SCANCODE_X,              0x2D, Kind::Letter,   'x'},   // X
    {SDL_SCANCODE_Y,              0x15, Kind::Letter,   'y'},   // Y
    {SDL_SCANCODE_Z,              0x2C, Kind::Letter,   'z'},   // Z
    {SDL_SCANCODE_1,              0x02, Kind::Text,     0},     // 1 !
    {SDL_SCANCODE_2,              0x03, Kind::Text,     0},     // 2 @
    {SDL_SCANCODE_3,              0x04, Kind::Text,     0},     // 3 #
    {SDL_SCANCODE_4,              0x05, Kind::Text,     0},     // 4 $
    {SDL_SCANCODE_5,              0x06, Kind::Text,     0},     // 5 %
    {SDL_SCANCODE_6,              0x07, Kind::Text,     0},     // 6 ^
    {SDL_SCANCODE_7,              0x08, Kind::Text,     0},     // 7 &
    {SDL_SCANCODE_8,              0x09, Kind::Text,     0},     // 8 *
    {SDL_SCANCODE_9,              0x0A, Kind::Text,     0},     // 9 (
    {SDL_SCANCODE_0,              0x0B, Kind::Text,     0},     // 0 )
    {SDL_SCANCODE_RETURN,         0x1C, Kind::Fixed,    '\r'},  // Enter
    {SDL_SCANCODE_ESCAPE,         0x01, Kind::Fixed,    0x1B},  // Esc
    {SDL_SCANCODE_BACKSPACE,      0x0E, Kind::Fixed,    '\b'},  // Backspace
    {SDL_SCANCODE_TAB,            0x0F, Kind::Fixed,    '\t'},  // Tab
    {SDL_SCANCODE_SPACE,          0x39, Kind::Fixed,    ' '},   // Space
    {SDL_SCANCODE_MINUS,          0x0C, Kind::Text,     0},     // - _
    {SDL_SCANCODE_EQUALS,         0x0D, Kind::Text,     0},     // = +
    {SDL_SCANCODE_LEFTBRACKET,    0x1A, Kind::Text,     0},     // [ {
    {SDL_SCANCODE_RIGHTBRACKET,   0x1B, Kind::Text,     0},     // ] }
    {SDL_SCANCODE_BACKSLASH,      0x2B, Kind::Text,     0},     // \ |
    {SDL_SCANCODE_NONUSHASH,      0x2B, Kind::Text,     0},     // ISO # ~, where the US \ sits
    {SDL_SCANCODE_SEMICOLON,      0x27, Kind::Text,     0},     // ; :
    {SDL_SCANCODE_APOSTROPHE,     0x28, Kind::Text,     0},     // ' "
    {SDL_SCANCODE_GRAVE,          0x29, Kind::Text,     0},     // ` ~
    {SDL_SCANCODE_COMMA,          0x33, Kind::Text,     0},     // , <
    {SDL_SCANCODE_PERIOD,         0x34, Kind::Text,     0},     // . >
    {SDL_SCANCODE_SLASH,          0x35, Kind::Text,     0},     // / ?
    {SDL_SCANCODE_CAPSLOCK,       0x00, Kind::None,     0},     // Caps Lock: a shift state
    {SDL_SCANCODE_F1,             0x3B, Kind::Extended, 0},     // F1
    {SDL_SCANCODE_F2,             0x3C, Kind::Extended, 0},     // F2
    {SDL_SCANCODE_F3,             0x3D, Kind::Extended, 0},     // F3
    {SDL_SCANCODE_F4,             0x3E, Kind::Extended, 0},     // F4
    {SDL_SCANCODE_F5,             0x3F, Kind::Extended, 0},     // F5
    {SDL_SCANCODE_F6,             0x40, Kind::Extended, 0},     // F6
    {SDL_SCANCODE_F7,             0x41, Kind::Extended, 0},     // F7
    {SDL_SCANCODE_F8,             0x42, Kind::Extended, 0},     // F8
    {SDL_SCANCODE_F9,             0x43, Kind::Extended, 0},     // F9
    {SDL_SCANCODE_F10,            0x44, Kind::Extended, 0},     // F10
    {SDL_SCANCODE_F11,            0x00, Kind::None,     0},     // F11: the window's full-screen key
    {SDL_SCANCODE_F12,            0x00, Kind::None,     0},     // F12: unknown to the BIOS key read
    {SDL_SCANCODE_PRINTSCREEN,    0x00, Kind::None,     0},     // Print Screen: the window's screenshot key
    {SDL_SCANCODE_SCROLLLOCK,     0x00, Kind::None,     0},     // Scroll Lock: a shift state
    {SDL_SCANCODE_PAUSE,          0x00, Kind::None,     0},     // Pause: handled by the BIOS itself
    {SDL_SCANCODE_INSERT,         0x52, Kind::Extended, 0},     // grey Ins
    {SDL_SCANCODE_HOME,           0x47, Kind::Extended, 0},     // grey Home
    {SDL_SCANCODE_PAGEUP,         0x49, Kind::Extended, 0},     // grey PgUp
    {SDL_SCANCODE_DELETE,         0x53, Kind::Extended, 0},     // grey Del
    {SDL_SCANCODE_END,            0x4F, Kind::Extended, 0},     // grey End
    {SDL_SCANCODE_PAGEDOWN,       0x51, Kind::Extended, 0},     // grey PgDn
    {SDL_SCANCODE_RIGHT,          0x4D, Kind::Extended, 0},     // grey Right
    {SDL_SCANCODE_LEFT,           0x4B, Kind::Extended, 0},     // grey Left
    {SDL_SCANCODE_DOWN,           0x50, Kind::Extended, 0},     // grey Down
    {SDL_SCANCODE_UP,             0x48, Kind::Extended, 0},     // grey Up
    {SDL_SCANCODE_NUMLOCKCLEAR,   0x00, Kind::None,     0},     // Num Lock: a shift state
    {SDL_SCANCODE_KP_DIVIDE,      0x35, Kind::Fixed,    '/'},   // keypad /
    {SDL_SCANCODE_KP_MULTIPLY,    0x37, Kind::Fixed,    '*'},   // keypad *
    {SDL_SCANCODE_KP_MINUS,       0x4A, Kind::Fixed,    '-'},   // keypad -
    {SDL_SCANCODE_KP_PLUS,        0x4E, Kind::Fixed,    '+'},   // keypad +
    {SDL_SCANCODE_KP_ENTER,       0x1C, Kind::Fixed,    '\r'},  // keypad Enter
    {SDL_SCANCODE_KP_1,           0x4F, Kind::Keypad,   '1'},   // keypad 1 / End
    {SDL_SCANCODE_KP_2,           0x50, Kind::Keypad,   '2'},   // keypad 2 / Down
    {SDL_SCANCODE_KP_3,           0x51, Kind::Keypad,   '3'},   // keypad 3 / PgDn
    {SDL_SCANCODE_KP_4,           0x4B, Kind::Keypad,   '4'},   // keypad 4 / Left
    {SDL_SCANCODE_KP_5,           0x4C, Kind::Keypad,   '5'},   // keypad 5 / centre
    {SDL_SCANCODE_KP_6,           0x4D, Kind::Keypad,   '6'},   // keypad 6 / Right
    {SDL_SCANCODE_KP_7,           0x47, Kind::Keypad,   '7'},   // keypad 7 / Home
    {SDL_SCANCODE_KP_8,           0x48, Kind::Keypad,   '8'},   // keypad 8 / Up
    {SDL_SCANCODE_KP_9,           0x49, Kind::Keypad,   '9'},   // keypad 9 / PgUp
    {SDL_SCANCODE_KP_0,           0x52, Kind::Keypad,   '0'},   // keypad 0 / Ins
    {SDL_SCANCODE_KP_PERIOD,      0x53, Kind::Keypad,   '.'},   // keypad . / Del
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, Kind::Text,     0},     // ISO \ |, left of Z
};
// clang-format on

constexpr std::size_t kRowCount = std::size(kRows);

constexpr bool rows_are_indexed_by_scancode() {
    for (std::size_t i = 0; i < kRowCount; ++i) {
        if (kRows[i].sdl != static_cast<int>(i)) return false;
    }
    return true;
}

constexpr bool rows_are_consistent() {
    for (const Row& row : kRows) {
        if ((row.kind == Kind::None) != (row.scan == 0)) return false;
        if (row.scan > 0x58) return false;  // beyond the 102-key keyboard
        const bool has_char = row.kind == Kind::Letter || row.kind == Kind::Fixed || row.kind == Kind::Keypad;
        if (has_char != (row.ch != 0)) return false;
        if (row.kind == Kind::Letter && (row.ch < 'a' || row.ch > 'z')) return false;
    }
    return true;
}

static_assert(kRowCount == SDL_SCANCODE_NONUSBACKSLASH + 1, "one row per scancode up to the ISO key");
static_assert(rows_are_indexed_by_scancode(), "each row sits at the index of its scancode");
static_assert(rows_are_consistent(), "scan codes, kinds and characters agree");

constexpr std::uint16_t with_char(std::uint8_t scan, int ch) {
    return static_cast<std::uint16_t>(scan << 8 | ch);
}

// The first character of UTF-8 text as a Latin-1 byte, or -1 when there is
// none or it lies beyond Latin-1.
int latin1(const char* text) {
    if (!text || !text[0]) return -1;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return lead;
    const auto next = static_cast<unsigned char>(text[1]);
    if ((lead & 0xE0) != 0xC0 || (next & 0xC0) != 0x80) return -1;
    const int code = (lead & 0x1F) << 6 | (next & 0x3F);
    return code >= 0x80 && code <= 0xFF ? code : -1;
}

}  // namespace

std::optional<std::uint16_t> pc_key(int sdl_scancode, unsigned sdl_mod, const char* text) {
    // Right Alt is AltGr on most layouts, which types characters: only left Alt combines.
    const bool alt = (sdl_mod & KMOD_LALT) != 0;
    const bool ctrl = (sdl_mod & KMOD_CTRL) != 0;
    const int typed = latin1(text);

    if (sdl_scancode == SDL_SCANCODE_UNKNOWN) {
        if (alt || ctrl || typed < 0) return std::nullopt;
        return with_char(0, typed);
    }
    if (sdl_scancode < 0 || static_cast<std::size_t>(sdl_scancode) >= kRowCount) return std::nullopt;

    const Row& row = kRows[sdl_scancode];
    switch (row.kind) {
    case Kind::None:
        return std::nullopt;
    case Kind::Fixed:
        return with_char(row.scan, row.ch);
    case Kind::Extended:
        return with_char(row.scan, 0);
    case Kind::Keypad: {
        const bool digits = ((sdl_mod & KMOD_NUM) != 0) != ((sdl_mod & KMOD_SHIFT) != 0);
        return with_char(row.scan, digits ? row.ch : 0);
    }
    case Kind::Letter:
        if (alt) return with_char(row.scan, 0);
        if (ctrl) return with_char(row.scan, row.ch - 'a' + 1);
        break;
    case Kind::Text:
        if (alt || ctrl) return std::nullopt;
        break;
    }
    // A key whose layout types nothing (a dead key) or a character beyond Latin-1 gives no key.
    if (typed < 0) return std::nullopt;
    return with_char(row.scan, typed);
}

bool is_window_key(int sdl_scancode, unsigned sdl_mod) {
    if (sdl_scancode == SDL_SCANCODE_F11) return true;
    const bool enter = sdl_scancode == SDL_SCANCODE_RETURN || sdl_scancode == SDL_SCANCODE_KP_ENTER;
    return enter && (sdl_mod & KMOD_ALT) != 0;
}

}  // namespace platform
