// A long run of random keys through the whole program, title screen to
// credits and round again, in a folder of its own. After every key the game
// state must still make sense and no file may have appeared anywhere but
// that folder, under a name that was typed.
//
//   PELLIGRAN_SOAK_SEED=n PELLIGRAN_SOAK_KEYS=n   another seed or length
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "devices/headless/headless_device.h"
#include "formats/cursor_route.h"
#include "formats/key_script.h"
#include "game/game.h"
#include "game/state.h"
#include "in_folder.h"
#include "pc/run.h"

// Given by the sanitizer runtimes, absent from a plain build.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kDefaultSeed = 0x9E11;
constexpr std::uint64_t kDefaultKeys = 200000;
constexpr int kCheckFailed = 99;  // the status of a run stopped by a failed check

std::uint64_t from_environment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 0);
    if (*end != '\0') {
        ADD_FAILURE() << name << " is not a number: " << text;
        return fallback;
    }
    return value;
}

// splitmix64: the same numbers from every compiler and library, which the
// standard distributions do not promise.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t below(std::uint64_t n) { return next() % n; }
    bool percent(int p) { return below(100) < static_cast<std::uint64_t>(p); }

private:
    std::uint64_t state_;
};

std::uint16_t key(std::string_view name) {
    const auto value = formats::key_by_name(name);
    if (!value) throw std::runtime_error("no key named " + std::string(name));
    return *value;
}

// A few names, typed again and again, so that loads find what was saved.
constexpr std::array<std::string_view, 5> kFileNames = {"a", "b1", "game", "Z9", "keep"};
constexpr std::string_view kNameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Never typed: each would let a name leave the folder or hide in it.
constexpr std::string_view kPathCharacters = "/.~\\";

enum class Draw { key, jump, play, save_or_load, name_character, random_value };

struct Choice {
    Draw draw;
    std::string_view name;  // of the key, for Draw::key, Draw::jump and Draw::save_or_load
    int weight;
};

// clang-format off
// Per 10,000 draws. Cursor moves and Enter make long games with many jumps,
// and now and then a planned jump drives a game to its end; Esc is rare so
// that a game mostly ends at its last jump.
constexpr Choice kChoices[] = {
    {Draw::key, "Up", 1150},          {Draw::key, "Down", 1150},         // cursor, and the direction of a jump
    {Draw::key, "Left", 1150},        {Draw::key, "Right", 1150},
    {Draw::key, "H", 120},            {Draw::key, "K", 120},             // capitals that move the cursor too
    {Draw::key, "M", 120},            {Draw::key, "P", 120},
    {Draw::jump, "Enter", 1600},                                         // picks a marble, mostly with a direction
    {Draw::play, "", 600},                                               // walks to a jump and makes it
    {Draw::key, "+", 25},             {Draw::key, "-", 25},              // marble colour
    {Draw::save_or_load, "S", 70},    {Draw::save_or_load, "s", 70},     // save
    {Draw::save_or_load, "Del", 50},
    {Draw::save_or_load, "L", 70},    {Draw::save_or_load, "l", 70},     // load
    {Draw::key, "Esc", 5},                                               // leaves the game
    {Draw::key, "y", 250},            {Draw::key, "Y", 250},             // play again
    {Draw::key, "n", 120},
    {Draw::key, "Space", 150},        {Draw::key, "Backspace", 150},
    {Draw::name_character, "", 500},                                     // letters and digits
    {Draw::key, "Tab", 40},           {Draw::key, "Home", 40},           // keys the game ignores
    {Draw::key, "End", 40},           {Draw::key, "PgUp", 40},
    {Draw::key, "PgDn", 40},          {Draw::key, "Ins", 40},
    {Draw::key, "F1", 25},            {Draw::key, "F2", 25},
    {Draw::key, "F3", 25},            {Draw::key, "F4", 25},
    {Draw::key, "F5", 25},            {Draw::key, "F6", 25},
    {Draw::key, "F7", 25},            {Draw::key, "F8", 25},
    {Draw::key, "F9", 25},            {Draw::key, "F10", 25},
    {Draw::random_value, "", 425},                                       // any 16-bit value
};
// clang-format on

