// A browser's key events as the PC key table reads them: KeyboardEvent.code
// names to USB usage ids, KeyboardEvent.key to the typed text, and the
// modifiers held, with left and right told apart by the presses seen.
// No browser needed, so the rules are tested on the desktop too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devices {

// The USB usage id of a KeyboardEvent.code name ("KeyA", "ArrowUp",
// "Numpad8"), or 0 for a name the PC keyboard has no key for.
int usage_of_code(std::string_view code);

// The KeyboardEvent.code names of the keys the page keeps from the browser,
// one space between names: those that give a PC key, and F11, its full-screen
// key. Tab only while the console reads a line (`reading_line`): else it is
// the browser's, which moves the focus. F12, the lock keys, Pause and Print
// Screen give no key and stay the browser's.
std::string key_code_names(bool reading_line);
// Of those, the text keys: with Ctrl or Alt the browser's (zoom, tabs).
std::string text_key_code_names();

// The modifier flags of the key table, kept from the modifier keys' own
// presses and releases and checked against the flags of every event, so that
// a release lost while the page had no focus leaves nothing held.
class BrowserKeyboard {
public:
    // One keydown: the key it gives, if any. `key` is KeyboardEvent.key, and
    // the flags are the event's shiftKey, ctrlKey and altKey. A `code` of no
    // PC key ("") with a one-character `key` types that character.
    std::optional<std::uint16_t> key_down(std::string_view code, std::string_view key, bool shift, bool ctrl,
                                          bool alt);
    void key_up(std::string_view code);

    // Whether the last keydown was F11 or Alt+Enter, the page's full-screen keys.
    bool full_screen_key() const { return full_screen_key_; }

    // While the console reads a line Tab is the game's; else it gives no key.
    void set_reading_line(bool reading) { reading_line_ = reading; }

private:
    unsigned modifiers(std::string_view code, std::string_view key, bool shift, bool ctrl, bool alt) const;

    unsigned held_ = 0;  // modifier keys down, as the key table's flags
    bool full_screen_key_ = false;
    bool reading_line_ = false;
};

// The page's name field, where a phone's keyboard types: each change of what
// it holds, as the keys that make the same change at the prompt. A character
// beyond ASCII is typed as formats::typable_text spells it (an accented
// letter as its plain letter), and taken back with a Backspace for each key
// it gave.
class NameField {
public:
    std::vector<std::uint16_t> changed_to(std::string_view text);
    // The field is shown empty for a new line.
    void clear() { typed_.clear(); }

private:
    struct Typed {
        std::string character;  // as the field holds it, UTF-8
        std::size_t keys;       // the keys it gave the prompt
    };
    std::vector<Typed> typed_;
};

}  // namespace devices
