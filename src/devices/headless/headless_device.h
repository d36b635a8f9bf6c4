// A device without a window for tests and the replay tool: a virtual
// millisecond clock, a script of keys and a log of every tone.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "devices/device.h"
#include "devices/when_asked.h"
#include "formats/key_script.h"

namespace devices {

// A scripted key without a time is pressed once the program asks for a key
// (devices/when_asked.h): at once in a blocking read, and in a polling loop
// at the poll after one that found nothing, so a lone kbhit (a flush) never
// takes it.
using formats::kWhenAsked;
using formats::ScriptedKey;

struct ToneRecord {
    std::int64_t start_ms;
    int hz;
    std::int64_t length_ms;  // -1 while the tone is still sounding
};

// The status a headless run ends with when the program waits for a key that
// the script no longer has.
constexpr int kScriptRanOut = 3;

class HeadlessDevice : public Device {
public:
    explicit HeadlessDevice(const std::vector<ScriptedKey>& script = {});

    std::int64_t now_ms() override { return now_; }
    void present(const bgi::Frame&) override {}
    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms, bool looking_for_key) override;
    std::optional<std::uint16_t> next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) override;
    void tone(int hz) override;

    void press(std::uint16_t key, std::int64_t at_ms = kWhenAsked);

    const std::vector<ToneRecord>& tones() const { return tones_; }
    bool script_done() const { return script_.empty(); }

    // Called with the screen just before each key without a time is pressed,
    // and once more when the run ends because the script ran out.
    std::function<void(const bgi::Frame&, std::int64_t now_ms)> on_key_wait;
    // Called with the screen whenever virtual time is about to move on.
    std::function<void(const bgi::Frame&, std::int64_t from_ms, std::int64_t to_ms)> on_clock_advance;

    // How long the program may look for a key after the script ran out
    // before the run is ended, in virtual milliseconds.
    static constexpr std::int64_t kIdleLimitMs = 2000;

private:
    void advance_to(std::int64_t ms);

    std::int64_t now_ = 0;
    std::int64_t idle_since_ = -1;
    WhenAsked when_asked_;
    std::deque<ScriptedKey> script_;
    std::vector<ToneRecord> tones_;
};

}  // namespace devices
