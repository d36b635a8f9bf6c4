// The page's key events: KeyboardEvent.code and .key with the modifier
// flags of the event, through the one PC key table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "devices/pc_keys.h"
#include "devices/web_keys.h"

namespace {

using devices::BrowserKeyboard;

std::string show(const std::optional<std::uint16_t>& key) {
    if (!key) return "none";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", *key);
    return hex;
}

TEST(WebKeys, CodeNamesAreTheKeyTablesUsbPositions) {
    const struct {
        const char* code;
        int usage;
    } cases[] = {
        {"KeyA", devices::usb::A},          {"KeyZ", devices::usb::Z},
        {"Digit1", devices::usb::N1},       {"Digit0", devices::usb::N0},
        {"Enter", devices::usb::RETURN},    {"Equal", devices::usb::EQUALS},
        {"F12", devices::usb::F12},         {"ArrowUp", devices::usb::UP},
        {"Delete", devices::usb::DELETE},   {"NumpadEnter", devices::usb::KP_ENTER},
        {"Numpad0", devices::usb::KP_0},    {"NumpadDecimal", devices::usb::KP_PERIOD},
        {"IntlBackslash", devices::usb::NONUSBACKSLASH},
        {"ShiftLeft", 0}, {"MetaLeft", 0}, {"AudioVolumeUp", 0}, {"", 0}, {"keya", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(devices::usage_of_code(c.code), c.usage) << c.code;
}

// The usages of the names listed, each once.
std::set<int> usages_named(const std::string& names) {
    std::set<int> named;
    for (std::size_t at = 0; at <= names.size();) {
        const std::size_t end = std::min(names.find(' ', at), names.size());
        const std::string name = names.substr(at, end - at);
        const int usage = devices::usage_of_code(name);
        EXPECT_NE(usage, devices::usb::NONE) << "'" << name << "'";
        EXPECT_TRUE(named.insert(usage).second) << "'" << name << "' is listed twice";
        at = end + 1;
    }
    return named;
}

// The page keeps exactly these keys from the browser.
TEST(WebKeys, TheNamesListedAreEveryCodeWithAPcKeyAndTheTextKeys) {
    const std::set<int> reading = usages_named(devices::key_code_names(true));
    const std::set<int> named = usages_named(devices::key_code_names(false));
    // Every key of the PC key table, with or without Shift, is kept; Tab
    // only while the console reads a line, else it moves the page's focus.
    for (int usage = 1; usage < 0xE0; ++usage) {
        if (usage == devices::usb::NONUSHASH) continue;  // a page names the ISO # key Backslash
        bool gives_key = false;
        for (const unsigned held : {0U, unsigned{devices::kLeftShift}, unsigned{devices::kNumLock}})
            for (const char* text : {static_cast<const char*>(nullptr), "x"})
                gives_key |= devices::pc_key(usage, held, text).has_value();
        const bool page_key = usage == devices::usb::F11;
        EXPECT_EQ(reading.count(usage) == 1, gives_key || page_key) << "usage 0x" << std::hex << usage;
        EXPECT_EQ(named.count(usage) == 1, (gives_key || page_key) && usage != devices::usb::TAB)
            << "usage 0x" << std::hex << usage;
    }
    const std::string names = " " + devices::key_code_names(false) + " ";
    for (const char* name : {"KeyA", "Digit0", "Enter", "F11", "ArrowUp", "Numpad5", "IntlBackslash"})
        EXPECT_NE(names.find(std::string(" ") + name + " "), std::string::npos) << name;
    // Keys of neither the game nor the page stay the browser's.
    for (const char* name : {"Tab", "F12", "CapsLock", "NumLock", "ScrollLock", "Pause", "PrintScreen", "ShiftLeft"})
        EXPECT_EQ(names.find(std::string(" ") + name + " "), std::string::npos) << name;

    // With Ctrl or Alt these give nothing, so the browser keeps its zoom and tabs.
    const std::string text = " " + devices::text_key_code_names() + " ";
    for (const char* name : {"Digit1", "Digit0", "Minus", "Equal", "Slash", "Backquote", "IntlBackslash"})
        EXPECT_NE(text.find(std::string(" ") + name + " "), std::string::npos) << name;
    for (const char* name : {"KeyA", "Enter", "Space", "F5", "ArrowUp", "Numpad1", "Tab"})
        EXPECT_EQ(text.find(std::string(" ") + name + " "), std::string::npos) << name;
    BrowserKeyboard keyboard;
    EXPECT_FALSE(keyboard.key_down("Equal", "=", false, true, false)) << "Ctrl+= gives no PC key";
    EXPECT_FALSE(keyboard.key_down("Digit1", "1", false, false, true)) << "Alt+1 gives no PC key";
}

TEST(WebKeys, KeyDownsGiveThePcKeysOfTheWindow) {
    const struct {
        const char* name;
        const char* code;
        const char* key;
        bool shift, ctrl, alt;
        const char* expected;
    } cases[] = {
        {"Up", "ArrowUp", "ArrowUp", false, false, false, "0x4800"},
        {"Del", "Delete", "Delete", false, false, false, "0x5300"},
        {"Enter", "Enter", "Enter", false, false, false, "0x1C0D"},
        {"Esc", "Escape", "Escape", false, false, false, "0x011B"},
        {"Backspace", "Backspace", "Backspace", false, false, false, "0x0E08"},
        {"Space", "Space", " ", false, false, false, "0x3920"},
        {"s", "KeyS", "s", false, false, false, "0x1F73"},
        {"S", "KeyS", "S", true, false, false, "0x1F53"},
        {"+ as Shift+=", "Equal", "+", true, false, false, "0x0D2B"},
        {"keypad +", "NumpadAdd", "+", false, false, false, "0x4E2B"},
        {"AZERTY: q at the US A", "KeyA", "q", false, false, false, "0x1E71"},
        {"Latin-1 e acute", "Digit2", "\xC3\xA9", false, false, false, "0x03E9"},
        {"dead key", "BracketLeft", "Dead", false, false, false, "none"},
        {"Ctrl+S", "KeyS", "s", false, true, false, "0x1F13"},
        {"Alt+S", "KeyS", "s", false, false, true, "0x1F00"},
        {"F12", "F12", "F12", false, false, false, "none"},
        {"Shift alone", "ShiftLeft", "Shift", true, false, false, "none"},
        {"an unknown key", "MetaLeft", "Meta", false, false, false, "none"},
        {"text typed without a key", "", "n", false, false, false, "0x006E"},
        {"Latin-1 text without a key", "", "\xC3\xA9", false, false, false, "0x00E9"},
        {"a phone keyboard's unidentified key", "", "Unidentified", false, false, false, "none"},
        {"Ctrl with text without a key", "", "n", false, true, false, "none"},
    };
    for (const auto& c : cases) {
        BrowserKeyboard keyboard;
        EXPECT_EQ(show(keyboard.key_down(c.code, c.key, c.shift, c.ctrl, c.alt)), c.expected) << c.name;
        EXPECT_FALSE(keyboard.full_screen_key()) << c.name;
    }
}

// A page cannot read Num Lock: the key value tells digit from arrow.
TEST(WebKeys, TheKeypadTypesDigitsWhenItsKeyValueIsADigit) {
    BrowserKeyboard keyboard;
    EXPECT_EQ(show(keyboard.key_down("Numpad8", "8", false, false, false)), "0x4838");
    EXPECT_EQ(show(keyboard.key_down("Numpad8", "ArrowUp", false, false, false)), "0x4800");
    EXPECT_EQ(show(keyboard.key_down("Numpad8", "ArrowUp", true, false, false)), "0x4800");
    EXPECT_EQ(show(keyboard.key_down("NumpadDecimal", "Delete", false, false, false)), "0x5300");
}

TEST(WebKeys, RightAltIsAltGrAndTypesTheLayoutsCharacter) {
    BrowserKeyboard keyboard;
    keyboard.key_down("AltRight", "AltGraph", false, false, true);
    EXPECT_EQ(show(keyboard.key_down("KeyQ", "@", false, false, true)), "0x1040");
    keyboard.key_up("AltRight");
    keyboard.key_down("AltLeft", "Alt", false, false, true);
    EXPECT_EQ(show(keyboard.key_down("KeyQ", "q", false, false, true)), "0x1000");
}

TEST(WebKeys, AModifierReleasedWithoutTheFocusIsNotHeld) {
    BrowserKeyboard keyboard;
    keyboard.key_down("AltRight", "AltGraph", false, false, true);
    // The release went to another window; Alt comes back on the left.
    EXPECT_EQ(show(keyboard.key_down("KeyA", "a", false, false, false)), "0x1E61");
    keyboard.key_down("AltLeft", "Alt", false, false, true);
    EXPECT_EQ(show(keyboard.key_down("KeyA", "a", false, false, true)), "0x1E00");
}

TEST(WebKeys, TabIsTheGamesOnlyWhileALineIsRead) {
    BrowserKeyboard keyboard;
    EXPECT_EQ(show(keyboard.key_down("Tab", "Tab", false, false, false)), "none");
    EXPECT_EQ(show(keyboard.key_down("Tab", "Tab", true, false, false)), "none") << "Shift+Tab";
    keyboard.set_reading_line(true);
    EXPECT_EQ(show(keyboard.key_down("Tab", "Tab", false, false, false)), "0x0F09");
    keyboard.set_reading_line(false);
    EXPECT_EQ(show(keyboard.key_down("Tab", "Tab", false, false, false)), "none");
}

// What a phone's keyboard leaves in the name field, change by change, and
// the keys the prompt gets for each: an accented letter as its plain one,
// each taken back with as many Backspaces as it gave keys.
TEST(WebKeys, TheNameFieldsChangesGoToThePromptAsKeysItsAccentsFolded) {
    const std::string bs = "0x0E08";
    const struct {
        const char* field;
        std::vector<std::string> keys;
    } steps[] = {
        {"gam", {"0x0067", "0x0061", "0x006D"}},
        {"gamx", {"0x0078"}},
        {"gam", {bs}},  // taken back
        {"game 1", {"0x0065", "0x0020", "0x0031"}},
        {"phon\xc3\xa9", {bs, bs, bs, bs, bs, bs, "0x0070", "0x0068", "0x006F", "0x006E", "0x0065"}},  // a whole word
        {"phon\xc3\xa9" "1", {"0x0031"}},
        {"phon\xc3\xa9", {bs}},
        {"phon", {bs}},                               // the accented letter gave one key
        {"pho\xc3\xa6", {bs, "0x0061", "0x0065"}},   // one spelled with two
        {"pho", {bs, bs}},
        {"pho\xe6\xa3\x8b", {"0x005F"}},            // no spelling: "_"
        {"", {bs, bs, bs, bs}},
    };
    devices::NameField field;
    for (const auto& step : steps) {
        std::vector<std::string> keys;
        for (const std::uint16_t key : field.changed_to(step.field)) keys.push_back(show(key));
        EXPECT_EQ(keys, step.keys) << "'" << step.field << "'";
    }
    field.changed_to("ab");
    field.clear();
    std::vector<std::string> keys;
    for (const std::uint16_t key : field.changed_to("x")) keys.push_back(show(key));
    EXPECT_EQ(keys, std::vector<std::string>{"0x0078"}) << "a field shown anew holds nothing typed";
}

TEST(WebKeys, F11AndAltEnterAreThePagesFullScreenKeys) {
    const struct {
        const char* code;
        const char* key;
        bool alt;
        bool full_screen;
    } cases[] = {
        {"F11", "F11", false, true},        {"Enter", "Enter", true, true},
        {"NumpadEnter", "Enter", true, true}, {"Enter", "Enter", false, false},
        {"F10", "F10", false, false},
    };
    for (const auto& c : cases) {
        BrowserKeyboard keyboard;
        if (c.alt) keyboard.key_down("AltLeft", "Alt", false, false, true);
        const auto key = keyboard.key_down(c.code, c.key, false, false, c.alt);
        EXPECT_EQ(keyboard.full_screen_key(), c.full_screen) << c.code;
        if (c.full_screen) {
            EXPECT_FALSE(key) << c.code << ": the game never sees it";
        }
    }
}

}  // namespace