constexpr int total_weight() {
    int total = 0;
    for (const Choice& choice : kChoices) total += choice.weight;
    return total;
}
static_assert(total_weight() == 10000, "the weights are per 10,000 draws");

struct Step {
    int dc, dr;
    std::string_view key;
};
constexpr std::array<Step, 4> kSteps = {{{0, -1, "Up"}, {0, 1, "Down"}, {-1, 0, "Left"}, {1, 0, "Right"}}};

using Keys = std::vector<formats::ScriptedKey>;

void type(Keys& keys, std::string_view text) {
    for (char c : text) keys.push_back({key(std::string_view(&c, 1))});
}

bool hole(int c, int r) { return c >= 0 && c < 7 && r >= 0 && r < 7 && board[c][r] != -1; }

// The arrow keys of the shortest route of the cursor to (c, r); none when the
// cursor is not on a hole or cannot get there.
std::vector<std::string_view> walk_to(int c, int r) {
    if (GetXY(x, y) != 1) return {};
    const auto route = formats::cursor_route(board, {(x - 200) / 40, (y - 100) / 40}, {c, r});
    std::vector<std::string_view> keys;
    if (route)
        for (formats::Arrow arrow : *route) keys.push_back(formats::arrow_key_name(arrow));
    return keys;
}

// As the game counts them, without touching its state.
int jumps_left() {
    auto cell = [](int c, int r) { return c < 0 || c > 6 || r < 0 || r > 6 ? -1 : board[c][r]; };
    int count = 0;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r)
            for (const auto& [dc, dr] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                count += cell(c, r) == 1 && cell(c + dc, r + dr) == 1 && cell(c + 2 * dc, r + 2 * dr) == 0;
    return count;
}

// Draws keys a few at a time from the game as it stands: mostly at random,
// but a planned jump now and then, so that games get to their end.
class KeyMaker {
public:
    explicit KeyMaker(std::uint64_t seed) : random_(seed) {}

    void draw(Keys& keys) {
        // At the rating, mostly a yes to playing again, so that a run holds
        // many games; the title screen, with no hole empty, gets one too.
        if (jumps_left() == 0 && random_.percent(75)) {
            play(keys);
            return;
        }
        auto roll = static_cast<int>(random_.below(total_weight()));
        const Choice* choice = kChoices;
        while (roll >= choice->weight) roll -= (choice++)->weight;
        switch (choice->draw) {
        case Draw::key:
            keys.push_back({key(choice->name)});
            break;
        case Draw::jump:
            keys.push_back({key(choice->name)});
            if (random_.percent(70)) keys.push_back({key(kSteps[random_.below(kSteps.size())].key)});
            break;
        case Draw::play:
            play(keys);
            break;
        case Draw::save_or_load:
            keys.push_back({key(choice->name)});
            answer_prompt(keys);
            break;
        case Draw::name_character:
            type(keys, kNameCharacters.substr(random_.below(kNameCharacters.size()), 1));
            break;
        case Draw::random_value:
            keys.push_back({random_value()});
            break;
        }
    }

    // One of the jumps the board allows, walked to and made; with none left,
    // a key for the rating and mostly a yes to playing again.
    void play(Keys& keys) {
        std::vector<std::array<int, 3>> jumps;  // column, row, step
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 7; ++r)
                for (int s = 0; s < 4; ++s) {
                    const int dc = kSteps[s].dc, dr = kSteps[s].dr;
                    if (hole(c, r) && hole(c + 2 * dc, r + 2 * dr) && board[c][r] == 1 &&
                        board[c + dc][r + dr] == 1 && board[c + 2 * dc][r + 2 * dr] == 0)
                        jumps.push_back({c, r, s});
                }
        if (jumps.empty()) {
            keys.push_back({key("Space")});
            if (random_.percent(80)) keys.push_back({key(random_.percent(50) ? "y" : "Y")});
            return;
        }
        const auto& [c, r, s] = jumps[random_.below(jumps.size())];
        for (std::string_view step : walk_to(c, r)) keys.push_back({key(step)});
        keys.push_back({key("Enter")});
        keys.push_back({key(kSteps[static_cast<std::size_t>(s)].key)});
    }

