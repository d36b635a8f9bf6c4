// The speaker's square wave, fed to SDL audio sample by sample.
#include "devices/sdl/speaker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <limits>

namespace platform {

namespace {

constexpr double kCloseAfterMs = 250;
constexpr int kRate = 44100;
constexpr int kBufferSamples = 512;
// As many samples as the driver asks for ahead of their time, and no more,
// since it is the delay of every tone that follows a silence.
constexpr int kLeadSamples = 2 * kBufferSamples;
constexpr Sint16 kAmplitude = 6000;

// Audio back ends that find no device say so on standard error, ALSA at
// length; the game is to go silent without a word.
class StderrMuted {
public:
    StderrMuted() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    StderrMuted(const StderrMuted&) = delete;
    StderrMuted& operator=(const StderrMuted&) = delete;
    ~StderrMuted() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

}  // namespace

void Speaker::set(int hz, double (*clock_ms)()) {
    if (hz > 0 && !open()) return;
    if (device_ == 0) return;
    const double now_ms = clock_ms();
    SDL_LockAudioDevice(device_);
    Segment& last = segments_.back();
    if (last.samples < 0) last.samples = std::llround((now_ms - changed_ms_) * kRate / 1000);
    segments_.push_back({hz, -1, 0});
    SDL_UnlockAudioDevice(device_);
    sounding_ = hz > 0;
    changed_ms_ = now_ms;
}

double Speaker::close_due_ms() const {
    return device_ != 0 && !sounding_ ? changed_ms_ + kCloseAfterMs : std::numeric_limits<double>::infinity();
}

Speaker::~Speaker() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    wait_until_closed();
    if (audio_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Without a working audio driver the game stays silent, and does not ask again.
bool Speaker::open() {
    if (device_ != 0) return true;
    if (unavailable_) return false;
    wait_until_closed();
    const StderrMuted quiet;
    if (!audio_started_ && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        unavailable_ = true;
        return false;
    }
    audio_started_ = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferSamples;
    want.callback = &Speaker::fill;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        unavailable_ = true;
        return false;
    }
    segments_.assign(1, {0, kLeadSamples, 0});
    phase_ = 0;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// Paused first, the closing device no longer calls back into the segments
// that the next device will use.
void Speaker::close_in_background() {
    if (device_ == 0) return;
    wait_until_closed();
    SDL_PauseAudioDevice(device_, 1);
    closing_ = std::thread(SDL_CloseAudioDevice, device_);
    device_ = 0;
}

void Speaker::wait_until_closed() {
    if (closing_.joinable()) closing_.join();
}

// Runs on SDL's audio thread, which holds the device lock meanwhile.
void SDLCALL Speaker::fill(void* userdata, Uint8* stream, int length) {
    Speaker& s = *static_cast<Speaker*>(userdata);
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int samples = length / static_cast<int>(sizeof(Sint16));
    for (int i = 0; i < samples; ++i) {
        while (s.segments_.size() > 1 && s.segments_.front().played >= s.segments_.front().samples) {
            s.segments_.pop_front();
        }
        Segment& now = s.segments_.front();
        ++now.played;
        if (now.hz == 0) {
            out[i] = 0;
            continue;
        }
        s.phase_ += static_cast<double>(now.hz) / kRate;
        if (s.phase_ >= 1) s.phase_ -= 1;
        out[i] = s.phase_ < 0.5 ? kAmplitude : static_cast<Sint16>(-kAmplitude);
    }
}

}  // namespace platform
