// The speaker's samples through SDL audio. Its audio subsystem is started
// at the first tone and stays up: opening a device through a sound server
// then takes a couple of milliseconds.
#include "devices/sdl/sdl_audio.h"

#include <SDL.h>

#include "devices/sdl/quiet_libraries.h"

namespace devices {

namespace {

class SdlAudio final : public AudioOutput {
public:
    bool open(Fill fill) override {
        fill_ = std::move(fill);
        // A back end that finds no device says so: the game is to go silent
        // without a word, and standard error is the game's thread's.
        if (!started_) {
            started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            if (started_) quiet_alsa();
        }
        if (!started_) return false;
        SDL_AudioSpec want{};
        want.freq = kSpeakerRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = kSpeakerBufferSamples;
        want.callback = &SdlAudio::callback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
        return device_ != 0;
    }

    void close() override {
        SDL_PauseAudioDevice(device_, 1);
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

    void finish() override {
        if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // SDL frees what it keeps for a thread (its error message) only for
        // threads of its own making.
        SDL_TLSCleanup();
    }

private:
    // Runs on SDL's audio thread.
    static void SDLCALL callback(void* userdata, Uint8* stream, int length) {
        static_cast<SdlAudio*>(userdata)->fill_(reinterpret_cast<std::int16_t*>(stream),
                                                length / static_cast<int>(sizeof(std::int16_t)));
    }

    Fill fill_;
    SDL_AudioDeviceID device_ = 0;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> sdl_audio() { return std::make_unique<SdlAudio>(); }

}  // namespace devices
