// When a key that waits for the program to ask for it may be handed over: a
// script's key without a time, or a key the pointer gave. At once in a
// blocking read; in a polling loop, at the poll after one that found
// nothing. So a lone kbhit, the one with which a jump empties the keyboard
// buffer, never takes such a key, while the cursor's blink loop does.
#pragma once

#include <cstdint>

#include "devices/device.h"

namespace devices {

class WhenAsked {
public:
    // At the start of each call of next_key: whether the program asks in it.
    bool asks(std::int64_t deadline_ms, bool looking_for_key) {
        const bool asks = deadline_ms == kForever || (looking_for_key && looked_in_vain_);
        looked_in_vain_ = looking_for_key;  // unless the call returns a key
        return asks;
    }

    // Every key a call of next_key returns, of whatever source, passes here.
    std::uint16_t handed(std::uint16_t key) {
        looked_in_vain_ = false;
        return key;
    }

private:
    bool looked_in_vain_ = false;  // the last call looked for a key and got none
};

}  // namespace devices
