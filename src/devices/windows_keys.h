// Windows' key messages as the PC key table reads them: the scan code of a
// WM_KEYDOWN (a PC's own set-1 code, with the E0 prefix as its extended
// flag) to the key's USB usage id, and the modifiers held. No Windows
// headers, so the rules are tested on every system.
#pragma once

namespace devices {

// The usage id of the key whose scan code a key message carries, or
// usb::NONE for a key the PC key table has no row for (the modifiers,
// the Windows keys).
int usage_of_scan_code(unsigned scan_code, bool extended);

// The modifiers and locks as the key table's flags, from what is held:
// each a flag of the key table's, told from Windows' own key states. AltGr
// comes as left Ctrl and right Alt together; the Ctrl is Windows' own, not
// the player's, and is dropped, so that AltGr types as on Linux.
unsigned pc_modifiers_of_held(unsigned held);

}  // namespace devices
