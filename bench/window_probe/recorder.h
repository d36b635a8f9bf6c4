// The beeps as a sound server plays them: parec records a source of the
// server, and the recording finds the tones among its silence.
//
// The recording is tied to the probe's clock through the arrival times of
// its reads: a sample cannot arrive before the server has rendered it, so
// for every read the time of its last sample minus the samples before it
// gives a bound on when the recording started, and the lowest bound over
// the whole continuous recording is the one a read met most nearly.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace window_probe {

// Raw 16-bit little-endian mono samples at 44.1 kHz, each read timed on arrival.
class Recording {
public:
    static constexpr int kRate = 44100;

    // `size` bytes read at `at_ms`.
    void add(double at_ms, const char* bytes, std::size_t size);

    std::size_t samples() const { return bytes_.size() / 2; }
    std::int16_t sample(std::size_t i) const;
    void save(const std::string& path) const;

    // The time of sample 0 on the probe's clock.
    double start_ms() const;

    // A tone among silence: its first sample, its length to its last, the
    // silences of under 10 ms inside it (a sound server that ran dry for a
    // moment), and its frequency from the whole periods of its longest run.
    struct Tone {
        std::size_t first = 0;
        std::size_t length = 0;
        int gaps = 0;
        std::size_t longest_gap = 0;
        double hz = 0;
    };
    std::vector<Tone> tones() const;

private:
    std::vector<unsigned char> bytes_;
    std::vector<std::pair<double, std::size_t>> arrivals_;  // when, samples read by then
};

// parec recording a source of the sound server into a Recording.
class Recorder {
public:
    bool start(const std::string& source);
    int fd() const { return fd_; }
    void read_available();
    void stop();
    const Recording& recording() const { return recording_; }

private:
    pid_t pid_ = 0;
    int fd_ = -1;
    Recording recording_;
};

}  // namespace window_probe
