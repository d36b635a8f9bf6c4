// KeyboardEvent.code names follow the USB usage ids of the keys they name,
// so the table below is the key table's index written as names.
#include "devices/web_keys.h"

#include <array>
#include <string>

#include "devices/pc_keys.h"
#include "formats/board_name.h"

namespace devices {

namespace {

struct CodeName {
    std::string_view name;
    int usage;
};

// clang-format off
constexpr CodeName kCodeNames[] = {
    {"KeyA", usb::A}, {"KeyB", usb::B}, {"KeyC", usb::C}, {"KeyD", usb::D}, {"KeyE", usb::E},
    {"KeyF", usb::F}, {"KeyG", usb::G}, {"KeyH", usb::H}, {"KeyI", usb::I}, {"KeyJ", usb::J},
    {"KeyK", usb::K}, {"KeyL", usb::L}, {"KeyM", usb::M}, {"KeyN", usb::N}, {"KeyO", usb::O},
    {"KeyP", usb::P}, {"KeyQ", usb::Q}, {"KeyR", usb::R}, {"KeyS", usb::S}, {"KeyT", usb::T},
    {"KeyU", usb::U}, {"KeyV", usb::V}, {"KeyW", usb::W}, {"KeyX", usb::X}, {"KeyY", usb::Y},
    {"KeyZ", usb::Z},
    {"Digit1", usb::N1}, {"Digit2", usb::N2}, {"Digit3", usb::N3}, {"Digit4", usb::N4}, {"Digit5", usb::N5},
    {"Digit6", usb::N6}, {"Digit7", usb::N7}, {"Digit8", usb::N8}, {"Digit9", usb::N9}, {"Digit0", usb::N0},
    {"Enter", usb::RETURN},               {"Escape", usb::ESCAPE},
    {"Backspace", usb::BACKSPACE},        {"Tab", usb::TAB},
    {"Space", usb::SPACE},                {"Minus", usb::MINUS},
    {"Equal", usb::EQUALS},               {"BracketLeft", usb::LEFTBRACKET},
    {"BracketRight", usb::RIGHTBRACKET},  {"Backslash", usb::BACKSLASH},  // also the ISO # key
    {"Semicolon", usb::SEMICOLON},        {"Quote", usb::APOSTROPHE},
    {"Backquote", usb::GRAVE},            {"Comma", usb::COMMA},
    {"Period", usb::PERIOD},              {"Slash", usb::SLASH},
    {"CapsLock", usb::CAPSLOCK},
    {"F1", usb::F1}, {"F2", usb::F2}, {"F3", usb::F3}, {"F4", usb::F4},   {"F5", usb::F5},   {"F6", usb::F6},
    {"F7", usb::F7}, {"F8", usb::F8}, {"F9", usb::F9}, {"F10", usb::F10}, {"F11", usb::F11}, {"F12", usb::F12},
    {"PrintScreen", usb::PRINTSCREEN},    {"ScrollLock", usb::SCROLLLOCK},
    {"Pause", usb::PAUSE},                {"Insert", usb::INSERT},
    {"Home", usb::HOME},                  {"PageUp", usb::PAGEUP},
    {"Delete", usb::DELETE},              {"End", usb::END},
    {"PageDown", usb::PAGEDOWN},          {"ArrowRight", usb::RIGHT},
    {"ArrowLeft", usb::LEFT},             {"ArrowDown", usb::DOWN},
    {"ArrowUp", usb::UP},                 {"NumLock", usb::NUMLOCK},
    {"NumpadDivide", usb::KP_DIVIDE},     {"NumpadMultiply", usb::KP_MULTIPLY},
    {"NumpadSubtract", usb::KP_MINUS},    {"NumpadAdd", usb::KP_PLUS},
    {"NumpadEnter", usb::KP_ENTER},
    {"Numpad1", usb::KP_1}, {"Numpad2", usb::KP_2}, {"Numpad3", usb::KP_3}, {"Numpad4", usb::KP_4},
    {"Numpad5", usb::KP_5}, {"Numpad6", usb::KP_6}, {"Numpad7", usb::KP_7}, {"Numpad8", usb::KP_8},
    {"Numpad9", usb::KP_9}, {"Numpad0", usb::KP_0},
    {"NumpadDecimal", usb::KP_PERIOD},    {"IntlBackslash", usb::NONUSBACKSLASH},
};
// clang-format on

// The modifier keys, each with the flag it holds.
constexpr CodeName kModifierKeys[] = {
    {"ShiftLeft", kLeftShift}, {"ShiftRight", kRightShift}, {"ControlLeft", kLeftCtrl},
    {"ControlRight", kRightCtrl}, {"AltLeft", kLeftAlt}, {"AltRight", kRightAlt},
};

unsigned modifier_flag(std::string_view code) {
    for (const CodeName& key : kModifierKeys) {
        if (key.name == code) return static_cast<unsigned>(key.usage);
    }
    return 0;
}

// A key value of one character is what the key typed; longer values name
// the key ("Enter", "ArrowUp", "Dead").
bool is_one_character(std::string_view key) {
    if (key.empty()) return false;
    const auto lead = static_cast<unsigned char>(key[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return key.size() == length;
}

bool is_keypad_digit_key(int usage) { return usage >= usb::KP_1 && usage <= usb::KP_PERIOD; }

}  // namespace

int usage_of_code(std::string_view code) {
    for (const CodeName& name : kCodeNames) {
        if (name.name == code) return name.usage;
    }
    return usb::NONE;
}

namespace {

template <class Keep>
std::string code_names(Keep keep) {
    std::string names;
    for (const CodeName& name : kCodeNames) {
        if (!keep(name.usage)) continue;
        if (!names.empty()) names += ' ';
        names += name.name;
    }
    return names;
}

}  // namespace

std::string key_code_names(bool reading_line) {
    return code_names([reading_line](int usage) {
        if (usage == usb::TAB) return reading_line;
        return gives_pc_key(usage) || is_window_key(usage, 0);
    });
}

std::string text_key_code_names() { return code_names(is_text_key); }

unsigned BrowserKeyboard::modifiers(std::string_view code, std::string_view key, bool shift, bool ctrl,
                                    bool alt) const {
    const auto side = [&](bool down, unsigned left, unsigned right) {
        if (!down) return 0U;
        const unsigned held = held_ & (left | right);
        return held != 0 ? held : left;
    };
    unsigned flags = side(shift, kLeftShift, kRightShift) | side(ctrl, kLeftCtrl, kRightCtrl) |
                     side(alt, kLeftAlt, kRightAlt);
    // A page cannot read Num Lock; the keypad tells it by typing a digit.
    if (is_keypad_digit_key(usage_of_code(code))) {
        flags &= ~(kLeftShift | kRightShift);
        if (is_one_character(key)) flags |= kNumLock;
    }
    return flags;
}

std::optional<std::uint16_t> BrowserKeyboard::key_down(std::string_view code, std::string_view key, bool shift,
                                                       bool ctrl, bool alt) {
    // A modifier the event says is up is up, whatever releases were lost.
    if (!shift) held_ &= ~(kLeftShift | kRightShift);
    if (!ctrl) held_ &= ~(kLeftCtrl | kRightCtrl);
    if (!alt) held_ &= ~(kLeftAlt | kRightAlt);
    held_ |= modifier_flag(code);
    const int usage = usage_of_code(code);
    const unsigned flags = modifiers(code, key, shift, ctrl, alt);
    full_screen_key_ = is_window_key(usage, flags);
    if (full_screen_key_ || (usage == usb::TAB && !reading_line_)) return std::nullopt;
    // A code of no PC key with a character is text that came without a key,
    // as a phone's keyboard types it into a field.
    const std::string text = is_one_character(key) ? std::string(key) : std::string();
    return pc_key(usage, flags, text.c_str());
}

void BrowserKeyboard::key_up(std::string_view code) { held_ &= ~modifier_flag(code); }

std::vector<std::uint16_t> NameField::changed_to(std::string_view text) {
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        characters.emplace_back(text.substr(at, end - at));
        at = end;
    }
    std::size_t same = 0;
    while (same < typed_.size() && same < characters.size() && typed_[same].character == characters[same]) ++same;
    std::vector<std::uint16_t> keys;
    for (std::size_t i = same; i < typed_.size(); ++i) {
        keys.insert(keys.end(), typed_[i].keys, *pc_key(usb::BACKSPACE, 0, nullptr));
    }
    typed_.resize(same);
    for (std::size_t i = same; i < characters.size(); ++i) {
        std::size_t given = 0;
        for (const char ch : formats::typable_text(characters[i])) {
            const char one[2] = {ch, '\0'};
            if (const auto key = pc_key(usb::NONE, 0, one)) {
                keys.push_back(*key);
                ++given;
            }
        }
        typed_.push_back({characters[i], given});
    }
    return keys;
}

}  // namespace devices
