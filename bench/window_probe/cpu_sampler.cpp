// The CPU sampler: reads a process's /proc files into a CpuSample.
#include "window_probe/cpu_sampler.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "window_probe/clock.h"

namespace window_probe {

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

long long status_field(const std::string& status, const std::string& name) {
    const auto at = status.find(name + ":");
    if (at == std::string::npos) return -1;
    return std::atoll(status.c_str() + at + name.size() + 1);
}

long long cpu_ticks(const std::string& stat) {
    long long ticks = 0;
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return ticks;
    // After the command's closing parenthesis: field 3 (state) onwards.
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14 || n == 15) ticks += std::atoll(field.c_str());
    }
    return ticks;
}

CpuSample sample_cpu(pid_t pid) {
    CpuSample s;
    s.at_ms = now_ms();
    const std::string base = "/proc/" + std::to_string(pid);
    s.ticks = cpu_ticks(read_file(base + "/stat"));
    if (DIR* tasks = opendir((base + "/task").c_str())) {
        while (const dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] == '.') continue;
            const std::string task = base + "/task/" + entry->d_name;
            s.run_ns += std::atoll(read_file(task + "/schedstat").c_str());
            const std::string status = read_file(task + "/status");
            s.switches += std::max(0LL, status_field(status, "voluntary_ctxt_switches")) +
                          std::max(0LL, status_field(status, "nonvoluntary_ctxt_switches"));
            ++s.threads;
        }
        closedir(tasks);
    }
    return s;
}

}  // namespace window_probe
