// The speaker's square wave, fed to the audio output sample by sample.
#include "devices/speaker.h"

#include <cmath>
#include <limits>

namespace devices {

namespace {

constexpr double kCloseAfterMs = 250;
constexpr int kRate = kSpeakerRate;
// The driver asks for samples a buffer and some 5 ms ahead of their time,
// before a tone's end is known; the silence that leads on each opened device
// covers that, and it is all the delay a tone has beyond the opening.
constexpr int kLeadSamples = 2 * kSpeakerBufferSamples;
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
    bool open = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [&] { return stopping_ || asked_open_ != open; });
        if (stopping_) break;
        if (!open) {
            // A device that was closing may have played into the tones laid
            // out for this one before its pause; this one plays them whole.
            for (Segment& segment : segments_) segment.played = 0;
            phase_ = 0;
        }
        lock.unlock();
        bool failed = false;
        if (!open) {
            open = output_->open([this](std::int16_t* out, int samples) { fill(out, samples); });
            failed = !open;
        } else {
            // Stopped first, the closing device no longer calls back into the
            // segments, which a tone may already be filling for the next one.
            output_->close();
            open = false;
        }
        lock.lock();
        if (failed) {
            unavailable_ = true;
            break;
        }
    }
    lock.unlock();
    if (open) output_->close();
    output_->finish();
}

void Speaker::fill(std::int16_t* out, int samples) {
    const std::lock_guard lock(mutex_);
    for (int i = 0; i < samples; ++i) {
        while (segments_.size() > 1 && segments_.front().played >= segments_.front().samples) {
            segments_.pop_front();
        }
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
