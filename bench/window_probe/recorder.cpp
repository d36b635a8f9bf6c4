// The recorder: parec's raw samples, timed as they arrive, and the tones in them.
#include "window_probe/recorder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "window_probe/clock.h"

namespace window_probe {

void Recording::add(double at_ms, const char* bytes, std::size_t size) {
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    arrivals_.emplace_back(at_ms, bytes_.size() / 2);
}

std::int16_t Recording::sample(std::size_t i) const {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes_[2 * i]) |
                                     static_cast<std::uint16_t>(bytes_[2 * i + 1]) << 8);
}

void Recording::save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
}

double Recording::start_ms() const {
    double earliest = 1e300;
    for (const auto& [at, count] : arrivals_) {
        earliest = std::min(earliest, at - static_cast<double>(count) * 1000 / kRate);
    }
    return earliest;
}

std::vector<Recording::Tone> Recording::tones() const {
    constexpr std::size_t kLongestGap = kRate / 100;
    std::vector<Tone> found;
    std::size_t longest_run = 0;
    std::size_t i = 0;
    while (i < samples()) {
        if (sample(i) == 0) {
            ++i;
            continue;
        }
        const std::size_t run = i;
        std::size_t flips = 0, first_flip = 0, last_flip = 0;
        for (; i < samples() && sample(i) != 0; ++i) {
            if (i > run && (sample(i) > 0) != (sample(i - 1) > 0)) {
                if (flips++ == 0) first_flip = i;
                last_flip = i;
            }
        }
        const double hz =
            flips >= 3 ? static_cast<double>(flips - 1) / 2 * kRate / static_cast<double>(last_flip - first_flip) : 0;
        const bool continues = !found.empty() && run - (found.back().first + found.back().length) < kLongestGap;
        if (continues) {
            Tone& tone = found.back();
            ++tone.gaps;
            tone.longest_gap = std::max(tone.longest_gap, run - (tone.first + tone.length));
            tone.length = i - tone.first;
        } else {
            found.push_back({run, i - run, 0, 0, 0});
            longest_run = 0;
        }
        if (i - run > longest_run) {
            longest_run = i - run;
            found.back().hz = hz;
        }
    }
    return found;
}

bool Recorder::start(const std::string& source) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        const std::string device = "--device=" + source;
        execlp("parec", "parec", "--raw", "--format=s16le", "--rate=44100", "--channels=1", "--latency-msec=2",
               device.c_str(), static_cast<char*>(nullptr));
        std::perror("window-probe: parec");
        _exit(127);
    }
    close(out[1]);
    fd_ = out[0];
    fcntl(fd_, F_SETFL, O_NONBLOCK);
    return true;
}

void Recorder::read_available() {
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got <= 0) return;
        recording_.add(now_ms(), buffer, static_cast<std::size_t>(got));
    }
}

void Recorder::stop() {
    if (pid_ <= 0) return;
    read_available();
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    close(fd_);
    fd_ = -1;
}

}  // namespace window_probe
