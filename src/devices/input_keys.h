// The keys of a device that has a keyboard and a pointer, on their way to
// the program, in the order they were made: typed keys are handed over at
// once, as a PC's keyboard fills its buffer whatever the program does; the
// pointer's only as the program asks for a key (devices/when_asked.h), and
// a key typed after a click right after that click's last key.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "devices/pointer_keys.h"
#include "devices/when_asked.h"

namespace devices {

class InputKeys {
public:
    // A key typed after a click that still has keys to hand over waits for them.
    void typed(std::uint16_t key) {
        if (!pointer_.keep_behind_clicks(key)) typed_.push_back(key);
    }
    PointerKeys& pointer() { return pointer_; }

    // At the start of each call of next_key.
    void wait_begins(std::int64_t deadline_ms, bool looking_for_key) {
        asks_ = when_asked_.asks(deadline_ms, looking_for_key);
    }

    // The key to return from this call of next_key, if there is one yet.
    std::optional<std::uint16_t> next() {
        if (!typed_.empty()) {
            const std::uint16_t key = typed_.front();
            typed_.pop_front();
            return when_asked_.handed(key);
        }
        const auto key = pointer_.next_key(asks_);
        if (!key) return std::nullopt;
        return when_asked_.handed(*key);
    }

    // Whether a click's keys wait for the program's next poll: they are
    // handed over only as it asks, so a polling wait
    // (Device::next_key_polling) ends at that poll while they wait.
    bool wait_for_a_poll() const { return !asks_ && pointer_.waiting(); }

private:
    std::deque<std::uint16_t> typed_;
    PointerKeys pointer_;
    WhenAsked when_asked_;
    bool asks_ = false;
};

}  // namespace devices
