// The key table: USB key positions to the scan codes of a US PC keyboard,
// and the rule that picks each key's character.
//
// Characters come from the device's text, so that a French or German layout
// types its own letters; the scan code stays the US key at that position,
// which is what a PC running a keyboard driver for that layout reports too.
#include "devices/pc_keys.h"

#include <array>
#include <cstddef>

namespace devices {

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
    int usage;          // the USB usage id, equal to the row's index
    std::uint8_t scan;  // PC scan code (set 1)
    Kind kind;
    char ch;            // the US letter for Letter rows, the character for Fixed and Keypad rows
};

// clang-format off
constexpr Row kRows[] = {
    {usb::NONE,            0x00, Kind::None,     0},     // no key
    {1,                    0x00, Kind::None,     0},     // reserved
    {2,                    0x00, Kind::None,     0},     // reserved
    {3,                    0x00, Kind::None,     0},     // reserved
    {usb::A,               0x1E, Kind::Letter,   'a'},   // A
    {usb::B,               0x30, Kind::Letter,   'b'},   // B
    {usb::C,               0x2E, Kind::Letter,   'c'},   // C
    {usb::D,               0x20, Kind::Letter,   'd'},   // D
    {usb::E,               0x12, Kind::Letter,   'e'},   // E
    {usb::F,               0x21, Kind::Letter,   'f'},   // F
    {usb::G,               0x22, Kind::Letter,   'g'},   // G
    {usb::H,               0x23, Kind::Letter,   'h'},   // H
    {usb::I,               0x17, Kind::Letter,   'i'},   // I
    {usb::J,               0x24, Kind::Letter,   'j'},   // J
    {usb::K,               0x25, Kind::Letter,   'k'},   // K
    {usb::L,               0x26, Kind::Letter,   'l'},   // L
    {usb::M,               0x32, Kind::Letter,   'm'},   // M
    {usb::N,               0x31, Kind::Letter,   'n'},   // N
    {usb::O,               0x18, Kind::Letter,   'o'},   // O
    {usb::P,               0x19, Kind::Letter,   'p'},   // P
    {usb::Q,               0x10, Kind::Letter,   'q'},   // Q
    {usb::R,               0x13, Kind::Letter,   'r'},   // R
    {usb::S,               0x1F, Kind::Letter,   's'},   // S
    {usb::T,               0x14, Kind::Letter,   't'},   // T
    {usb::U,               0x16, Kind::Letter,   'u'},   // U
    {usb::V,               0x2F, Kind::Letter,   'v'},   // V
    {usb::W,               0x11, Kind::Letter,   'w'},   // W
    {usb::X,               0x2D, Kind::Letter,   'x'},   // X
    {usb::Y,               0x15, Kind::Letter,   'y'},   // Y
    {usb::Z,               0x2C, Kind::Letter,   'z'},   // Z
    {usb::N1,              0x02, Kind::Text,     0},     // 1 !
    {usb::N2,              0x03, Kind::Text,     0},     // 2 @
    {usb::N3,              0x04, Kind::Text,     0},     // 3 #
    {usb::N4,              0x05, Kind::Text,     0},     // 4 $
    {usb::N5,              0x06, Kind::Text,     0},     // 5 %
    {usb::N6,              0x07, Kind::Text,     0},     // 6 ^
    {usb::N7,              0x08, Kind::Text,     0},     // 7 &
    {usb::N8,              0x09, Kind::Text,     0},     // 8 *
    {usb::N9,              0x0A, Kind::Text,     0},     // 9 (
    {usb::N0,              0x0B, Kind::Text,     0},     // 0 )
    {usb::RETURN,          0x1C, Kind::Fixed,    '\r'},  // Enter
    {usb::ESCAPE,          0x01, Kind::Fixed,    0x1B},  // Esc
    {usb::BACKSPACE,       0x0E, Kind::Fixed,    '\b'},  // Backspace
    {usb::TAB,             0x0F, Kind::Fixed,    '\t'},  // Tab
    {usb::SPACE,           0x39, Kind::Fixed,    ' '},   // Space
    {usb::MINUS,           0x0C, Kind::Text,     0},     // - _
    {usb::EQUALS,          0x0D, Kind::Text,     0},     // = +
    {usb::LEFTBRACKET,     0x1A, Kind::Text,     0},     // [ {
    {usb::RIGHTBRACKET,    0x1B, Kind::Text,     0},     // ] }
    {usb::BACKSLASH,       0x2B, Kind::Text,     0},     // \ |
    {usb::NONUSHASH,       0x2B, Kind::Text,     0},     // ISO # ~, where the US \ sits
    {usb::SEMICOLON,       0x27, Kind::Text,     0},     // ; :
    {usb::APOSTROPHE,      0x28, Kind::Text,     0},     // ' "
    {usb::GRAVE,           0x29, Kind::Text,     0},     // ` ~
    {usb::COMMA,           0x33, Kind::Text,     0},     // , <
    {usb::PERIOD,          0x34, Kind::Text,     0},     // . >
    {usb::SLASH,           0x35, Kind::Text,     0},     // / ?
    {usb::CAPSLOCK,        0x00, Kind::None,     0},     // Caps Lock: a shift state
    {usb::F1,              0x00, Kind::None,     0},     // F1: the window's and the page's hint key
    {usb::F2,              0x3C, Kind::Extended, 0},     // F2
    {usb::F3,              0x3D, Kind::Extended, 0},     // F3
    {usb::F4,              0x3E, Kind::Extended, 0},     // F4
    {usb::F5,              0x3F, Kind::Extended, 0},     // F5
    {usb::F6,              0x40, Kind::Extended, 0},     // F6
    {usb::F7,              0x41, Kind::Extended, 0},     // F7
    {usb::F8,              0x42, Kind::Extended, 0},     // F8
    {usb::F9,              0x43, Kind::Extended, 0},     // F9
    {usb::F10,             0x44, Kind::Extended, 0},     // F10
    {usb::F11,             0x00, Kind::None,     0},     // F11: the window's full-screen key
    {usb::F12,             0x00, Kind::None,     0},     // F12: unknown to the BIOS key read
    {usb::PRINTSCREEN,     0x00, Kind::None,     0},     // Print Screen: the window's screenshot key
    {usb::SCROLLLOCK,      0x00, Kind::None,     0},     // Scroll Lock: a shift state
    {usb::PAUSE,           0x00, Kind::None,     0},     // Pause: handled by the BIOS itself
    {usb::INSERT,          0x52, Kind::Extended, 0},     // grey Ins
    {usb::HOME,            0x47, Kind::Extended, 0},     // grey Home
    {usb::PAGEUP,          0x49, Kind::Extended, 0},     // grey PgUp
    {usb::DELETE,          0x53, Kind::Extended, 0},     // grey Del
    {usb::END,             0x4F, Kind::Extended, 0},     // grey End
    {usb::PAGEDOWN,        0x51, Kind::Extended, 0},     // grey PgDn
    {usb::RIGHT,           0x4D, Kind::Extended, 0},     // grey Right
    {usb::LEFT,            0x4B, Kind::Extended, 0},     // grey Left
    {usb::DOWN,            0x50, Kind::Extended, 0},     // grey Down
    {usb::UP,              0x48, Kind::Extended, 0},     // grey Up
    {usb::NUMLOCK,         0x00, Kind::None,     0},     // Num Lock: a shift state
    {usb::KP_DIVIDE,       0x35, Kind::Fixed,    '/'},   // keypad /
    {usb::KP_MULTIPLY,     0x37, Kind::Fixed,    '*'},   // keypad *
    {usb::KP_MINUS,        0x4A, Kind::Fixed,    '-'},   // keypad -
    {usb::KP_PLUS,         0x4E, Kind::Fixed,    '+'},   // keypad +
    {usb::KP_ENTER,        0x1C, Kind::Fixed,    '\r'},  // keypad Enter
    {usb::KP_1,            0x4F, Kind::Keypad,   '1'},   // keypad 1 / End
    {usb::KP_2,            0x50, Kind::Keypad,   '2'},   // keypad 2 / Down
    {usb::KP_3,            0x51, Kind::Keypad,   '3'},   // keypad 3 / PgDn
    {usb::KP_4,            0x4B, Kind::Keypad,   '4'},   // keypad 4 / Left
    {usb::KP_5,            0x4C, Kind::Keypad,   '5'},   // keypad 5 / centre
    {usb::KP_6,            0x4D, Kind::Keypad,   '6'},   // keypad 6 / Right
    {usb::KP_7,            0x47, Kind::Keypad,   '7'},   // keypad 7 / Home
    {usb::KP_8,            0x48, Kind::Keypad,   '8'},   // keypad 8 / Up
    {usb::KP_9,            0x49, Kind::Keypad,   '9'},   // keypad 9 / PgUp
    {usb::KP_0,            0x52, Kind::Keypad,   '0'},   // keypad 0 / Ins
    {usb::KP_PERIOD,       0x53, Kind::Keypad,   '.'},   // keypad . / Del
    {usb::NONUSBACKSLASH,  0x56, Kind::Text,     0},     // ISO \ |, left of Z
};
// clang-format on

