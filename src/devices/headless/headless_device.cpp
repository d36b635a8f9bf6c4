// The headless device: time is virtual and moves only when the program waits.
#include "devices/headless/headless_device.h"

#include <algorithm>

namespace devices {

HeadlessDevice::HeadlessDevice(const std::vector<ScriptedKey>& script)
    : script_(script.begin(), script.end()) {}

void HeadlessDevice::press(std::uint16_t key, std::int64_t at_ms) {
    script_.push_back({key, at_ms});
}

std::optional<std::uint16_t> HeadlessDevice::next_key(std::int64_t deadline_ms,
                                                      bool looking_for_key) {
    const bool waits_for_ever = deadline_ms == kForever;
    const bool asks = when_asked_.asks(deadline_ms, looking_for_key);
    if (!script_.empty()) {
        const ScriptedKey next = script_.front();
        const bool due = next.at_ms == kWhenAsked ? asks : next.at_ms <= deadline_ms;
        if (due) {
            if (next.at_ms == kWhenAsked && on_key_wait) on_key_wait(bgi::screen(), now_);
            advance_to(next.at_ms);
            script_.pop_front();
            idle_since_ = -1;
            return when_asked_.handed(next.key);
        }
    } else if (looking_for_key || waits_for_ever) {
        if (idle_since_ < 0) idle_since_ = now_;
        if (waits_for_ever || now_ - idle_since_ >= kIdleLimitMs) {
            if (on_key_wait) on_key_wait(bgi::screen(), now_);
            throw RunEnded{kScriptRanOut};
        }
    }
    advance_to(deadline_ms);
    return std::nullopt;
}

// An untimed key is pressed at a poll, and a run whose script has run out
// ends at one, so those stop at the program's next poll; a timed key comes
// at its time, through however long a sleep.
std::optional<std::uint16_t> HeadlessDevice::next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) {
    const bool comes_at_a_poll = script_.empty() || script_.front().at_ms == kWhenAsked;
    return next_key(comes_at_a_poll ? std::min(deadline_ms, next_poll_ms) : deadline_ms, true);
}

void HeadlessDevice::advance_to(std::int64_t ms) {
    if (ms <= now_) return;
    if (on_clock_advance) on_clock_advance(bgi::screen(), now_, ms);
    now_ = ms;
}

void HeadlessDevice::tone(int hz) {
    if (!tones_.empty() && tones_.back().length_ms < 0) {
        tones_.back().length_ms = now_ - tones_.back().start_ms;
    }
    if (hz > 0) tones_.push_back({now_, hz, -1});
}

}  // namespace devices
