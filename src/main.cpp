// Pelligran, the game in its SDL2 window. It takes no arguments.
#include "game/game.h"
#include "platform/run.h"
#include "platform/sdl_device.h"

int main() {
    platform::catch_stop_signals();
    return platform::run(platform::open_sdl_device, game_main);
}