private:
    // What follows S or L: mostly a name of the pool and Enter, sometimes
    // with an empty line first, a correction, a second word, or Esc instead.
    void answer_prompt(Keys& keys) {
        const auto roll = random_.below(100);
        if (roll >= 90) return;  // whatever random keys come next
        if (roll >= 88) {
            keys.push_back({key("Esc")});
            return;
        }
        if (roll >= 80) keys.push_back({key("Enter")});
        const std::string_view name = kFileNames[random_.below(kFileNames.size())];
        type(keys, name);
        if (random_.percent(10)) {
            keys.push_back({key("Backspace")});
            type(keys, name.substr(name.size() - 1));
        }
        if (random_.percent(5)) {
            keys.push_back({key("Space")});
            type(keys, kFileNames[random_.below(kFileNames.size())]);
        }
        keys.push_back({key("Enter")});
    }

    std::uint16_t random_value() {
        for (;;) {
            const auto value = static_cast<std::uint16_t>(random_.below(0x10000));
            if (kPathCharacters.find(static_cast<char>(value & 0xFF)) == std::string_view::npos) return value;
        }
    }

    Random random_;
};

// The keys in the script format, by name where the name reads back as the
// same key, so that a failure can be replayed and read.
std::string key_script(const std::vector<formats::ScriptedKey>& keys, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        text += formats::key_token(keys[i].key);
        text += (i + 1 - from) % 16 == 0 || i + 1 == to ? '\n' : ' ';
    }
    return text;
}

// The words the console could have read: the keys replayed through a line
// editor like the prompt's. Outside a prompt the line also gathers game keys,
// so a name read at a prompt is part of one of these words.
class TypedWords {
public:
    void feed(std::uint16_t key) {
        const int ch = key & 0xFF;
        if (ch == '\r') {
            std::istringstream words(line_);
            for (std::string word; words >> word;) words_.insert(word);
            line_.clear();
        } else if (ch == 27) {
            line_.clear();
        } else if (ch == '\b') {
            if (!line_.empty()) line_.pop_back();
        } else if (ch >= 0x20 && ch <= 0x7E) {
            line_.push_back(static_cast<char>(ch));
        }
    }
    bool typed(const std::string& name) const {
        return std::any_of(words_.begin(), words_.end(),
                           [&](const std::string& word) { return word.find(name) != std::string::npos; });
    }

private:
    std::string line_;
    std::set<std::string> words_;
};

// A folder's entries with what changes when a file is written or replaced.
using Listing = std::vector<std::tuple<std::string, mode_t, off_t, ino_t, std::int64_t>>;

Listing listing(const fs::path& folder) {
    Listing entries;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return {{"<cannot list " + folder.string() + ">", 0, 0, 0, 0}};
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW);
        entries.emplace_back(name, st.st_mode, st.st_size, st.st_ino,
                             static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end());
    struct stat self {};
    stat(folder.c_str(), &self);
    entries.emplace_back("<the folder itself>", self.st_mode, 0, self.st_ino,
                         static_cast<std::int64_t>(self.st_mtim.tv_sec) * 1000000000 + self.st_mtim.tv_nsec);
    return entries;
}

std::string describe(const Listing& entries) {
    std::ostringstream out;
    for (const auto& [name, mode, size, inode, mtime] : entries)
        out << "  " << name << " mode " << std::oct << mode << std::dec << " size " << size << " inode " << inode
            << " mtime " << mtime << '\n';
    return out.str();
}

std::string board_picture() {
    std::string text;
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 7; ++c) text += std::to_string(board[c][r]) + (c < 6 ? " " : "\n");
    }
    return text;
}

bool cross_layout() {
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 7; ++r) {
            const bool corner = (c < 2 || c > 4) && (r < 2 || r > 4);
            if ((board[c][r] == -1) != corner) return false;
        }
    }
    return true;
}

