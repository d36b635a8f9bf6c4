// The window's speaker and standard error: its thread opens and closes SDL's
// audio device while the game's thread writes its own lines there, and an
// audio back end that finds no device is kept quiet.
#include "devices/sdl/sdl_audio.h"
#include "devices/speaker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// An environment variable set for a test, as it was afterwards. Set before
// the speaker's thread exists.
class Environment {
public:
    Environment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

int threads_of_this_process() {
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// Writes numbered lines to standard error for `spell`; counts them in `written`.
void write_lines_for(std::chrono::milliseconds spell, int& written) {
    const auto until = std::chrono::steady_clock::now() + spell;
    while (std::chrono::steady_clock::now() < until) std::fprintf(stderr, "line %d\n", written++);
}

// Print Screen's line, written by the game's thread while the speaker's opens
// the device, must get there: a speaker that muted standard error for its
// opening would swallow the lines of that moment.
TEST(Speaker, LeavesStandardErrorToTheGameWhileItOpensAndClosesTheDevice) {
    const Environment driver("SDL_AUDIODRIVER", "dummy");
    testing::internal::CaptureStderr();
    int written = 0;
    {
        devices::Speaker speaker{devices::sdl_audio()};
        for (int beep = 0; beep < 10; ++beep) {
            const double at_ms = beep * 1000.0;
            speaker.set(800, at_ms);
            write_lines_for(20ms, written);
            speaker.set(0, at_ms + 100);
            speaker.close_if_due(at_ms + 400);
            write_lines_for(20ms, written);
        }
    }
    std::fprintf(stderr, "line %d\n", written++);  // and still there once the speaker has gone
    const std::string caught = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(caught.begin(), caught.end(), '\n'), written);
}

// An ALSA whose default device leads nowhere, which ALSA itself would report
// as "Unknown PCM nowhere".
TEST(Speaker, GoesSilentWithoutAWordWhenALSAFindsNoDevice) {
    const std::filesystem::path config = std::filesystem::temp_directory_path() /
                                         ("pelligran-alsa-" + std::to_string(getpid()) + ".conf");
    std::ofstream(config) << "pcm.!default { type plug slave.pcm \"nowhere\" }\n";
    const Environment driver("SDL_AUDIODRIVER", "alsa");
    const Environment alsa_config("ALSA_CONFIG_PATH", config.string());
    testing::internal::CaptureStderr();
    bool gave_up = false;
    {
        devices::Speaker speaker{devices::sdl_audio()};
        const int threads = threads_of_this_process();
        speaker.set(800, 0);
        // Its thread ends once the device has failed to open.
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!gave_up && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(10ms);
            gave_up = threads_of_this_process() == threads;
        }
        speaker.set(0, 100);
    }
    const std::string caught = testing::internal::GetCapturedStderr();
    std::filesystem::remove(config);
    EXPECT_TRUE(gave_up) << "the speaker's thread was still there after 10 s";
    EXPECT_EQ(caught, "");
}

}  // namespace
