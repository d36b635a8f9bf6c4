// pelligran-replay: runs the game on the headless device from a key script,
// for tests, bug reports and screenshots.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bgi/palette.h"
#include "cli/options.h"
#include "devices/headless/headless_device.h"
#include "formats/files.h"
#include "formats/key_script.h"
#include "formats/png.h"
#include "game/game.h"
#include "pc/run.h"
#include "program_main.h"

namespace {

constexpr std::string_view kProgram = cli::name(cli::Program::replay);
static_assert(devices::kScriptRanOut == cli::kScriptRanOut, "the run's end is the program's");

const char* const kUsage =
    "Usage: pelligran-replay [OPTION]... SCRIPT\n"
    "Plays the game headless from a key script (- reads standard input), on a\n"
    "virtual clock, and keeps pictures of its screen.\n"
    "\n"
    "      --snapshots DIR  write DIR/0001.png ... as each untimed key is pressed,\n"
    "                       and one more when the script runs out\n"
    "      --at MS=FILE     write FILE with the screen at virtual time MS\n"
    "      --final FILE     write FILE with the screen when the run ends\n"
    "      --tones FILE     write the tone log: start_ms hz length_ms, one a line\n"
    "  -h, --help           show this help and exit\n"
    "  -V, --version        show the version and exit\n"
    "\n"
    "A FILE of - is standard output, for one of them; the game's own text then\n"
    "goes to standard error. A script holds at most 8 MiB.\n";

// clang-format off
constexpr cli::OptionSpec kOptions[] = {
    {"snapshots", 0,   true},
    {"at",        0,   true},
    {"final",     0,   true},
    {"tones",     0,   true},
    {"help",      'h', false},
    {"version",   'V', false},
};
// clang-format on

// Where the run's pictures and tone log go: files by name, and the one
// given as "-" to standard output.
class Outputs {
public:
    // Before the run: says what is wrong with the outputs named (a FIFO or a
    // socket, standard output named twice), empty when nothing is, and takes
    // standard output for the one given as "-".
    std::string prepare(const std::vector<std::string>& paths) {
        int to_standard_output = 0;
        for (const std::string& path : paths) {
            if (path == "-") {
                ++to_standard_output;
            } else if (const auto refused = formats::refused_output(path.c_str()); !refused.empty()) {
                return formats::printable(path) + ": is " + std::string(refused) + ", not a file";
            }
        }
        if (to_standard_output > 1) return "only one picture or tone log can go to standard output";
        if (to_standard_output == 1) {
            const int fd = cli::take_standard_output();
            standard_output_ = fd < 0 ? nullptr : fdopen(fd, "wb");
            if (!standard_output_) return std::string("standard output: ") + std::strerror(errno);
        }
        return {};
    }

    bool picture(const bgi::Frame& frame, const std::string& path) {
        const formats::PictureFormat format{bgi::kScreenWidth, bgi::kScreenHeight, bgi::kPalette.data()};
        return told(path, path == "-" ? formats::write_png(standard_output_, frame.data(), format)
                                      : formats::write_png(path.c_str(), frame.data(), format));
    }

    bool text(const std::string& path, const std::string& text) {
        if (path == "-") {
            return told(path, std::fwrite(text.data(), 1, text.size(), standard_output_) == text.size() &&
                                  std::fflush(standard_output_) == 0);
        }
        std::FILE* file = std::fopen(path.c_str(), "w");
        if (!file) return told(path, false);
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        const int error = errno;
        const bool closed = std::fclose(file) == 0;
        if (!written) errno = error;
        return told(path, written && closed);
    }

private:
    static bool told(const std::string& path, bool written) {
        if (!written) {
            std::fprintf(stderr, "pelligran-replay: cannot write %s: %s\n",
                         path == "-" ? "standard output" : formats::printable(path).c_str(), std::strerror(errno));
        }
        return written;
    }

