// A device without a window for tests and the replay tool: a virtual
// millisecond clock, a script of timed keys and a log of every tone.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/device.h"

namespace platform {

struct ScriptedKey {
    std::int64_t at_ms;  // virtual time at which the key is pressed
    std::uint16_t key;   // BIOS value: scan code high, character low
};

struct ToneRecord {
    std::int64_t start_ms;
    int hz;
    std::int64_t length_ms;  // -1 while the tone is still sounding
};

class HeadlessDevice : public Device {
public:
    explicit HeadlessDevice(std::vector<ScriptedKey> script = {});

    std::int64_t now_ms() override;
    void present(const Frame& frame, bool before_key_wait) override;
    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms) override;
    void tone(int hz) override;

    // Appends a key pressed `after_ms` after the previous scripted key (or
    // after the current time, if later).
    void press(std::uint16_t key, std::int64_t after_ms = 0);

    const std::vector<ToneRecord>& tones() const { return tones_; }
    const Frame& last_frame() const { return last_frame_; }
    int key_waits() const { return key_waits_; }

    // Called at every present before a wait for a key and, when set, may
    // inspect or save the screen. Also called with the time of each wait.
    std::function<void(const Frame&, std::int64_t now_ms)> on_key_wait;

private:
    std::int64_t now_ = 0;
    std::deque<ScriptedKey> script_;
    std::vector<ToneRecord> tones_;
    Frame last_frame_{};
    int key_waits_ = 0;
};

// Writes the frame as an 8-bit RGB PNG in the EGA/VGA palette; false on failure.
bool write_png(const Frame& frame, const char* path);
// Reads a PNG written by write_png back into palette indices; false on failure
// or when a pixel is not a palette colour.
bool read_png(const char* path, Frame& frame);

}  // namespace platform
