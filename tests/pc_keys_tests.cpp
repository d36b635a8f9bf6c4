// The key translation of every device: USB key positions and text to US PC keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "devices/pc_keys.h"

namespace {

using namespace devices;  // pc_key, is_window_key, usb:: and the modifier flags

struct Case {
    const char* name;
    int usage;
    unsigned mod;
    const char* text;  // what the layout typed with the press, or null
    int expected;      // the PC key, or -1 for none
};

std::string show(const std::optional<std::uint16_t>& key) {
    if (!key) return "none";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", *key);
    return hex;
}

std::string show(int expected) { return expected < 0 ? "none" : show(std::optional<std::uint16_t>(expected)); }

void expect_cases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(show(pc_key(c.usage, c.mod, c.text)), show(c.expected)) << c.name;
    }
}

TEST(PcKeys, KeysWithoutACharacterGiveTheirScanCodeAlone) {
    expect_cases({
        {"Up", usb::UP, 0, nullptr, 0x4800},
        {"Down", usb::DOWN, 0, nullptr, 0x5000},
        {"Left", usb::LEFT, 0, nullptr, 0x4B00},
        {"Right", usb::RIGHT, 0, nullptr, 0x4D00},
        {"Home", usb::HOME, 0, nullptr, 0x4700},
        {"PgUp", usb::PAGEUP, 0, nullptr, 0x4900},
        {"End", usb::END, 0, nullptr, 0x4F00},
        {"PgDn", usb::PAGEDOWN, 0, nullptr, 0x5100},
        {"Ins", usb::INSERT, 0, nullptr, 0x5200},
        {"Del", usb::DELETE, 0, nullptr, 0x5300},
        {"F5", usb::F5, 0, nullptr, 0x3F00},
        {"F10", usb::F10, 0, nullptr, 0x4400},
        {"Ctrl+Right stays Right", usb::RIGHT, kLeftCtrl, nullptr, 0x4D00},
        {"Up with NumLock on", usb::UP, kNumLock, nullptr, 0x4800},
    });
}

TEST(PcKeys, ControlKeysGiveTheirFixedCharacter) {
    expect_cases({
        {"Enter", usb::RETURN, 0, nullptr, 0x1C0D},
        {"keypad Enter", usb::KP_ENTER, 0, nullptr, 0x1C0D},
        {"Esc", usb::ESCAPE, 0, nullptr, 0x011B},
        {"Backspace", usb::BACKSPACE, 0, nullptr, 0x0E08},
        {"Tab", usb::TAB, 0, nullptr, 0x0F09},
        {"Space", usb::SPACE, 0, " ", 0x3920},
        {"Space without text", usb::SPACE, 0, nullptr, 0x3920},
        {"keypad +", usb::KP_PLUS, 0, "+", 0x4E2B},
        {"keypad -", usb::KP_MINUS, kNumLock, "-", 0x4A2D},
        {"keypad *", usb::KP_MULTIPLY, 0, "*", 0x372A},
        {"keypad /", usb::KP_DIVIDE, 0, "/", 0x352F},
    });
}

TEST(PcKeys, TheKeypadGivesDigitsWithNumLockAndArrowsWithout) {
    expect_cases({
        {"8 NumLock on", usb::KP_8, kNumLock, "8", 0x4838},
        {"2 NumLock on", usb::KP_2, kNumLock, "2", 0x5032},
        {"4 NumLock on", usb::KP_4, kNumLock, "4", 0x4B34},
        {"6 NumLock on", usb::KP_6, kNumLock, "6", 0x4D36},
        {"0 NumLock on", usb::KP_0, kNumLock, "0", 0x5230},
        {". NumLock on", usb::KP_PERIOD, kNumLock, ".", 0x532E},
        {"8 NumLock off", usb::KP_8, 0, nullptr, 0x4800},
        {"2 NumLock off", usb::KP_2, 0, nullptr, 0x5000},
        {"4 NumLock off", usb::KP_4, 0, nullptr, 0x4B00},
        {"6 NumLock off", usb::KP_6, 0, nullptr, 0x4D00},
        {"7 NumLock off", usb::KP_7, 0, nullptr, 0x4700},
        {"9 NumLock off", usb::KP_9, 0, nullptr, 0x4900},
        {"1 NumLock off", usb::KP_1, 0, nullptr, 0x4F00},
        {"3 NumLock off", usb::KP_3, 0, nullptr, 0x5100},
        {"0 NumLock off", usb::KP_0, 0, nullptr, 0x5200},
        {". NumLock off", usb::KP_PERIOD, 0, nullptr, 0x5300},
        {"Shift inverts NumLock on", usb::KP_8, kNumLock | kLeftShift, nullptr, 0x4800},
        {"Shift inverts NumLock off", usb::KP_8, kRightShift, "8", 0x4838},
    });
}

