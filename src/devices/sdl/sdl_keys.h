// How the window's key events become the 16-bit keys of a US PC keyboard
// (scan code high, character low). Plain functions over SDL's scancode and
// modifier numbers, so they work and can be tested without a window.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// The key given by one press or auto-repeat of `sdl_scancode` while the
// modifiers `sdl_mod` are held, joined with the text SDL typed for that same
// press (UTF-8; null or empty when it typed none). Scancode 0 stands for text
// that came without a key event, as an input method sends it. Nothing when
// the press gives no PC key.
std::optional<std::uint16_t> pc_key(int sdl_scancode, unsigned sdl_mod, const char* text);

// F11 and Alt+Enter switch the window to and from full screen; the program
// never sees them.
bool is_window_key(int sdl_scancode, unsigned sdl_mod);

}  // namespace platform
