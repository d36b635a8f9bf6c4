// Windows' key messages through the key table: the scan codes of a PC
// keyboard, plain and after E0, give the keys the SDL window gives.
#include <gtest/gtest.h>

#include "devices/pc_keys.h"
#include "devices/windows_keys.h"

namespace {

using devices::usage_of_scan_code;
namespace usb = devices::usb;

}  // namespace

TEST(WindowsKeys, ScanCodesNameTheKeysOfAPcKeyboard) {
    const struct {
        unsigned scan_code;
        bool extended;
        int usage;
    } cases[] = {
        {0x01, false, usb::ESCAPE},   {0x1C, false, usb::RETURN},   {0x1C, true, usb::KP_ENTER},
        {0x48, true, usb::UP},        {0x48, false, usb::KP_8},     {0x50, true, usb::DOWN},
        {0x4B, true, usb::LEFT},      {0x4D, true, usb::RIGHT},     {0x53, true, usb::DELETE},
        {0x53, false, usb::KP_PERIOD}, {0x1E, false, usb::A},       {0x2C, false, usb::Z},
        {0x39, false, usb::SPACE},    {0x0D, false, usb::EQUALS},   {0x4E, false, usb::KP_PLUS},
        {0x4A, false, usb::KP_MINUS}, {0x3B, false, usb::F1},       {0x44, false, usb::F10},
        {0x57, false, usb::F11},      {0x37, true, usb::PRINTSCREEN}, {0x45, true, usb::NUMLOCK},
        {0x45, false, usb::PAUSE},    {0x56, false, usb::NONUSBACKSLASH}, {0x35, true, usb::KP_DIVIDE},
        {0x1D, false, usb::NONE},     {0x1D, true, usb::NONE},      {0x2A, false, usb::NONE},
        {0x38, true, usb::NONE},      {0x5B, true, usb::NONE},      {0x7F, false, usb::NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.scan_code << (c.extended ? " extended" : ""));
        EXPECT_EQ(usage_of_scan_code(c.scan_code, c.extended), c.usage);
    }
}

// Through the key table, Windows' presses give the game's keys: the grey
// arrows without a character, Enter, Alt+letter's scan code alone, and
// AltGr's character rather than a Ctrl key.
TEST(WindowsKeys, PressesGiveTheGamesKeys) {
    using devices::pc_key;
    using devices::pc_modifiers_of_held;
    const auto key = [](unsigned scan, bool extended, unsigned held, const char* text) {
        return pc_key(usage_of_scan_code(scan, extended), pc_modifiers_of_held(held), text);
    };
    EXPECT_EQ(key(0x48, true, devices::kNumLock, nullptr), 0x4800);
    EXPECT_EQ(key(0x48, false, 0, nullptr), 0x4800);  // keypad 8 without Num Lock
    EXPECT_EQ(key(0x48, false, devices::kNumLock, "8"), 0x4838);
    EXPECT_EQ(key(0x1C, false, 0, "\r"), 0x1C0D);
    EXPECT_EQ(key(0x1F, false, devices::kLeftAlt, "s"), 0x1F00);
    EXPECT_EQ(key(0x44, false, devices::kLeftAlt, nullptr), 0x4400);  // F10 with Alt still F10
    EXPECT_EQ(key(0x2E, false, devices::kLeftCtrl, "\x03"), 0x2E03);  // Ctrl+C is a key
    EXPECT_EQ(key(0x10, false, devices::kLeftCtrl | devices::kRightAlt, "@"), 0x1040);  // AltGr+Q on a German keyboard
    EXPECT_EQ(pc_modifiers_of_held(devices::kLeftCtrl), devices::kLeftCtrl);
}