// Tells whether anything was written, made, renamed or removed in a few
// folders since it was last asked: one read that mostly finds nothing, cheap
// enough to look after every key, and blind to no change however fast.
class FolderWatch {
public:
    FolderWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ < 0) throw std::runtime_error("inotify_init1 failed");
    }
    ~FolderWatch() { close(fd_); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    void add(const fs::path& folder) {
        constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE |
                                          IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
        if (inotify_add_watch(fd_, folder.c_str(), kEvents) < 0)
            throw std::runtime_error("cannot watch " + folder.string());
    }
    bool changed() {
        alignas(inotify_event) char events[4096];
        bool any = false;
        while (read(fd_, events, sizeof events) > 0) any = true;
        return any;
    }

private:
    int fd_;
};


// A headless device that asks for more keys when the program looks for one
// and has none left, so that each key can be drawn from the game as the keys
// before it left it.
class DrawingDevice : public devices::HeadlessDevice {
public:
    using HeadlessDevice::HeadlessDevice;
    std::function<void()> refill;

    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms, bool looking_for_key) override {
        if (script_done() && (looking_for_key || deadline_ms == devices::kForever) && refill) refill();
        return HeadlessDevice::next_key(deadline_ms, looking_for_key);
    }
};

class Soak;
Soak* dying_soak = nullptr;  // the soak to write a reproduction for if the process dies
void on_death();

