// The window's key translation: SDL key events and text to US PC keys.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <cstdio>
#include <optional>
#include <string>

#include "devices/sdl/sdl_keys.h"

namespace {

using platform::is_window_key;
using platform::pc_key;

constexpr unsigned kNumLock = KMOD_NUM;

struct Case {
    const char* name;
    SDL_Scancode scancode;
    unsigned mod;
    const char* text;  // what SDL typed with the press, or null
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
        EXPECT_EQ(show(pc_key(c.scancode, c.mod, c.text)), show(c.expected)) << c.name;
    }
}

TEST(SdlKeys, KeysWithoutACharacterGiveTheirScanCodeAlone) {
    expect_cases({
        {"Up", SDL_SCANCODE_UP, 0, nullptr, 0x4800},
        {"Down", SDL_SCANCODE_DOWN, 0, nullptr, 0x5000},
        {"Left", SDL_SCANCODE_LEFT, 0, nullptr, 0x4B00},
        {"Right", SDL_SCANCODE_RIGHT, 0, nullptr, 0x4D00},
        {"Home", SDL_SCANCODE_HOME, 0, nullptr, 0x4700},
        {"PgUp", SDL_SCANCODE_PAGEUP, 0, nullptr, 0x4900},
        {"End", SDL_SCANCODE_END, 0, nullptr, 0x4F00},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, 0, nullptr, 0x5100},
        {"Ins", SDL_SCANCODE_INSERT, 0, nullptr, 0x5200},
        {"Del", SDL_SCANCODE_DELETE, 0, nullptr, 0x5300},
        {"F1", SDL_SCANCODE_F1, 0, nullptr, 0x3B00},
        {"F5", SDL_SCANCODE_F5, 0, nullptr, 0x3F00},
        {"F10", SDL_SCANCODE_F10, 0, nullptr, 0x4400},
        {"Ctrl+Right stays Right", SDL_SCANCODE_RIGHT, KMOD_LCTRL, nullptr, 0x4D00},
        {"Up with NumLock on", SDL_SCANCODE_UP, kNumLock, nullptr, 0x4800},
    });
}

TEST(SdlKeys, ControlKeysGiveTheirFixedCharacter) {
    expect_cases({
        {"Enter", SDL_SCANCODE_RETURN, 0, nullptr, 0x1C0D},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, 0, nullptr, 0x1C0D},
        {"Esc", SDL_SCANCODE_ESCAPE, 0, nullptr, 0x011B},
        {"Backspace", SDL_SCANCODE_BACKSPACE, 0, nullptr, 0x0E08},
        {"Tab", SDL_SCANCODE_TAB, 0, nullptr, 0x0F09},
        {"Space", SDL_SCANCODE_SPACE, 0, " ", 0x3920},
        {"Space without text", SDL_SCANCODE_SPACE, 0, nullptr, 0x3920},
        {"keypad +", SDL_SCANCODE_KP_PLUS, 0, "+", 0x4E2B},
        {"keypad -", SDL_SCANCODE_KP_MINUS, kNumLock, "-", 0x4A2D},
        {"keypad *", SDL_SCANCODE_KP_MULTIPLY, 0, "*", 0x372A},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, 0, "/", 0x352F},
    });
}

