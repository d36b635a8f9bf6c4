// Pelligran, the game in its SDL2 window. It takes no arguments.
#include "devices/sdl/sdl_device.h"
#include "game/game.h"
#include "pc/run.h"

int main() {
    platform::catch_stop_signals();
    return platform::run(platform::open_sdl_device, game_main);
}
