// How a key press becomes the 16-bit key of a US PC keyboard (scan code
// high, character low), for every device with a real keyboard. Keys are
// named by their USB HID usage id (page 7), which is what SDL's scancodes
// are and what a browser's KeyboardEvent.code names, and the modifiers by
// the flags below, so the rules work and can be tested without a device.
#pragma once

#include <cstdint>
#include <optional>

namespace devices {

// The modifiers and lock states held at a press.
enum KeyModifier : unsigned {
    kLeftShift = 1U << 0,
    kRightShift = 1U << 1,
    kLeftCtrl = 1U << 2,
    kRightCtrl = 1U << 3,
    kLeftAlt = 1U << 4,
    kRightAlt = 1U << 5,  // AltGr on most layouts
    kNumLock = 1U << 6,
    kCapsLock = 1U << 7,
};

// USB HID usage ids of the keys the PC keyboard has.
namespace usb {
enum Usage : int {
    NONE = 0x00, A = 0x04, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    N1 = 0x1E, N2, N3, N4, N5, N6, N7, N8, N9, N0,
    RETURN = 0x28, ESCAPE, BACKSPACE, TAB, SPACE, MINUS, EQUALS, LEFTBRACKET, RIGHTBRACKET, BACKSLASH,
    NONUSHASH, SEMICOLON, APOSTROPHE, GRAVE, COMMA, PERIOD, SLASH, CAPSLOCK,
    F1 = 0x3A, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    PRINTSCREEN = 0x46, SCROLLLOCK, PAUSE, INSERT, HOME, PAGEUP, DELETE, END, PAGEDOWN, RIGHT, LEFT, DOWN, UP,
    NUMLOCK = 0x53, KP_DIVIDE, KP_MULTIPLY, KP_MINUS, KP_PLUS, KP_ENTER,
    KP_1 = 0x59, KP_2, KP_3, KP_4, KP_5, KP_6, KP_7, KP_8, KP_9, KP_0, KP_PERIOD, NONUSBACKSLASH,
};
}  // namespace usb

// The key given by one press or auto-repeat of the key `usage` while
// `modifiers` are held, joined with the text the layout typed for that same
// press (UTF-8; null or empty when it typed none). Usage 0 stands for text
// that came without a key, as an input method sends it. Nothing when the
// press gives no PC key.
std::optional<std::uint16_t> pc_key(int usage, unsigned modifiers, const char* text);

// Whether `usage` is a key that types text and, with Ctrl or left Alt held,
// gives no PC key (the digits and the punctuation).
bool is_text_key(int usage);

// Whether the key `usage` ever gives a PC key; F11, F12, the lock keys,
// Pause and Print Screen never do.
bool gives_pc_key(int usage);

// F11 and Alt+Enter switch the screen to and from full screen; the program
// never sees them.
bool is_window_key(int usage, unsigned modifiers);

}  // namespace devices