TEST(SdlKeys, TheKeypadGivesDigitsWithNumLockAndArrowsWithout) {
    expect_cases({
        {"8 NumLock on", SDL_SCANCODE_KP_8, kNumLock, "8", 0x4838},
        {"2 NumLock on", SDL_SCANCODE_KP_2, kNumLock, "2", 0x5032},
        {"4 NumLock on", SDL_SCANCODE_KP_4, kNumLock, "4", 0x4B34},
        {"6 NumLock on", SDL_SCANCODE_KP_6, kNumLock, "6", 0x4D36},
        {"0 NumLock on", SDL_SCANCODE_KP_0, kNumLock, "0", 0x5230},
        {". NumLock on", SDL_SCANCODE_KP_PERIOD, kNumLock, ".", 0x532E},
        {"8 NumLock off", SDL_SCANCODE_KP_8, 0, nullptr, 0x4800},
        {"2 NumLock off", SDL_SCANCODE_KP_2, 0, nullptr, 0x5000},
        {"4 NumLock off", SDL_SCANCODE_KP_4, 0, nullptr, 0x4B00},
        {"6 NumLock off", SDL_SCANCODE_KP_6, 0, nullptr, 0x4D00},
        {"7 NumLock off", SDL_SCANCODE_KP_7, 0, nullptr, 0x4700},
        {"9 NumLock off", SDL_SCANCODE_KP_9, 0, nullptr, 0x4900},
        {"1 NumLock off", SDL_SCANCODE_KP_1, 0, nullptr, 0x4F00},
        {"3 NumLock off", SDL_SCANCODE_KP_3, 0, nullptr, 0x5100},
        {"0 NumLock off", SDL_SCANCODE_KP_0, 0, nullptr, 0x5200},
        {". NumLock off", SDL_SCANCODE_KP_PERIOD, 0, nullptr, 0x5300},
        {"Shift inverts NumLock on", SDL_SCANCODE_KP_8, kNumLock | KMOD_LSHIFT, nullptr, 0x4800},
        {"Shift inverts NumLock off", SDL_SCANCODE_KP_8, KMOD_RSHIFT, "8", 0x4838},
    });
}

TEST(SdlKeys, TypedKeysJoinTheirTextWithTheUsScanCode) {
    expect_cases({
        {"a", SDL_SCANCODE_A, 0, "a", 0x1E61},
        {"S", SDL_SCANCODE_S, KMOD_LSHIFT, "S", 0x1F53},
        {"l", SDL_SCANCODE_L, 0, "l", 0x266C},
        {"y", SDL_SCANCODE_Y, 0, "y", 0x1579},
        {"Y with Caps Lock", SDL_SCANCODE_Y, KMOD_CAPS, "Y", 0x1559},
        {"1", SDL_SCANCODE_1, 0, "1", 0x0231},
        {"0", SDL_SCANCODE_0, 0, "0", 0x0B30},
        {"- on the main block", SDL_SCANCODE_MINUS, 0, "-", 0x0C2D},
        {"+ as Shift+=", SDL_SCANCODE_EQUALS, KMOD_LSHIFT, "+", 0x0D2B},
        {"/", SDL_SCANCODE_SLASH, 0, "/", 0x352F},
        {"backslash", SDL_SCANCODE_BACKSLASH, 0, "\\", 0x2B5C},
        {"the ISO key left of Z", SDL_SCANCODE_NONUSBACKSLASH, 0, "<", 0x563C},
        {"AZERTY: q at the US A", SDL_SCANCODE_A, 0, "q", 0x1E71},
        {"QWERTZ: z at the US Y", SDL_SCANCODE_Y, 0, "z", 0x157A},
        {"AltGr types the layout's @", SDL_SCANCODE_Q, KMOD_RALT, "@", 0x1040},
        {"Latin-1 e acute", SDL_SCANCODE_2, 0, "\xC3\xA9", 0x03E9},
        {"UK pound sign", SDL_SCANCODE_3, KMOD_LSHIFT, "\xC2\xA3", 0x04A3},
        {"Latin-1 u umlaut", SDL_SCANCODE_LEFTBRACKET, 0, "\xC3\xBC", 0x1AFC},
        {"only the first character counts", SDL_SCANCODE_A, 0, "ab", 0x1E61},
    });
}

TEST(SdlKeys, TypedKeysWithoutALatin1CharacterGiveNoKey) {
    expect_cases({
        {"dead key", SDL_SCANCODE_LEFTBRACKET, 0, nullptr, -1},
        {"empty text", SDL_SCANCODE_A, 0, "", -1},
        {"Cyrillic", SDL_SCANCODE_F, 0, "\xD0\xB0", -1},
        {"euro sign", SDL_SCANCODE_E, KMOD_RALT, "\xE2\x82\xAC", -1},
        {"overlong A", SDL_SCANCODE_A, 0, "\xC1\x81", -1},
        {"truncated sequence", SDL_SCANCODE_A, 0, "\xC3", -1},
        {"Caps Lock", SDL_SCANCODE_CAPSLOCK, 0, nullptr, -1},
        {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, 0, nullptr, -1},
        {"Shift", SDL_SCANCODE_LSHIFT, 0, nullptr, -1},
        {"F12", SDL_SCANCODE_F12, 0, nullptr, -1},
        {"beyond the table", SDL_SCANCODE_AUDIOPLAY, 0, nullptr, -1},
    });
}

