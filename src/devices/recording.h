// Recording and playing back the keys of a game, as devices that wrap the
// device the game runs on: any device, the window or the headless one.
//
// A recording is a key script (formats/key_script.h) with a time
// before every key, so pelligran-replay plays it back to the same screens.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "devices/device.h"
#include "formats/key_script.h"

namespace devices {

// Passes everything to `inner` and writes each key the program receives to
// the file `out`, at once, so that a crash or a kill still leaves every key
// up to it. With `replaces_file`, a regular file is emptied only as the
// first key is written: an old recording of the name is kept until the new
// one has a key. The first write that fails is told to `failed` with its
// errno, and nothing more is written; the game plays on. A regular file is
// cut back to its last whole line then, so that a recording a full disk
// stopped still plays back up to where it stopped.
class RecordingDevice final : public Device {
public:
    RecordingDevice(std::shared_ptr<Device> inner, int out, bool replaces_file,
                    std::function<void(int error)> failed);

    std::int64_t now_ms() override { return inner_->now_ms(); }
    void present(const bgi::Frame& frame) override { inner_->present(frame); }
    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms, bool looking_for_key) override;
    std::optional<std::uint16_t> next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) override;
    void tone(int hz) override { inner_->tone(hz); }
    void reading_line(std::optional<ScreenArea> cell) override { inner_->reading_line(cell); }

private:
    void write(const std::string& lines);
    std::uint16_t held();  // the first of the keys held back
    // Writes down the key of a wait that ends at `deadline_ms`, if one came.
    std::optional<std::uint16_t> written(std::optional<std::uint16_t> key, std::int64_t deadline_ms);

    std::shared_ptr<Device> inner_;
    int out_;
    std::function<void(int error)> failed_;
    bool replaces_file_;
    bool started_ = false;
    bool broken_ = false;
    std::int64_t last_ms_ = 0;             // the time of the last key written
    std::int64_t waited_in_vain_ms_ = -1;  // the latest deadline of a wait that got no key
    std::deque<std::uint16_t> held_;       // keys that came while a key was held back
};

// Untimed keys of a script played in a window come this long after the key
// before them, so that a solution written by hand can be watched.
constexpr std::int64_t kUntimedKeyGapMs = 300;

// Gives the program the keys of a script at their times, on `inner`'s clock,
// and drops the keys `inner` has meanwhile; once the script is done the keys
// of `inner` come through again. Ending the run (a closed window) still
// comes from `inner`.
class PlaybackDevice final : public Device {
public:
    PlaybackDevice(std::shared_ptr<Device> inner, const std::vector<formats::ScriptedKey>& script);

    std::int64_t now_ms() override { return inner_->now_ms(); }
    void present(const bgi::Frame& frame) override { inner_->present(frame); }
    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms, bool looking_for_key) override;
    std::optional<std::uint16_t> next_key_polling(std::int64_t deadline_ms, std::int64_t next_poll_ms) override;
    void tone(int hz) override { inner_->tone(hz); }
    void reading_line(std::optional<ScreenArea> cell) override { inner_->reading_line(cell); }

private:
    // When the next key of the script is due: an untimed one only once the
    // program looks for a key.
    std::int64_t next_due_ms(bool looking_for_key) const;

    std::shared_ptr<Device> inner_;
    std::deque<formats::ScriptedKey> script_;
    std::int64_t last_key_ms_ = 0;
};

}  // namespace devices
