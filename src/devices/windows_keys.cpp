// The scan codes of Windows' key messages to USB usage ids, by one table.
#include "devices/windows_keys.h"

#include <array>
#include <cstddef>

#include "devices/pc_keys.h"

namespace devices {

namespace {

// clang-format off
// Indexed by the scan code, without the E0 prefix.
constexpr std::array<int, 0x59> kPlain = {
    usb::NONE,                                                   // 00
    usb::ESCAPE,                                                 // 01
    usb::N1, usb::N2, usb::N3, usb::N4, usb::N5,                 // 02-06
    usb::N6, usb::N7, usb::N8, usb::N9, usb::N0,                 // 07-0B
    usb::MINUS, usb::EQUALS, usb::BACKSPACE, usb::TAB,           // 0C-0F
    usb::Q, usb::W, usb::E, usb::R, usb::T, usb::Y,              // 10-15
    usb::U, usb::I, usb::O, usb::P,                              // 16-19
    usb::LEFTBRACKET, usb::RIGHTBRACKET, usb::RETURN,            // 1A-1C
    usb::NONE,                                                   // 1D left Ctrl
    usb::A, usb::S, usb::D, usb::F, usb::G, usb::H,              // 1E-23
    usb::J, usb::K, usb::L,                                      // 24-26
    usb::SEMICOLON, usb::APOSTROPHE, usb::GRAVE,                 // 27-29
    usb::NONE,                                                   // 2A left Shift
    usb::BACKSLASH,                                              // 2B (ISO # on European keyboards)
    usb::Z, usb::X, usb::C, usb::V, usb::B, usb::N, usb::M,      // 2C-32
    usb::COMMA, usb::PERIOD, usb::SLASH,                         // 33-35
    usb::NONE,                                                   // 36 right Shift
    usb::KP_MULTIPLY,                                            // 37
    usb::NONE,                                                   // 38 left Alt
    usb::SPACE, usb::CAPSLOCK,                                   // 39-3A
    usb::F1, usb::F2, usb::F3, usb::F4, usb::F5,                 // 3B-3F
    usb::F6, usb::F7, usb::F8, usb::F9, usb::F10,                // 40-44
    usb::PAUSE,                                                  // 45 (Num Lock comes extended)
    usb::SCROLLLOCK,                                             // 46
    usb::KP_7, usb::KP_8, usb::KP_9, usb::KP_MINUS,              // 47-4A
    usb::KP_4, usb::KP_5, usb::KP_6, usb::KP_PLUS,               // 4B-4E
    usb::KP_1, usb::KP_2, usb::KP_3, usb::KP_0, usb::KP_PERIOD,  // 4F-53
    usb::PRINTSCREEN,                                            // 54 Alt+Print Screen (SysRq)
    usb::NONE,                                                   // 55
    usb::NONUSBACKSLASH,                                         // 56 ISO \ left of Z
    usb::F11, usb::F12,                                          // 57-58
};

// The keys whose codes come after E0.
constexpr struct {
    unsigned scan_code;
    int usage;
} kExtended[] = {
    {0x1C, usb::KP_ENTER},
    {0x35, usb::KP_DIVIDE},
    {0x37, usb::PRINTSCREEN},
    {0x45, usb::NUMLOCK},
    {0x47, usb::HOME},
    {0x48, usb::UP},
    {0x49, usb::PAGEUP},
    {0x4B, usb::LEFT},
    {0x4D, usb::RIGHT},
    {0x4F, usb::END},
    {0x50, usb::DOWN},
    {0x51, usb::PAGEDOWN},
    {0x52, usb::INSERT},
    {0x53, usb::DELETE},
};
// clang-format on

static_assert(kPlain[0x1E] == usb::A && kPlain[0x2C] == usb::Z && kPlain[0x39] == usb::SPACE,
              "the rows sit at their scan codes");
static_assert(kPlain[0x44] == usb::F10 && kPlain[0x53] == usb::KP_PERIOD && kPlain[0x58] == usb::F12,
              "the rows sit at their scan codes");

}  // namespace

int usage_of_scan_code(unsigned scan_code, bool extended) {
    if (!extended) return scan_code < kPlain.size() ? kPlain[scan_code] : usb::NONE;
    for (const auto& key : kExtended) {
        if (key.scan_code == scan_code) return key.usage;
    }
    return usb::NONE;
}

unsigned pc_modifiers_of_held(unsigned held) {
    if ((held & kRightAlt) != 0) held &= ~static_cast<unsigned>(kLeftCtrl);
    return held;
}

}  // namespace devices
