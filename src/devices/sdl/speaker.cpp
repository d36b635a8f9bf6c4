// The speaker's square wave, fed to SDL audio sample by sample.
#include "devices/sdl/speaker.h"

#include <SDL.h>

#include <cmath>
#include <limits>

#include "devices/sdl/quiet_libraries.h"

namespace devices {

namespace {

constexpr double kCloseAfterMs = 250;
constexpr int kRate = 44100;
constexpr int kBufferSamples = 512;
// The driver asks for samples a buffer and some 5 ms ahead of their time,
// before a tone's end is known; the silence that leads on each opened device
// covers that, and it is all the delay a tone has beyond the opening.
constexpr int kLeadSamples = 2 * kBufferSamples;
constexpr std::int16_t kAmplitude = 6000;

}  // namespace

void Speaker::set(int hz, double now_ms) {
    const std::lock_guard lock(mutex_);
    if (unavailable_) return;
    if (hz > 0 && !asked_open_) {
        if (!keeper_.joinable()) keeper_ = std::thread(&Speaker::keep_device, this);
        asked_open_ = true;
        segments_.assign(1, {0, kLeadSamples, 0});
        asked_.notify_one();
    }
    if (!asked_open_) return;
    Segment& last = segments_.back();
    if (last.samples < 0) last.samples = std::llround((now_ms - changed_ms_) * kRate / 1000);
    segments_.push_back({hz, -1, 0});
    sounding_ = hz > 0;
    changed_ms_ = now_ms;
}

double Speaker::close_due_ms() const {
    return asked_open_ && !sounding_ ? changed_ms_ + kCloseAfterMs : std::numeric_limits<double>::infinity();
}

void Speaker::close_if_due(double now_ms) {
    if (now_ms < close_due_ms()) return;
    const std::lock_guard lock(mutex_);
    asked_open_ = false;
    asked_.notify_one();
}

Speaker::~Speaker() {
    if (!keeper_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    asked_.notify_one();
    keeper_.join();
}

// Opens the device when asked and closes it when no longer wanted, until the
// speaker goes. Without a working audio driver the game stays silent, and
// does not ask again.
void Speaker::keep_device() {
    std::uint32_t device = 0;
    bool audio_started = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [&] { return stopping_ || asked_open_ != (device != 0); });
        if (stopping_) break;
        if (device == 0) {
            // A device that was closing may have played into the tones laid
            // out for this one before its pause; this one plays them whole.
            for (Segment& segment : segments_) segment.played = 0;
            phase_ = 0;
        }
        lock.unlock();
        bool failed = false;
        if (device == 0) {
            // A back end that finds no device says so: the game is to go
            // silent without a word.
            if (!audio_started) {
                audio_started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
                if (audio_started) quiet_alsa();
            }
            if (audio_started) device = open_audio();
            failed = device == 0;
        } else {
            // Paused first, the closing device no longer calls back into the
            // segments, which a tone may already be filling for the next one.
            SDL_PauseAudioDevice(device, 1);
            SDL_CloseAudioDevice(device);
            device = 0;
        }
        lock.lock();
        if (failed) {
            unavailable_ = true;
            break;
        }
    }
    lock.unlock();
    if (device != 0) SDL_CloseAudioDevice(device);
    if (audio_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // SDL frees what it keeps for a thread (its error message) only for
    // threads of its own making.
    SDL_TLSCleanup();
}

std::uint32_t Speaker::open_audio() {
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = [](void* speaker, Uint8* stream, int length) {
        static_cast<Speaker*>(speaker)->fill(reinterpret_cast<std::int16_t*>(stream),
                                             length / static_cast<int>(sizeof(std::int16_t)));
    };
    want.userdata = this;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device != 0) SDL_PauseAudioDevice(device, 0);
    return device;
}

void Speaker::fill(std::int16_t* out, int samples) {
    const std::lock_guard lock(mutex_);
    for (int i = 0; i < samples; ++i) {
        while (segments_.size() > 1 && segments_.front().played >= segments_.front().samples) segments_.pop_front();
        Segment& now = segments_.front();
        ++now.played;
        if (now.hz == 0) {
            out[i] = 0;
            continue;
        }
        phase_ += static_cast<double>(now.hz) / kRate;
        if (phase_ >= 1) phase_ -= 1;
        out[i] = phase_ < 0.5 ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
    }
}

}  // namespace devices
