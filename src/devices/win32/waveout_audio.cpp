// The speaker's samples through waveOut: two buffers of the speaker's size
// in flight, each filled again by a thread of the output's own as soon as
// it has played, as SDL's audio thread does on Linux.
#include "devices/win32/waveout_audio.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace devices {

namespace {

constexpr int kBuffers = 2;

class WaveOutAudio final : public AudioOutput {
public:
    bool open(Fill fill) override {
        fill_ = std::move(fill);
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = kSpeakerRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = kSpeakerRate * 2;
        played_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        // No sound card, or none that plays this: the speaker stays silent.
        if (!played_ || waveOutOpen(&out_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(played_), 0,
                                    CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            if (played_) CloseHandle(played_);
            played_ = nullptr;
            return false;
        }
        stopping_ = false;
        for (int i = 0; i < kBuffers; ++i) {
            samples_[i].assign(kSpeakerBufferSamples, 0);
            headers_[i] = WAVEHDR{};
            headers_[i].lpData = reinterpret_cast<LPSTR>(samples_[i].data());
            headers_[i].dwBufferLength = kSpeakerBufferSamples * sizeof(std::int16_t);
            waveOutPrepareHeader(out_, &headers_[i], sizeof(WAVEHDR));
            headers_[i].dwFlags |= WHDR_DONE;
        }
        feeder_ = std::thread(&WaveOutAudio::feed, this);
        return true;
    }

    void close() override {
        stopping_ = true;
        SetEvent(played_);
        feeder_.join();
        waveOutReset(out_);
        for (WAVEHDR& header : headers_) waveOutUnprepareHeader(out_, &header, sizeof(WAVEHDR));
        waveOutClose(out_);
        CloseHandle(played_);
        played_ = nullptr;
    }

private:
    // Every buffer that has played is filled and queued again.
    void feed() {
        while (!stopping_) {
            for (int i = 0; i < kBuffers; ++i) {
                if ((headers_[i].dwFlags & WHDR_DONE) == 0) continue;
                fill_(samples_[i].data(), kSpeakerBufferSamples);
                headers_[i].dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
                waveOutWrite(out_, &headers_[i], sizeof(WAVEHDR));
            }
            WaitForSingleObject(played_, INFINITE);
        }
    }

    Fill fill_;
    HWAVEOUT out_ = nullptr;
    HANDLE played_ = nullptr;
    std::array<WAVEHDR, kBuffers> headers_{};
    std::array<std::vector<std::int16_t>, kBuffers> samples_;
    std::thread feeder_;
    std::atomic<bool> stopping_{false};
};

}  // namespace

std::unique_ptr<AudioOutput> waveout_audio() { return std::make_unique<WaveOutAudio>(); }

}  // namespace devices
