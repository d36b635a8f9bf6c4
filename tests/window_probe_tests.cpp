// The readers behind the window probe's figures (docs/FIGURES.md): its
// command line, the /proc files of the CPU and memory figures, strace's
// lines of the system call figures, and the beeps found in a recording.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "window_probe/cpu_sampler.h"
#include "window_probe/options.h"
#include "window_probe/recorder.h"
#include "window_probe/syscall_trace.h"

namespace {

using window_probe::Recording;
using window_probe::SyscallCount;

TEST(WindowProbeOptions, ReadsEveryOptionAndKeepsTheDefaultsOfTheRest) {
    std::string error;
    const auto defaults = window_probe::parse_options({"build/pelligran"}, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->game, "build/pelligran");
    EXPECT_EQ(defaults->idle_ms, 10000);
    EXPECT_EQ(defaults->trace_ms, 0);
    EXPECT_EQ(defaults->settle_ms, 1000);
    EXPECT_EQ(defaults->title_hold_ms, 500);
    EXPECT_EQ(defaults->timeout_s, 90U);
    EXPECT_EQ(defaults->refusals, 0);
    EXPECT_EQ(defaults->game_output, "/dev/null");
    EXPECT_EQ(defaults->recording, "/dev/null");
    EXPECT_EQ(defaults->hint_board, "");

    // As bench/figures.sh runs it, and the rest.
    const auto given = window_probe::parse_options(
        {"--idle-seconds", "10", "--trace-seconds=3", "--refusals", "20", "--record-source", "probe.monitor",
         "--server-pid", "4242", "--game-output", "credits.txt", "--settle-ms", "250", "--title-hold-ms", "0",
         "--timeout-seconds", "150", "--recording", "beeps.raw", "--hint-board", "/tmp/x/grid", "pelligran"},
        error);
    ASSERT_TRUE(given) << error;
    EXPECT_EQ(given->game, "pelligran");
    EXPECT_EQ(given->idle_ms, 10000);
    EXPECT_EQ(given->trace_ms, 3000);
    EXPECT_EQ(given->refusals, 20);
    EXPECT_EQ(given->record_source, "probe.monitor");
    EXPECT_EQ(given->server_pid, 4242);
    EXPECT_EQ(given->game_output, "credits.txt");
    EXPECT_EQ(given->settle_ms, 250);
    EXPECT_EQ(given->title_hold_ms, 0);
    EXPECT_EQ(given->timeout_s, 150U);
    EXPECT_EQ(given->recording, "beeps.raw");
    EXPECT_EQ(given->hint_board, "/tmp/x/grid");
}

TEST(WindowProbeOptions, RefusesWhatCannotBeMeasured) {
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    // clang-format off
    const Case kCases[] = {
        {{},                                    "one GAME to start"},
        {{"a", "b"},                            "one GAME to start"},
        {{"--idle-seconds", "ten", "g"},        "--idle-seconds takes a whole number, not 'ten'"},
        {{"--refusals=-1", "g"},                "--refusals takes a whole number, not '-1'"},
        {{"--settle-ms", "86400001", "g"},      "--settle-ms takes a whole number, not '86400001'"},
        {{"--idle-seconds", "0", "g"},          "the idle spell and the time limit must be longer than 0"},
        {{"--timeout-seconds", "0", "g"},       "the idle spell and the time limit must be longer than 0"},
        {{"--refusals", "3", "g"},              "--refusals needs --record-source"},
        {{"--hint-board", "/tmp/g1", "g"},      "--hint-board names a file of small letters the probe can type, not '/tmp/g1'"},
        {{"--hint-board", "/tmp/", "g"},        "--hint-board names a file of small letters the probe can type, not '/tmp/'"},
    };
    // clang-format on
    for (const Case& c : kCases) {
        std::string error;
        EXPECT_FALSE(window_probe::parse_options(c.arguments, error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_FALSE(window_probe::parse_options({"--frames", "g"}, error));
    EXPECT_NE(error, "") << "an unknown option";
}

// Of a thread's /proc/PID/task/TID/status, with its tabs.
const std::string kStatus =
    "Name:\tpelligran\nState:\tS (sleeping)\nTgid:\t4242\nVmPeak:\t  401868 kB\nVmSize:\t  401860 kB\n"
    "VmHWM:\t   14336 kB\nVmRSS:\t   13100 kB\nThreads:\t4\nvoluntary_ctxt_switches:\t1234\n"
    "nonvoluntary_ctxt_switches:\t56\n";

TEST(WindowProbeProc, AStatusFieldIsReadByItsWholeName) {
    EXPECT_EQ(window_probe::status_field(kStatus, "VmHWM"), 14336);
    EXPECT_EQ(window_probe::status_field(kStatus, "VmRSS"), 13100);
    EXPECT_EQ(window_probe::status_field(kStatus, "voluntary_ctxt_switches"), 1234);
    EXPECT_EQ(window_probe::status_field(kStatus, "nonvoluntary_ctxt_switches"), 56);
    EXPECT_EQ(window_probe::status_field(kStatus, "VmSwap"), -1);
    EXPECT_EQ(window_probe::status_field("", "VmHWM"), -1);
}

TEST(WindowProbeProc, TheProcessorTicksAreUtimeAndStimeCountedAfterTheCommand) {
    // Fields 14 and 15 are 37 and 12; the command may hold spaces and parentheses.
    const std::string kFields = " S 1 4242 4242 0 -1 4194304 1234 0 7 0 37 12 3 4 20 0 4 0 987 401860 3275";
    EXPECT_EQ(window_probe::cpu_ticks("4242 (pelligran)" + kFields), 49);
    EXPECT_EQ(window_probe::cpu_ticks("4242 (a (b) c)" + kFields), 49);
    EXPECT_EQ(window_probe::cpu_ticks("4242 (pelligran) S 1"), 0) << "cut short";
    EXPECT_EQ(window_probe::cpu_ticks(""), 0);
}

TEST(WindowProbeProc, TheKernelsOwnFilesReadTheSameWay) {
    const std::string status = window_probe::read_file("/proc/self/status");
    EXPECT_GE(window_probe::status_field(status, "Threads"), 1);
    EXPECT_GT(window_probe::status_field(status, "VmHWM"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a voluntary context switch
    const window_probe::CpuSample sample = window_probe::sample_cpu(getpid());
    EXPECT_GE(sample.threads, 1);
    EXPECT_GT(sample.run_ns, 0);
    EXPECT_GT(sample.switches, 0);
    EXPECT_GE(sample.ticks, 0);
    EXPECT_GT(sample.at_ms, 0);
}

// strace -f -T -ttt of a game attached at 1000 s: the count runs from 1001 s
// for the 2 s spell.
const char* const kTrace[] = {
    "100 1000.000000 ppoll([{fd=3, events=POLLIN}], 2, NULL, NULL, 8 <unfinished ...>",
    "101 1000.100000 futex(0x7f00, FUTEX_WAIT_BITSET_PRIVATE, 0, NULL, FUTEX_BITSET_MATCH_ANY <unfinished ...>",
    "104 1000.500000 write(4, \"\\0\", 1) = 1 <0.000010>",
    "100 1001.200000 <... ppoll resumed>) = 1 ([{fd=3, revents=POLLIN}]) <1.200000>",
    "100 1001.200100 recvmsg(3, {msg_namelen=0}, 0) = 32 <0.000010>",
    "100 1001.200200 recvmsg(3, {msg_namelen=0}, 0) = -1 EAGAIN (Resource temporarily unavailable) <0.000005>",
    "100 1001.200300 ppoll([{fd=3, events=POLLIN}], 1, {tv_sec=0, tv_nsec=499000000}, NULL, 8) = 0 <0.499500>",
    "100 1001.700000 poll([{fd=3, events=POLLIN}], 1, 0) = 0 (Timeout) <0.000004>",
    "101 1002.000000 <... futex resumed>) = 0 <1.900000>",
    "101 1002.000100 futex(0x7f00, FUTEX_WAKE_PRIVATE, 1) = 0 <0.000008>",
    "102 1002.100000 --- SIGCHLD {si_signo=SIGCHLD, si_code=CLD_EXITED} ---",
    "102 1002.200000 restart_syscall(<... resuming interrupted read ...>) = 0 <0.300000>",
    "103 1002.500000 +++ exited with 0 +++",
    "100 1002.900000 ppoll([{fd=3, events=POLLIN}], 2, NULL, NULL, 8 <unfinished ...>",
    "100 1003.100000 <... ppoll resumed>) = 1 ([{fd=3, revents=POLLIN}]) <0.200000>",
    "100 1003.100100 recvmsg(3, {msg_namelen=0}, 0) = 32 <0.000010>",
};

TEST(WindowProbeTrace, CountsTheCallsTheWaitsAndTheWaitsThatSleptInTheSpell) {
    SyscallCount count(2000);
    EXPECT_FALSE(count.followed());
    for (const char* line : kTrace) count.take(line);
    ASSERT_TRUE(count.followed());
    EXPECT_EQ(count.seconds(), 2);
    // Begun in the spell: two recvmsg, two ppoll, a poll and a futex wake;
    // not the calls of the first second, the signal, the exit or the restart.
    EXPECT_EQ(count.calls(), 6);
    EXPECT_EQ(count.by_name(), (std::map<std::string, int>{{"futex", 1}, {"poll", 1}, {"ppoll", 2}, {"recvmsg", 2}}));
    EXPECT_EQ(count.waits(), 3) << "the ppolls and the poll; a futex wake is no wait";
    // Ended in the spell after a millisecond or more: the ppoll and the
    // futex wait begun before it, the timed ppoll and the restarted read;
    // not the poll that did not sleep, nor the ppoll that ended after it.
    EXPECT_EQ(count.sleeps(), 4);
}

// Samples as the speaker writes them: a square wave of `hz` from phase 0.
void add_tone(std::vector<std::int16_t>& samples, int hz, int count) {
    double phase = 0;
    for (int i = 0; i < count; ++i) {
        phase += static_cast<double>(hz) / Recording::kRate;
        if (phase >= 1) phase -= 1;
        samples.push_back(phase < 0.5 ? 6000 : -6000);
    }
}

void add_silence(std::vector<std::int16_t>& samples, int count) { samples.insert(samples.end(), count, 0); }

// The samples as parec's bytes, read in pieces of `piece` samples that each
// arrive `late_ms` after their last sample was due from `start_ms`.
Recording recording_of(const std::vector<std::int16_t>& samples, double start_ms, std::size_t piece,
                       const std::vector<double>& late_ms) {
    std::vector<char> bytes;
    for (const std::int16_t s : samples) {
        bytes.push_back(static_cast<char>(static_cast<std::uint16_t>(s) & 0xFF));
        bytes.push_back(static_cast<char>(static_cast<std::uint16_t>(s) >> 8));
    }
    Recording recording;
    for (std::size_t from = 0, n = 0; from < samples.size(); from += piece, ++n) {
        const std::size_t to = std::min(samples.size(), from + piece);
        const double due_ms = start_ms + static_cast<double>(to) * 1000 / Recording::kRate;
        recording.add(due_ms + late_ms[n % late_ms.size()], bytes.data() + 2 * from, 2 * (to - from));
    }
    return recording;
}

TEST(WindowProbeRecording, FindsEachBeepWithItsLengthAndPitch) {
    std::vector<std::int16_t> samples;
    add_silence(samples, 2205);         // 50 ms
    add_tone(samples, 800, 4410);       // a beep of 100 ms
    add_silence(samples, 8820);         // 200 ms
    add_tone(samples, 800, 2205);       // a beep the server broke for 5 ms
    add_silence(samples, 220);
    add_tone(samples, 800, 2205);
    add_silence(samples, 882);          // 20 ms: a new tone follows
    add_tone(samples, 400, 882);
    add_silence(samples, 100);
    const Recording recording = recording_of(samples, 0, 512, {0});
    ASSERT_EQ(recording.samples(), samples.size());
    EXPECT_EQ(recording.sample(2205), 6000);

    const auto tones = recording.tones();
    ASSERT_EQ(tones.size(), 3U);
    EXPECT_EQ(tones[0].first, 2205U);
    EXPECT_EQ(tones[0].length, 4410U);
    EXPECT_EQ(tones[0].gaps, 0);
    EXPECT_NEAR(tones[0].hz, 800, 1);
    EXPECT_EQ(tones[1].first, 2205U + 4410 + 8820);
    EXPECT_EQ(tones[1].length, 2205U + 220 + 2205) << "the gap is part of the beep";
    EXPECT_EQ(tones[1].gaps, 1);
    EXPECT_EQ(tones[1].longest_gap, 220U);
    EXPECT_NEAR(tones[1].hz, 800, 1);
    EXPECT_EQ(tones[2].length, 882U);
    EXPECT_NEAR(tones[2].hz, 400, 1);
}

TEST(WindowProbeRecording, StartsWhenTheReadThatCameSoonestSays) {
    std::vector<std::int16_t> samples;
    add_silence(samples, 44100);
    // Reads come 3, 1 and 7 ms after their last sample was rendered.
    const Recording recording = recording_of(samples, 5000, 4410, {3, 1, 7});
    EXPECT_NEAR(recording.start_ms(), 5001, 1e-6);
}

}  // namespace