TEST(SdlKeys, CtrlAndLeftAltCombineWithLettersAsOnAPc) {
    expect_cases({
        {"Ctrl+A", SDL_SCANCODE_A, KMOD_LCTRL, nullptr, 0x1E01},
        {"Ctrl+S", SDL_SCANCODE_S, KMOD_RCTRL, nullptr, 0x1F13},
        {"Ctrl+Z", SDL_SCANCODE_Z, KMOD_LCTRL, nullptr, 0x2C1A},
        {"Alt+S", SDL_SCANCODE_S, KMOD_LALT, "s", 0x1F00},
        {"Alt+L", SDL_SCANCODE_L, KMOD_LALT, "l", 0x2600},
        {"Ctrl+Alt+A as Alt", SDL_SCANCODE_A, KMOD_LALT | KMOD_LCTRL, nullptr, 0x1E00},
        {"Ctrl+1", SDL_SCANCODE_1, KMOD_LCTRL, nullptr, -1},
        {"Alt+=", SDL_SCANCODE_EQUALS, KMOD_LALT, "=", -1},
        {"Alt+Esc", SDL_SCANCODE_ESCAPE, KMOD_LALT, nullptr, 0x011B},
    });
}

TEST(SdlKeys, TextWithoutAKeyEventComesWithScanCodeZero) {
    expect_cases({
        {"a from an input method", SDL_SCANCODE_UNKNOWN, 0, "a", 0x0061},
        {"y umlaut", SDL_SCANCODE_UNKNOWN, 0, "\xC3\xBF", 0x00FF},
        {"kanji", SDL_SCANCODE_UNKNOWN, 0, "\xE6\xBC\xA2", -1},
        // A press that gave its own key must not give a second one.
        {"with left Alt held", SDL_SCANCODE_UNKNOWN, KMOD_LALT, "s", -1},
        {"with Ctrl held", SDL_SCANCODE_UNKNOWN, KMOD_LCTRL, "s", -1},
        {"nothing", SDL_SCANCODE_UNKNOWN, 0, nullptr, -1},
    });
}

TEST(SdlKeys, F11AndAltEnterBelongToTheWindow) {
    EXPECT_TRUE(is_window_key(SDL_SCANCODE_F11, 0));
    EXPECT_TRUE(is_window_key(SDL_SCANCODE_F11, KMOD_LSHIFT));
    EXPECT_TRUE(is_window_key(SDL_SCANCODE_RETURN, KMOD_LALT));
    EXPECT_TRUE(is_window_key(SDL_SCANCODE_RETURN, KMOD_RALT));
    EXPECT_TRUE(is_window_key(SDL_SCANCODE_KP_ENTER, KMOD_LALT));
    EXPECT_FALSE(is_window_key(SDL_SCANCODE_RETURN, 0));
    EXPECT_FALSE(is_window_key(SDL_SCANCODE_RETURN, KMOD_LCTRL));
    EXPECT_FALSE(is_window_key(SDL_SCANCODE_F10, 0));
    EXPECT_FALSE(is_window_key(SDL_SCANCODE_A, KMOD_LALT));
}

TEST(SdlKeys, NoTwoKeysShareAScanCodeUnlessTheyDoOnAPc) {
    // Scan codes the 102-key keyboard shares between two keys: the grey
    // block and the keypad, and the US backslash with the ISO hash key.
    int seen[256] = {};
    for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc) {
        if (auto key = pc_key(sc, 0, "x")) ++seen[*key >> 8];
    }
    for (int scan : {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x2B, 0x35, 0x1C}) {
        EXPECT_EQ(seen[scan], 2) << std::hex << scan;
        seen[scan] = 1;
    }
    for (int scan = 1; scan < 256; ++scan) EXPECT_LE(seen[scan], 1) << std::hex << scan;
    EXPECT_EQ(seen[0], 0);
}

}  // namespace
