// One run of the program on a device: power on, run, collect the exit status.
#include "pc/run.h"

#include <cstdio>
#include <utility>

#include "bgi/driver.h"
#include "bgi/frame.h"
#include "pc/machine.h"

namespace pc {

namespace {
devices::DeviceOpener run_opener;
std::shared_ptr<devices::Device> run_device;
}  // namespace

bool open_display(std::string& why) {
    if (!run_device && run_opener) run_device = run_opener(why);
    if (!run_device && why.empty()) why = "no display device";
    return run_device != nullptr;
}

devices::Device* current_device() { return run_device.get(); }

int run(const devices::DeviceOpener& opener, void (*program)()) {
    run_opener = opener;
    run_device.reset();
    bgi::reset_graphics();
    bgi::install_graphics_driver({open_display, console_graphics_mode, console_text_mode});
    reset_keyboard();
    reset_console();
    bgi::screen().fill(0);
    bgi::mark_screen_changed();

    int status = 0;
    try {
        program();
    } catch (const devices::RunEnded& ended) {
        status = ended.status;
    }
    std::fflush(stdout);
    if (run_device) run_device->tone(0);
    run_device.reset();
    run_opener = nullptr;
    return status;
}

}  // namespace pc