constexpr std::size_t kRowCount = std::size(kRows);

constexpr bool rows_are_indexed_by_usage() {
    for (std::size_t i = 0; i < kRowCount; ++i) {
        if (kRows[i].usage != static_cast<int>(i)) return false;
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

static_assert(kRowCount == usb::NONUSBACKSLASH + 1, "one row per usage up to the ISO key");
static_assert(rows_are_indexed_by_usage(), "each row sits at the index of its usage");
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

std::optional<std::uint16_t> pc_key(int usage, unsigned modifiers, const char* text) {
    // Right Alt is AltGr on most layouts, which types characters: only left Alt combines.
    const bool alt = (modifiers & kLeftAlt) != 0;
    const bool ctrl = (modifiers & (kLeftCtrl | kRightCtrl)) != 0;
    const int typed = latin1(text);

    if (usage < 0 || static_cast<std::size_t>(usage) >= kRowCount) return std::nullopt;
    if (usage == usb::NONE) {
        if (alt || ctrl || typed < 0) return std::nullopt;
        return with_char(0, typed);
    }

    const Row& row = kRows[usage];
    switch (row.kind) {
    case Kind::None:
        return std::nullopt;
    case Kind::Fixed:
        return with_char(row.scan, row.ch);
    case Kind::Extended:
        return with_char(row.scan, 0);
    case Kind::Keypad: {
        const bool digits = ((modifiers & kNumLock) != 0) != ((modifiers & (kLeftShift | kRightShift)) != 0);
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

bool is_text_key(int usage) {
    return usage >= 0 && static_cast<std::size_t>(usage) < kRowCount && kRows[usage].kind == Kind::Text;
}

bool gives_pc_key(int usage) {
    return usage >= 0 && static_cast<std::size_t>(usage) < kRowCount && kRows[usage].kind != Kind::None;
}

bool is_window_key(int usage, unsigned modifiers) {
    if (usage == usb::F11) return true;
    const bool enter = usage == usb::RETURN || usage == usb::KP_ENTER;
    return enter && (modifiers & (kLeftAlt | kRightAlt)) != 0;
}

}  // namespace devices
