// The speaker's sound card in the SDL window: SDL audio.
#pragma once

#include <memory>

#include "devices/speaker.h"

namespace devices {

std::unique_ptr<AudioOutput> sdl_audio();

}  // namespace devices
