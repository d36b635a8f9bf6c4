// What /proc tells about a process's use of the processor, and the readers
// of its files.
#pragma once

#include <sys/types.h>

#include <string>

namespace window_probe {

struct CpuSample {
    double at_ms = 0;
    long long ticks = 0;     // utime + stime of the whole process, in clock ticks
    long long run_ns = 0;    // time on a CPU, summed over the threads there now
    long long switches = 0;  // context switches, voluntary and not, of those threads
    int threads = 0;
};

// The process now, from /proc/PID: its stat, and each thread's schedstat and status.
CpuSample sample_cpu(pid_t pid);

// A whole file's text; empty when it cannot be read.
std::string read_file(const std::string& path);

// The number after "NAME:" in the text of a /proc status file; -1 without it.
long long status_field(const std::string& status, const std::string& name);

// utime + stime, fields 14 and 15 of the text of a /proc stat file, counted
// after the command's closing parenthesis, since a command may hold spaces
// and parentheses of its own.
long long cpu_ticks(const std::string& stat);

}  // namespace window_probe
