// The speaker's sound card on Windows: waveOut.
#pragma once

#include <memory>

#include "devices/speaker.h"

namespace devices {

std::unique_ptr<AudioOutput> waveout_audio();

}  // namespace devices
