// A headless device that notes every sleep asked of it, for the tests of how
// often a waiting program wakes: a real device wakes once for each.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "devices/headless/headless_device.h"

namespace test_support {

struct Sleep {
    std::int64_t from_ms;
    std::int64_t deadline_ms;
    bool operator==(const Sleep&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Sleep& s) {
        return out << s.from_ms << "->" << s.deadline_ms;
    }
};

class SleepLog final : public devices::HeadlessDevice {
public:
    using HeadlessDevice::HeadlessDevice;

    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms, bool looking_for_key) override {
        if (deadline_ms > now_ms()) sleeps.push_back({now_ms(), deadline_ms});
        return HeadlessDevice::next_key(deadline_ms, looking_for_key);
    }

    std::vector<Sleep> sleeps;
};

// The virtual time at which tick `tick` of the 18.2 Hz clock starts.
inline std::int64_t tick_ms(long tick) { return (static_cast<std::int64_t>(tick) * 10000 + 181) / 182; }

}  // namespace test_support
