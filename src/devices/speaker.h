// The PC speaker of a window: a square wave through the system's audio
// (SDL's, Windows' waveOut), the same tones laid out the same way on each.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace devices {

// The speaker's samples: mono, 16-bit, at this rate, asked for a buffer of
// this many at a time.
constexpr int kSpeakerRate = 44100;
constexpr int kSpeakerBufferSamples = 512;

// The sound card under the speaker. The speaker's own thread opens and
// closes it, and ends with finish(); while open, the output asks for
// samples from a thread of its own through `fill`.
class AudioOutput {
public:
    using Fill = std::function<void(std::int16_t* samples, int count)>;
    virtual ~AudioOutput() = default;
    // False when there is no device to play on.
    virtual bool open(Fill fill) = 0;
    // Stops asking for samples, then closes.
    virtual void close() = 0;
    // On the speaker's thread, as it ends.
    virtual void finish() {}
};

// The audio device is opened at the first tone and closed after a spell of
// silence: an open device keeps a thread and a sound server busy, which a
// game waiting for a key must not. A thread of the speaker's own opens and
// closes the output, so the game never waits for either: opening SDL's
// through a sound server takes a couple of milliseconds once its audio
// subsystem is up (it stays up), closing over 20, while SDL lets the
// device's buffers drain. A tone that comes while the device closes sounds
// once it has reopened. That thread leaves standard error alone, which the
// game's thread writes to (devices/sdl/quiet_libraries.h).
//
// Tones are laid end to end in samples, each as long as the time from its
// start to the next change, so a beep lasts its delay to the sample whatever
// the buffer size and however the driver paces its requests. A short silence
// leads, so that a tone's length is known before its samples are all asked for.
class Speaker {
public:
    explicit Speaker(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {}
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
    // Runs on the output's thread.
    void fill(std::int16_t* out, int samples);

    std::unique_ptr<AudioOutput> output_;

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