// The soak: runs of game_main, one after another, over one list of keys
// drawn as they are needed.
// The folder the game plays in, play/, is the only entry of the soak's own
// folder, so anything written next to it is seen.
class Soak {
public:
    Soak(std::uint64_t seed, std::size_t count) : seed_(seed), count_(count), maker_(seed) {
        std::string pattern = (fs::temp_directory_path() / "pelligran-soak-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        play_ = root_ / "play";
        fs::create_directory(play_);
        root_listing_ = root_listing();
    }

    void run() {
        start_ = fs::current_path();
        start_listing_ = listing(start_);
        for (const fs::path& folder : {start_, root_, play_}) watch_.add(folder);
        {
            InFolder in(play_);
            dying_soak = this;
            watch_for_death();
            while (pressed_ < count_ && !failed_) run_once();
            forget_death();
            dying_soak = nullptr;
        }
        if (!failed_) check_files(true);
        report();
        std::printf("soak: %zu keys in %d runs of the game, %d games played to their last jump; %d files saved, "
                    "%d boards loaded\n",
                    pressed_, runs_, games_finished_, saves_, loads_);
        if (failed_) {
            std::printf("soak: the soak's folder %s is kept\n", root_.c_str());
        } else {
            std::error_code ignored;
            fs::remove_all(root_, ignored);
        }
    }

    // Keys of the failing run up to now, and the files the run began with.
    void write_reproduction() {
        const fs::path files = root_ / "files";
        const fs::path script = root_ / "replay.keys";
        std::error_code ignored;
        fs::create_directory(files, ignored);
        for (const auto& [name, bytes] : run_files_) {
            std::ofstream(files / name, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        std::ofstream out(script);
        out << "# Soak with seed " << seed_ << " and " << count_ << " keys: run " << runs_ << ", from key "
            << run_start_ << " to " << pressed_ << ".\n# Replay in a copy of the files the run began with:\n#   cd "
            << files.string() << " && pelligran-replay " << script.string() << '\n'
            << key_script(keys_, run_start_, pressed_);
        out.close();
        std::fprintf(stderr,
                     "soak: the keys that lead here are in %s\n"
                     "soak: replay them with: cd %s && pelligran-replay %s\n",
                     script.c_str(), files.c_str(), script.c_str());
    }

private:
    void run_once() {
        ++runs_;
        run_start_ = pressed_;
        first_key_of_run_ = true;
        run_files_.clear();
        for (const auto& entry : fs::directory_iterator(play_)) {
            std::ifstream in(entry.path(), std::ios::binary);
            run_files_[entry.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }

        // Keys drawn but not pressed when the last run ended come first.
        auto device =
            std::make_shared<DrawingDevice>(Keys(keys_.begin() + static_cast<std::ptrdiff_t>(pressed_), keys_.end()));
        device->on_key_wait = [this, &device](const bgi::Frame&, std::int64_t) {
            after_key(device->script_done());
        };
        device->refill = [this, &device] {
            if (keys_.size() >= count_) return;
            const std::size_t drawn = keys_.size();
            maker_.draw(keys_);
            keys_.resize(std::min(keys_.size(), count_));
            for (std::size_t i = drawn; i < keys_.size(); ++i) device->press(keys_[i].key);
        };
        reset_game_state();
        testing::internal::CaptureStdout();  // the credits of every run
        const int status = pc::run([&](std::string&) { return device; }, game_main);
        testing::internal::GetCapturedStdout();
        device->on_key_wait = nullptr;
        device->refill = nullptr;

        if (!failed_) {
            check_files(true);
            if (status == devices::kScriptRanOut ? pressed_ != count_ : status != 0) {
                fail("run " + std::to_string(runs_) + " ended with status " + std::to_string(status) +
                     " after key " + std::to_string(pressed_));
            } else if (pressed_ == run_start_) {
                fail("a run took no key");
            }
            if (failed_) write_reproduction();
        }
        report();
    }

    // Called when the previous key has been handled, before the next one is
    // pressed, and once more when the keys have run out.
    void after_key(bool last) {
        check_state();
        check_files(false);
        if (failed_) {
            write_reproduction();
            throw devices::RunEnded{kCheckFailed};  // a check failed
        }
        if (last) return;
        words_.feed(keys_[pressed_].key);
        ++pressed_;
        first_key_of_run_ = false;
    }

    void check_state() {
        for (int c = 0; c < 7; ++c) {
            for (int r = 0; r < 7; ++r) {
                if (board[c][r] < -1 || board[c][r] > 1) fail_here("a cell holds " + std::to_string(board[c][r]));
            }
        }
        // The title screen shows before the centre is emptied: marble counts
        // the board in play only.
        if (!first_key_of_run_ && marble != count_marbles()) {
            fail_here("marble is " + std::to_string(marble) + " with " + std::to_string(count_marbles()) +
                      " marbles on the board");
        }
        if (cross_layout() && GetXY(x, y) != 1) {
            fail_here("the cursor (" + std::to_string(x) + ", " + std::to_string(y) + ") is not on a hole");
        }
        count_load();
        const bool over = !first_key_of_run_ && jumps_left() == 0;
        if (over && !game_over_) ++games_finished_;
        game_over_ = over;
    }

    // Only when something changed in the folders, unless `always`.
    void check_files(bool always) {
        if (!watch_.changed() && !always) return;
        if (const Listing now = listing(start_); now != start_listing_) {
            fail_here("the working directory the test started in changed:\nbefore\n" + describe(start_listing_) +
                      "after\n" + describe(now));
        }
        if (const Listing now = root_listing(); now != root_listing_) {
            fail_here("something beside the play folder changed:\n" + describe(now));
        }
        for (const auto& [name, mode, size, inode, mtime] : listing(play_)) {
            if (name == "<the folder itself>") continue;
            if (!S_ISREG(mode)) fail_here("'" + name + "' is not a plain file");
            const bool plain_name = name.find_first_of(kPathCharacters) == std::string::npos &&
                                    std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7F; });
            if (!named_.count(name)) {
                if (!plain_name || !words_.typed(name)) fail_here("a file '" + name + "' that no typed word names");
                named_.insert(name);
            }
            auto& known = inodes_[name];
            if (known != inode) {
                known = inode;  // a save replaces the file by a new one
                ++saves_;
                read_saved(name);
            }
        }
    }

    // A saved file holds a board as the game has them: 98 bytes, -1, 0 or 1.
    void read_saved(const std::string& name) {
        std::ifstream in(play_ / name, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        if (bytes.size() != 98) {
            fail_here("'" + name + "' holds " + std::to_string(bytes.size()) + " bytes");
            return;
        }
        Cells& cells = saved_[name];
        for (std::size_t i = 0; i < cells.size(); ++i) {
            cells[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                                 static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
            if (cells[i] < -1 || cells[i] > 1) fail_here("'" + name + "' holds a cell " + std::to_string(cells[i]));
        }
    }

    // A board that changed into one of the saved boards was, but for the odd
    // jump or new game, loaded; counted to show that loads find files.
    void count_load() {
        Cells now;
        std::memcpy(now.data(), board, sizeof board);
        const bool changed = now != last_board_;
        last_board_ = now;
        if (!changed || first_key_of_run_) return;
        for (const auto& [name, cells] : saved_) {
            if (cells == now) {
                ++loads_;
                return;
            }
        }
    }

    void fail_here(const std::string& what) {
        fail(what + "\nafter key " + std::to_string(pressed_) + " of " + std::to_string(count_) + " (run " +
             std::to_string(runs_) + "), cursor (" + std::to_string(x) + ", " + std::to_string(y) + "), marble " +
             std::to_string(marble) + ", board by rows:\n" + board_picture());
    }

    // Reported by report(), since while a run goes on standard output, where
    // the test's messages go, is taken up by the credits.
    void fail(const std::string& what) {
        failures_.push_back(what);
        failed_ = true;
    }

    void report() {
        for (const std::string& what : failures_) ADD_FAILURE() << what;
        failures_.clear();
    }

    // The soak's folder, but for what saves change in play/.
    Listing root_listing() const {
        Listing entries = listing(root_);
        for (auto& [name, mode, size, inode, mtime] : entries) {
            if (name == "play") size = mtime = 0;
        }
        return entries;
    }

    void watch_for_death();
    void forget_death();

public:
    int games_finished() const { return games_finished_; }
    int saves() const { return saves_; }
    int loads() const { return loads_; }

private:

    std::uint64_t seed_;
    std::size_t count_;
    KeyMaker maker_;
    Keys keys_;  // drawn so far
    fs::path root_, play_;
    Listing root_listing_;
    fs::path start_;
    Listing start_listing_;
    FolderWatch watch_;
    std::size_t pressed_ = 0, run_start_ = 0;
    bool first_key_of_run_ = true;
    bool failed_ = false;
    std::vector<std::string> failures_;
    int runs_ = 0, saves_ = 0, loads_ = 0, games_finished_ = 0;
    bool game_over_ = false;
    TypedWords words_;
    std::map<std::string, std::string> run_files_;
    std::map<std::string, ino_t> inodes_;
    std::set<std::string> named_;  // files already found to be named by a typed word
    using Cells = std::array<std::int16_t, 49>;  // column by column, as in the file
    std::map<std::string, Cells> saved_;           // what each file holds
    Cells last_board_{};
    struct sigaction old_actions_[5] = {};
};

constexpr int kDeathSignals[5] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void on_death() {
    if (dying_soak == nullptr) return;
    Soak* soak = dying_soak;
    dying_soak = nullptr;
    soak->write_reproduction();
}

void on_death_signal(int signal) {
    on_death();
    std::raise(signal);  // the handler was reset, so this ends the process as it would have
}

// A sanitizer report or a crash ends the process: write the keys first. The
// sanitizers have their own signal handlers and call back before they exit;
// a plain build gets handlers here.
void Soak::watch_for_death() {
    if (__sanitizer_set_death_callback != nullptr) {
        __sanitizer_set_death_callback(on_death);
        return;
    }
    struct sigaction action {};
    action.sa_handler = on_death_signal;
    action.sa_flags = SA_RESETHAND;
    for (int i = 0; i < 5; ++i) sigaction(kDeathSignals[i], &action, &old_actions_[i]);
}

void Soak::forget_death() {
    if (__sanitizer_set_death_callback != nullptr) {
        __sanitizer_set_death_callback(nullptr);
        return;
    }
    for (int i = 0; i < 5; ++i) sigaction(kDeathSignals[i], &old_actions_[i], nullptr);
}

TEST(Soak, RandomKeysKeepTheGameSoundAndItsFilesInTheirFolder) {
    const std::uint64_t seed = from_environment("PELLIGRAN_SOAK_SEED", kDefaultSeed);
    const std::uint64_t count = from_environment("PELLIGRAN_SOAK_KEYS", kDefaultKeys);
    std::printf("soak: %llu random keys from seed %llu (PELLIGRAN_SOAK_SEED, PELLIGRAN_SOAK_KEYS)\n",
                static_cast<unsigned long long>(count), static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    const auto began = std::chrono::steady_clock::now();
    Soak soak(seed, static_cast<std::size_t>(count));
    soak.run();
    std::printf("soak: took %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    if (count >= kDefaultKeys) {
        // A soak this long that never got there has lost what it is for.
        EXPECT_GT(soak.games_finished(), 0) << "no game was played to its end";
        EXPECT_GT(soak.saves(), 0) << "nothing was saved";
        EXPECT_GT(soak.loads(), 0) << "no saved board was loaded";
    }
}

// Keys drawn with the board at its start: every kind of key, and never one
// that names a path.
TEST(Soak, KeysCoverTheGameAndAvoidPathCharacters) {
    reset_game_state();
    board[3][3] = 0;
    auto draw = [](std::uint64_t seed, std::size_t count) {
        KeyMaker maker(seed);
        Keys keys;
        while (keys.size() < count) maker.draw(keys);
        return keys;
    };
    const Keys keys = draw(kDefaultSeed, 50000);
    std::map<std::uint16_t, int> seen;
    for (const auto& k : keys) {
        EXPECT_EQ(kPathCharacters.find(static_cast<char>(k.key & 0xFF)), std::string_view::npos) << k.key;
        EXPECT_EQ(k.at_ms, formats::kWhenAsked);
        ++seen[k.key];
    }
    for (std::string_view name : {"Up", "Down", "Left", "Right", "H", "K", "M", "P", "Enter", "+", "-", "S", "s", "L",
                                  "l", "Del", "Esc", "y", "Y", "n", "Space", "Backspace", "F1", "F10", "Home", "End",
                                  "PgUp", "PgDn", "Ins", "Tab", "a", "Z", "7"})
        EXPECT_GT(seen[key(name)], 0) << name;
    EXPECT_LT(seen[key("Esc")], 50000 / 200) << "Esc ends games; it must stay rare";
    EXPECT_GT(seen.size(), 1000u) << "random values are missing";
    const Keys again = draw(kDefaultSeed, 1000);
    for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(again[i].key, keys[i].key) << "the same seed, other keys at " << i;
}

// The planned jumps alone take a game from its start to its end, one marble
// at a time: the walk reaches the marble and the jump is legal.
TEST(Soak, PlannedJumpsPlayAGameToItsEnd) {
    for (std::uint64_t seed : {1, 2, 3}) {
        KeyMaker maker(seed);
        auto device = std::make_shared<DrawingDevice>();
        int jumps = 0;
        bool title = true, over = false;
        device->refill = [&] {
            Keys keys;
            if (title) {
                keys.push_back({key("Space")});
                title = false;
            } else if (jumps_left() > 0) {
                EXPECT_EQ(count_marbles(), 32 - jumps) << "seed " << seed << ": jump " << jumps << " was not made";
                maker.play(keys);
                ++jumps;
            } else if (!over) {
                over = true;
                keys = {{key("Space")}, {key("n")}, {key("Space")}};  // the rating, no replay, the credits
            }
            for (const auto& k : keys) device->press(k.key);
        };
        reset_game_state();
        testing::internal::CaptureStdout();
        const int status = pc::run([&](std::string&) { return device; }, game_main);
        testing::internal::GetCapturedStdout();
        device->refill = nullptr;
        EXPECT_EQ(status, 0) << "seed " << seed;
        EXPECT_TRUE(over) << "seed " << seed;
        EXPECT_EQ(count_marbles(), 32 - jumps) << "seed " << seed;
        EXPECT_GE(jumps, 10) << "seed " << seed;
    }
}

// A reproduction is only as good as its script: it must read back as the keys.
TEST(Soak, ReproductionScriptReadsBackAsTheSameKeys) {
    reset_game_state();
    board[3][3] = 0;
    KeyMaker maker(7);
    Keys keys;
    while (keys.size() < 5000) maker.draw(keys);
    const std::string script = key_script(keys, 100, keys.size());
    formats::KeyScriptError error{};
    const auto parsed = formats::parse_key_script(script, error);
    ASSERT_TRUE(parsed) << "line " << error.line << ": " << error.message;
    ASSERT_EQ(parsed->size(), keys.size() - 100);
    for (std::size_t i = 0; i < parsed->size(); ++i) {
        EXPECT_EQ((*parsed)[i].key, keys[i + 100].key) << "key " << i;
        EXPECT_EQ((*parsed)[i].at_ms, formats::kWhenAsked);
    }
}

}  // namespace