    std::FILE* standard_output_ = nullptr;
};

bool is_writable_folder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

int program_main(const std::vector<std::string>& arguments) {
    cli::write_closed_pipes_as_failures();
    std::string error;
    const auto line = cli::parse(kOptions, arguments, error);
    if (!line) return cli::usage_error(kProgram, error);
    std::string snapshot_dir, final_png, tones_path;
    std::multimap<std::int64_t, std::string> timed_snapshots;
    for (const cli::Option& option : line->options) {
        const std::string_view name = option.spec->long_name;
        if (name == "help") return cli::answer(kProgram, cli::help(cli::Program::replay, kUsage));
        if (name == "version") return cli::answer(kProgram, "pelligran-replay " PELLIGRAN_VERSION "\n");
        if (name == "snapshots") snapshot_dir = option.value;
        if (name == "final") final_png = option.value;
        if (name == "tones") tones_path = option.value;
        if (name == "at") {
            const auto eq = option.value.find('=');
            const auto ms = cli::whole_number(option.value.substr(0, eq), 0, std::numeric_limits<std::int64_t>::max());
            if (eq == std::string::npos || !ms || eq + 1 == option.value.size()) {
                return cli::usage_error(kProgram, "--at takes MS=FILE, not " + cli::quoted(option.value));
            }
            timed_snapshots.emplace(*ms, option.value.substr(eq + 1));
        }
    }
    if (line->operands.size() != 1) {
        return cli::usage_error(kProgram, line->operands.empty() ? "no script given" : "one script at a time");
    }
    const std::string& script_path = line->operands.front();
    // Said before the run, not once for every picture after it.
    if (!snapshot_dir.empty() && !is_writable_folder(snapshot_dir)) {
        return cli::refusal(kProgram, formats::printable(snapshot_dir) + " is no folder the snapshots can be written into");
    }
    std::vector<std::string> output_paths;
    for (const std::string& path : {final_png, tones_path})
        if (!path.empty()) output_paths.push_back(path);
    for (const auto& [ms, path] : timed_snapshots) output_paths.push_back(path);
    Outputs outputs;
    if (const std::string wrong = outputs.prepare(output_paths); !wrong.empty()) return cli::refusal(kProgram, wrong);

    std::string why;
    auto script = formats::read_key_script(script_path, why);
    if (!script) return cli::refusal(kProgram, why);
    // The keys before it play, and the run ends as any script's that runs out.
    if (!script->left_out.empty()) cli::say(kProgram, script->left_out);

    auto device = std::make_shared<devices::HeadlessDevice>(std::move(script->keys));
    bool files_ok = true;
    int snapshot = 0;
    if (!snapshot_dir.empty()) {
        device->on_key_wait = [&](const bgi::Frame& frame, std::int64_t) {
            char name[32];
            std::snprintf(name, sizeof name, "/%04d.png", ++snapshot);
            files_ok &= outputs.picture(frame, snapshot_dir + name);
        };
    }
    device->on_clock_advance = [&](const bgi::Frame& frame, std::int64_t from, std::int64_t to) {
        // The screen stands still while the clock moves, so it is the picture
        // at every moment from `from` up to, but not including, `to`.
        for (auto it = timed_snapshots.lower_bound(from); it != timed_snapshots.end() && it->first < to;) {
            files_ok &= outputs.picture(frame, it->second);
            it = timed_snapshots.erase(it);
        }
    };

    const int status = pc::run([&](std::string&) { return device; }, game_main);

    for (const auto& [ms, path] : timed_snapshots) {
        std::fprintf(stderr, "pelligran-replay: the run ended before %lld ms; %s shows its end\n",
                     static_cast<long long>(ms), path == "-" ? "standard output" : formats::printable(path).c_str());
        files_ok &= outputs.picture(bgi::screen(), path);
    }
    if (!final_png.empty()) files_ok &= outputs.picture(bgi::screen(), final_png);
    if (!tones_path.empty()) {
        std::string log;
        for (const auto& t : device->tones()) {
            log += std::to_string(t.start_ms) + ' ' + std::to_string(t.hz) + ' ' + std::to_string(t.length_ms) + '\n';
        }
        files_ok &= outputs.text(tones_path, log);
    }
    if (status == devices::kScriptRanOut) {
        std::fprintf(stderr, "pelligran-replay: the script ran out at %lld ms while the game waits for a key\n",
                     static_cast<long long>(device->now_ms()));
    }
    std::fflush(stdout);
    return files_ok ? status : cli::kFailure;
}