TEST(PcKeys, TypedKeysJoinTheirTextWithTheUsScanCode) {
    expect_cases({
        {"a", usb::A, 0, "a", 0x1E61},
        {"S", usb::S, kLeftShift, "S", 0x1F53},
        {"l", usb::L, 0, "l", 0x266C},
        {"y", usb::Y, 0, "y", 0x1579},
        {"Y with Caps Lock", usb::Y, kCapsLock, "Y", 0x1559},
        {"1", usb::N1, 0, "1", 0x0231},
        {"0", usb::N0, 0, "0", 0x0B30},
        {"- on the main block", usb::MINUS, 0, "-", 0x0C2D},
        {"+ as Shift+=", usb::EQUALS, kLeftShift, "+", 0x0D2B},
        {"/", usb::SLASH, 0, "/", 0x352F},
        {"backslash", usb::BACKSLASH, 0, "\\", 0x2B5C},
        {"the ISO key left of Z", usb::NONUSBACKSLASH, 0, "<", 0x563C},
        {"AZERTY: q at the US A", usb::A, 0, "q", 0x1E71},
        {"QWERTZ: z at the US Y", usb::Y, 0, "z", 0x157A},
        {"AltGr types the layout's @", usb::Q, kRightAlt, "@", 0x1040},
        {"Latin-1 e acute", usb::N2, 0, "\xC3\xA9", 0x03E9},
        {"UK pound sign", usb::N3, kLeftShift, "\xC2\xA3", 0x04A3},
        {"Latin-1 u umlaut", usb::LEFTBRACKET, 0, "\xC3\xBC", 0x1AFC},
        {"only the first character counts", usb::A, 0, "ab", 0x1E61},
    });
}

TEST(PcKeys, TypedKeysWithoutALatin1CharacterGiveNoKey) {
    expect_cases({
        {"dead key", usb::LEFTBRACKET, 0, nullptr, -1},
        {"empty text", usb::A, 0, "", -1},
        {"Cyrillic", usb::F, 0, "\xD0\xB0", -1},
        {"euro sign", usb::E, kRightAlt, "\xE2\x82\xAC", -1},
        {"overlong A", usb::A, 0, "\xC1\x81", -1},
        {"truncated sequence", usb::A, 0, "\xC3", -1},
        {"Caps Lock", usb::CAPSLOCK, 0, nullptr, -1},
        {"Num Lock", usb::NUMLOCK, 0, nullptr, -1},
        {"left Shift", 0xE1, 0, nullptr, -1},
        {"F1, the hint key", usb::F1, 0, nullptr, -1},
        {"F12", usb::F12, 0, nullptr, -1},
        {"beyond the table", 0x65, 0, nullptr, -1},
    });
}

TEST(PcKeys, CtrlAndLeftAltCombineWithLettersAsOnAPc) {
    expect_cases({
        {"Ctrl+A", usb::A, kLeftCtrl, nullptr, 0x1E01},
        {"Ctrl+S", usb::S, kRightCtrl, nullptr, 0x1F13},
        {"Ctrl+Z", usb::Z, kLeftCtrl, nullptr, 0x2C1A},
        {"Alt+S", usb::S, kLeftAlt, "s", 0x1F00},
        {"Alt+L", usb::L, kLeftAlt, "l", 0x2600},
        {"Ctrl+Alt+A as Alt", usb::A, kLeftAlt | kLeftCtrl, nullptr, 0x1E00},
        {"Ctrl+1", usb::N1, kLeftCtrl, nullptr, -1},
        {"Alt+=", usb::EQUALS, kLeftAlt, "=", -1},
        {"Alt+Esc", usb::ESCAPE, kLeftAlt, nullptr, 0x011B},
    });
}

TEST(PcKeys, TextWithoutAKeyEventComesWithScanCodeZero) {
    expect_cases({
        {"a from an input method", usb::NONE, 0, "a", 0x0061},
        {"y umlaut", usb::NONE, 0, "\xC3\xBF", 0x00FF},
        {"kanji", usb::NONE, 0, "\xE6\xBC\xA2", -1},
        // A press that gave its own key must not give a second one.
        {"with left Alt held", usb::NONE, kLeftAlt, "s", -1},
        {"with Ctrl held", usb::NONE, kLeftCtrl, "s", -1},
        {"nothing", usb::NONE, 0, nullptr, -1},
    });
}

TEST(PcKeys, F11AndAltEnterBelongToTheScreen) {
    EXPECT_TRUE(is_window_key(usb::F11, 0));
    EXPECT_TRUE(is_window_key(usb::F11, kLeftShift));
    EXPECT_TRUE(is_window_key(usb::RETURN, kLeftAlt));
    EXPECT_TRUE(is_window_key(usb::RETURN, kRightAlt));
    EXPECT_TRUE(is_window_key(usb::KP_ENTER, kLeftAlt));
    EXPECT_FALSE(is_window_key(usb::RETURN, 0));
    EXPECT_FALSE(is_window_key(usb::RETURN, kLeftCtrl));
    EXPECT_FALSE(is_window_key(usb::F10, 0));
    EXPECT_FALSE(is_window_key(usb::A, kLeftAlt));
}

TEST(PcKeys, NoTwoKeysShareAScanCodeUnlessTheyDoOnAPc) {
    // Scan codes the 102-key keyboard shares between two keys: the grey
    // block and the keypad, and the US backslash with the ISO hash key.
    int seen[256] = {};
    for (int usage = 1; usage < 256; ++usage) {
        if (auto key = pc_key(usage, 0, "x")) ++seen[*key >> 8];
    }
    for (int scan : {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x2B, 0x35, 0x1C}) {
        EXPECT_EQ(seen[scan], 2) << std::hex << scan;
        seen[scan] = 1;
    }
    for (int scan = 1; scan < 256; ++scan) EXPECT_LE(seen[scan], 1) << std::hex << scan;
    EXPECT_EQ(seen[0], 0);
}

}  // namespace
