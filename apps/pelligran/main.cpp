// Pelligran, the game in its window (SDL2's, or Win32's on Windows), and the
// command line around it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "cli/options.h"
#include "command_line.h"
#include "devices/recording.h"
#ifdef _WIN32
#include "devices/win32/win32_device.h"
#else
#include "devices/sdl/sdl_device.h"
#endif
#include "formats/files.h"
#include "formats/key_script.h"
#include "game/game.h"
#include "hint.h"
#include "pc/run.h"
#include "program_main.h"
#include "screenshot.h"

#ifndef PELLIGRAN_VERSION
#error "the build names the version"
#endif

namespace {

constexpr std::string_view kProgram = cli::name(cli::Program::pelligran);

// A file's name as a message shows it.
std::string shown(const std::string& path) { return path == "-" ? "standard output" : formats::printable(path); }

// The file --record writes, opened before the window: a FIFO or a socket is
// refused, and an old file is kept until the first key (RecordingDevice).
int open_recording(const std::string& path, std::string& why) {
    if (path == "-") return cli::take_standard_output();
    if (const auto refused = formats::refused_output(path.c_str()); !refused.empty()) {
        why = shown(path) + ": is " + std::string(refused) + ", not a file";
        return -1;
    }
    const int fd = formats::open_output(path.c_str());
    if (fd < 0) why = shown(path) + ": " + std::strerror(errno);
    return fd;
}

// Windows' Pictures folder, or the XDG one on Linux.
std::filesystem::path pictures_folder() {
#ifdef _WIN32
    return program::path_of_utf8(devices::pictures_folder());
#else
    return program::pictures_folder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"));
#endif
}

void save_screenshot(const bgi::Frame& frame) {
    const auto folder = pictures_folder();
    std::string why;
    const auto path = program::save_screenshot(frame, folder, std::time(nullptr), why);
    if (path.empty()) {
        std::fprintf(stderr, "pelligran: cannot save the screen in %s: %s\n", formats::printable(program::utf8_name(folder)).c_str(),
                     why.c_str());
    } else {
        std::fprintf(stderr, "pelligran: saved the screen as %s\n", formats::printable(program::utf8_name(path)).c_str());
    }
}

}  // namespace

int program_main(const std::vector<std::string>& arguments) {
    cli::write_closed_pipes_as_failures();
    const program::Options options = program::parse_options(arguments);
    switch (options.action) {
    case program::Action::show_help:
        return cli::answer(kProgram, cli::help(cli::Program::pelligran, program::kUsage));
    case program::Action::show_version:
        return cli::answer(kProgram, "pelligran " PELLIGRAN_VERSION "\n");
    case program::Action::usage_error:
        return cli::usage_error(kProgram, options.error);
    case program::Action::play:
        break;
    }

    std::vector<formats::ScriptedKey> playback;
    std::string why;
    if (!options.playback_path.empty()) {
        auto script = formats::read_key_script(options.playback_path, why);
        if (!script) return cli::refusal(kProgram, why);
        // The keys before it play, and then the keyboard, as after any script.
        if (!script->left_out.empty()) cli::say(kProgram, script->left_out);
        playback = std::move(script->keys);
    }
    int record = -1;
    if (!options.record_path.empty()) {
        record = open_recording(options.record_path, why);
        if (record < 0) return cli::refusal(kProgram, why.empty() ? std::string(std::strerror(errno)) : why);
    }
    // Told at once; the game plays on, the keys before the failure kept, and
    // its end is then a failure.
    bool record_failed = false;
    const auto recording_failed = [&](int error) {
        record_failed = true;
        std::fprintf(stderr, "pelligran: cannot record to %s: %s\n", shown(options.record_path).c_str(),
                     std::strerror(error));
    };

    devices::catch_stop_signals();
    const devices::WindowOptions window{options.full_screen, options.scale, save_screenshot,
                                        std::make_shared<program::HintWorker>(program::hint)};
    const auto open = [&](std::string& reason) -> std::shared_ptr<devices::Device> {
#ifdef _WIN32
        std::shared_ptr<devices::Device> device = devices::open_win32_device(window, reason);
#else
        std::shared_ptr<devices::Device> device = devices::open_sdl_device(window, reason);
#endif
        if (device && !options.playback_path.empty()) {
            device = std::make_shared<devices::PlaybackDevice>(device, playback);
        }
        if (device && record >= 0) {
            device = std::make_shared<devices::RecordingDevice>(device, record, options.record_path != "-",
                                                                 recording_failed);
        }
        return device;
    };
    int status = pc::run(open, game_main);
    pc::end_standard_output_line();
#ifndef _WIN32
    // On Windows the status says it, 128 and the signal's number as a shell would.
    devices::end_by_caught_stop_signal();
#endif
    if (record >= 0) close(record);
    return record_failed && status == cli::kSuccess ? cli::kFailure : status;
}
