// The system calls of a process and all its threads as strace reports them
// (-f -T -ttt): every call counted where it starts, a wait's time in the
// kernel where it ends. On attaching, strace shows the call each thread is
// blocked in as a new one, so the count starts a second after the first
// line and runs for the spell asked for.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace window_probe {

// The count of a trace, read line by line.
class SyscallCount {
public:
    static constexpr double kSettleMs = 1000;
    // A wait that kept its thread this long in the kernel slept, and its end is a wake.
    static constexpr double kSleptMs = 1;

    explicit SyscallCount(double spell_ms) : spell_ms_(spell_ms) {}

    // One line of strace's output, "TID SECONDS CALL(...) = RESULT <KERNEL>"
    // or one of its continued, signal and exit lines.
    void take(const std::string& line);

    // Whether any line was read.
    bool followed() const { return first_s_ >= 0; }
    double seconds() const { return spell_ms_ / 1000; }
    int calls() const { return calls_; }
    int waits() const { return waits_; }
    int sleeps() const { return sleeps_; }
    const std::map<std::string, int>& by_name() const { return by_name_; }

private:
    void ended(pid_t thread, double end_s, double kernel);
    bool in_spell(double at_s) const { return at_s >= from_s_ && at_s < to_s_; }

    double spell_ms_;
    double first_s_ = -1, from_s_ = 0, to_s_ = 0;
    int calls_ = 0, waits_ = 0, sleeps_ = 0;
    std::map<std::string, int> by_name_;
    std::map<pid_t, bool> waiting_;  // the call each thread is in: a wait or not
};

// strace following a process into a file, counted when it stops.
class SyscallTrace {
public:
    bool start(pid_t pid);

    // Stops strace and counts the calls of the `spell_ms` after it settled;
    // false when it never followed the process.
    bool stop(double spell_ms);

    const SyscallCount& count() const { return count_; }

private:
    pid_t pid_ = 0;
    std::string path_;
    SyscallCount count_{0};
};

}  // namespace window_probe
