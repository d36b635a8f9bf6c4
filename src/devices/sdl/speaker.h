// The PC speaker of the window: a square wave through SDL audio.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace devices {

// The audio device is opened at the first tone and closed after a spell of
// silence: an open device keeps a thread and a sound server busy, which a
// game waiting for a key must not. A thread of the speaker's own starts
// SDL's audio, opens and closes the device, so the game never waits for
// either: opening through a sound server takes a couple of milliseconds once
// the audio subsystem is up (it stays up), closing over 20, while SDL lets
// the device's buffers drain. A tone that comes while the device closes
// sounds once it has reopened. That thread leaves standard error alone, which
// the game's thread writes to (quiet_libraries.h).
//
// Tones are laid end to end in samples, each as long as the time from its
// start to the next change, so a beep lasts its delay to the sample whatever
// the buffer size and however the driver paces its requests. A short silence
// leads, so that a tone's length is known before its samples are all asked for.
class Speaker {
public:
    Speaker() = default;
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;
    ~Speaker();

    // Starts a tone of `hz`, or silence for 0, at the steady time `now_ms`.
    void set(int hz, double now_ms);

    // When the device should close if nothing sounds until then; infinity
    // while it sounds or is closed.
    double close_due_ms() const;

    void close_if_due(double now_ms);

private:
    struct Segment {
        int hz;                 // 0 for silence
        std::int64_t samples;   // -1 while it lasts
        std::int64_t played;
    };

    // The speaker's thread: opens and closes the device as asked.
    void keep_device();
    std::uint32_t open_audio();  // SDL's device, 0 when none opens
    void fill(std::int16_t* out, int samples);  // on SDL's audio thread

    // The game's side; asked_open_ is written under the mutex, which the
    // speaker's thread reads it under.
    bool asked_open_ = false;
    bool sounding_ = false;
    double changed_ms_ = 0;
    std::thread keeper_;

    // Shared by the game, the speaker's thread and the audio thread.
    std::mutex mutex_;
    std::condition_variable asked_;
    bool stopping_ = false;
    bool unavailable_ = false;
    std::deque<Segment> segments_;  // never empty once a tone has been asked for
    double phase_ = 0;
};

}  // namespace devices
