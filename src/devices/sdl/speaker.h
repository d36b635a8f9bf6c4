// The PC speaker of the window: a square wave through SDL audio.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <thread>

namespace platform {

// The audio device is opened at the first tone and closed after a spell of
// silence: an open device keeps a thread and a sound server busy, which a
// game waiting for a key must not. Opening through a sound server takes a
// couple of milliseconds once the audio subsystem is up, so the subsystem
// stays up and a tone starts within one buffer of its call. Closing waits
// for the device's thread to drain its buffers, tens of milliseconds, so it
// happens on a thread of its own while the game goes on.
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

    // Starts a tone of `hz`, or silence for 0. Its time is read from the
    // steady `clock_ms` once the device is open, so that the opening does not
    // lengthen the tone that the caller's delay times.
    void set(int hz, double (*clock_ms)());

    // When the device should close if nothing sounds until then; infinity
    // while it sounds or is closed.
    double close_due_ms() const;

    void close_if_due(double now_ms) {
        if (now_ms >= close_due_ms()) close_in_background();
    }

private:
    struct Segment {
        int hz;                 // 0 for silence
        std::int64_t samples;   // -1 while it lasts
        std::int64_t played;
    };

    bool open();
    void close_in_background();
    void wait_until_closed();
    static void SDLCALL fill(void* userdata, Uint8* stream, int length);

    SDL_AudioDeviceID device_ = 0;
    bool audio_started_ = false;
    bool unavailable_ = false;
    bool sounding_ = false;
    double changed_ms_ = 0;
    std::thread closing_;  // closes the last device opened
    // Shared with the audio thread, under the device lock; never empty while open.
    std::deque<Segment> segments_;
    double phase_ = 0;
};

}  // namespace platform
