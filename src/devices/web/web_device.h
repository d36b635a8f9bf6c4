// The device of the web page, from the page's worker: the canvas, the
// keys, the speaker as a square-wave oscillator, and the clock of
// performance.now().
#pragma once

#include <memory>
#include <string>

#include "devices/device.h"

namespace devices {

// Opens the page's screen (the run's initgraph does); it cannot fail. Its
// store_file keeps a saved game of the working directory in the browser.
std::shared_ptr<Device> open_web_device(std::string& why);

}  // namespace devices
