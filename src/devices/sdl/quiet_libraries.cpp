// Standard error muted around SDL's start, and ALSA's error handler.
#include "devices/sdl/quiet_libraries.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace devices {

StderrMuted::StderrMuted() : saved_(dup(STDERR_FILENO)) {
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) close(nowhere);
}

StderrMuted::~StderrMuted() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
}

namespace {

// ALSA's snd_lib_error_handler_t and snd_lib_error_set_handler: SDL loads
// the library itself, so the game is built without ALSA's headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void say_nothing(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_alsa() {
    // Under another driver ALSA is not there to quiet, and even a dlopen
    // that loads nothing reads the loader's cache, some 200 kB.
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "alsa") != 0) return;
    // The library SDL has loaded: the handler holds while SDL keeps it,
    // which it does until the audio stops.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!alsa) return;
    if (auto set_handler = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
        set_handler(&say_nothing);
    }
    dlclose(alsa);
}

}  // namespace devices
