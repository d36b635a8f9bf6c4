// strace run on the game, and the count of its output.
#include "window_probe/syscall_trace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace window_probe {

namespace {

// A wait: a call whose purpose is to block until something happens.
bool is_wait(const std::string& name, const std::string& line) {
    static const char* const kWaits[] = {"poll",      "ppoll",           "select",         "pselect6",
                                         "epoll_wait", "epoll_pwait",     "epoll_pwait2",   "nanosleep",
                                         "clock_nanosleep", "rt_sigtimedwait", "rt_sigsuspend", "pause",
                                         "wait4",     "waitid"};
    if (name == "futex") return line.find("FUTEX_WAIT") != std::string::npos;
    return std::find(std::begin(kWaits), std::end(kWaits), name) != std::end(kWaits);
}

// The time in the kernel at the end of a line, "<0.000123>", in seconds.
double kernel_s(const std::string& line) {
    const auto open = line.rfind('<');
    if (open == std::string::npos || line.back() != '>') return -1;
    return std::atof(line.c_str() + open + 1);
}

}  // namespace

// A call of `thread` ended at `end_s` after `kernel` seconds in the kernel.
void SyscallCount::ended(pid_t thread, double end_s, double kernel) {
    const auto pending = waiting_.find(thread);
    if (pending == waiting_.end()) return;
    if (pending->second && kernel * 1000 >= kSleptMs && in_spell(end_s)) ++sleeps_;
    waiting_.erase(pending);
}

void SyscallCount::take(const std::string& line) {
    std::istringstream fields(line);
    pid_t thread = 0;
    double at_s = 0;
    if (!(fields >> thread >> at_s)) return;
    if (first_s_ < 0) {
        first_s_ = at_s;
        from_s_ = at_s + kSettleMs / 1000;
        to_s_ = from_s_ + spell_ms_ / 1000;
    }
    std::string rest;
    std::getline(fields >> std::ws, rest);
    if (rest.rfind("---", 0) == 0 || rest.rfind("+++", 0) == 0) return;
    if (rest.rfind("<... ", 0) == 0) {  // the end of a call this thread began before
        ended(thread, at_s, kernel_s(rest));
        return;
    }
    const std::string name = rest.substr(0, rest.find('('));
    const bool wait = is_wait(name, rest);
    if (in_spell(at_s) && name != "restart_syscall") {
        ++calls_;
        ++by_name_[name];
        waits_ += wait;
    }
    waiting_[thread] = wait || name == "restart_syscall";
    if (rest.find("<unfinished ...>") == std::string::npos) ended(thread, at_s + kernel_s(rest), kernel_s(rest));
}

bool SyscallTrace::start(pid_t pid) {
    char path[] = "/tmp/window-probe-strace-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    close(fd);
    path_ = path;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDERR_FILENO);
        const std::string traced = std::to_string(pid);
        execlp("strace", "strace", "-f", "-T", "-ttt", "-qq", "-o", path_.c_str(), "-p", traced.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    return true;
}

bool SyscallTrace::stop(double spell_ms) {
    if (pid_ <= 0) return false;
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    count_ = SyscallCount(spell_ms);
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) count_.take(line);
    std::remove(path_.c_str());
    return count_.followed();
}

}  // namespace window_probe
