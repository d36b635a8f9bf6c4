// A browser's key events as the PC key table reads them: KeyboardEvent.code
// names to USB usage ids, KeyboardEvent.key to the typed text, and the
// modifiers held, with left and right told apart by the presses seen.
// No browser needed, so the rules are tested on the desktop too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace devices {

// The USB usage id of a KeyboardEvent.code name ("KeyA", "ArrowUp",
// "Numpad8"), or 0 for a name the PC keyboard has no key for.
int usage_of_code(std::string_view code);

// The KeyboardEvent.code names of every key that has a PC key, and of
// those that are text keys, one space between names: a page keeps these
// keys from the browser, but not a text key with Ctrl or Alt (zoom, tabs).
std::string key_code_names();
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

private:
    unsigned modifiers(std::string_view code, std::string_view key, bool shift, bool ctrl, bool alt) const;

    unsigned held_ = 0;  // modifier keys down, as the key table's flags
    bool full_screen_key_ = false;
};

}  // namespace devices
