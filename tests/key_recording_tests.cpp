// Recording the keys of a game and playing them back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>

#include "bgi/frame.h"
#include "devices/headless/headless_device.h"
#include "formats/files.h"
#include "formats/key_script.h"
#include "game/game.h"
#include "game/state.h"
#include "pc/run.h"
#include "devices/recording.h"
#include "file_size_limit.h"

namespace {

using devices::HeadlessDevice;
using devices::kForever;
using formats::ScriptedKey;

std::vector<ScriptedKey> keys(std::string_view text) {
    formats::KeyScriptError error{};
    auto parsed = formats::parse_key_script(text, error);
    EXPECT_TRUE(parsed) << error.line << ": " << error.message;
    return parsed ? *parsed : std::vector<ScriptedKey>{};
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file for a recording, opened as the game opens its --record file, and
// removed with the fixture.
class Recording : public testing::Test {
protected:
    void TearDown() override {
        close_file();
        std::remove(path_.c_str());
    }

    int open() {
        close_file();
        fd_ = formats::open_output(path_.c_str());
        EXPECT_GE(fd_, 0) << std::strerror(errno);
        return fd_;
    }

    void close_file() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    const std::string path_ = testing::TempDir() + "pelligran-recording-" + std::to_string(getpid()) + "-" +
                              testing::UnitTest::GetInstance()->current_test_info()->name() + ".keys";
    int fd_ = -1;
};

struct Ending {
    bgi::Frame screen;
    std::vector<devices::ToneRecord> tones;
};

Ending play(const std::shared_ptr<HeadlessDevice>& headless, const std::shared_ptr<devices::Device>& device) {
    reset_game_state();
    testing::internal::CaptureStdout();
    pc::run([&](std::string&) { return device; }, game_main);
    testing::internal::GetCapturedStdout();
    return {bgi::screen(), headless->tones()};
}

TEST_F(Recording, PlaysBackToTheSameScreenAndTones) {
    // Keys as a window gives them, each at a time of its own: one typed
    // during the title wipe, a jump, a refused jump's beep, a colour change,
    // keys in either half of a blink.
    const auto script = keys("@700 Space @900 Down @2400 Down @2950 Enter @3300 Down @3800 Up @4100 Left "
                             "@4350 Left @4700 Enter @5000 Right @5600 + @6000 Enter @6400 Up "
                             "@12345 Right @12900 Enter @13333 Left");
    auto headless = std::make_shared<HeadlessDevice>(script);
    const Ending played = play(headless, std::make_shared<devices::RecordingDevice>(headless, open(), true, nullptr));
    close_file();

    const std::string recording = read_file(path_);
    const auto recorded = keys(recording);
    ASSERT_EQ(recorded.size(), script.size()) << recording;
    for (const ScriptedKey& key : recorded) EXPECT_NE(key.at_ms, formats::kWhenAsked) << recording;

    auto replayed = std::make_shared<HeadlessDevice>(recorded);
    const Ending replay = play(replayed, replayed);
    EXPECT_TRUE(replay.screen == played.screen);
    ASSERT_EQ(replay.tones.size(), played.tones.size());
    for (std::size_t i = 0; i < played.tones.size(); ++i) {
        EXPECT_EQ(replay.tones[i].start_ms, played.tones[i].start_ms);
        EXPECT_EQ(replay.tones[i].hz, played.tones[i].hz);
    }
}

// A window that hands over each key a few milliseconds late, as a real one
// may when the key arrives just as a wait ends.
class LateWindow final : public devices::Device {
public:
    std::int64_t now_ms() override { return now_; }
    void present(const bgi::Frame&) override {}
    std::optional<std::uint16_t> next_key(std::int64_t deadline_ms, bool) override {
        now_ = deadline_ms + 3;
        return 0x1C0D;
    }
    void tone(int) override {}

private:
    std::int64_t now_ = 0;
};

TEST_F(Recording, WritesEachKeyAtOnceAtATimeInsideTheWaitThatTookIt) {
    devices::RecordingDevice device(std::make_shared<LateWindow>(), open(), true, nullptr);
    device.next_key(100, false);
    EXPECT_EQ(read_file(path_).substr(read_file(path_).find('@')), "@100 Enter\n");
    device.next_key(250, true);
    const std::string recording = read_file(path_);
    EXPECT_EQ(recording.substr(recording.find('@')), "@100 Enter\n@250 Enter\n");
}

// Graphics that fail, or a window closed before any key, leave an old
// recording of the name as it was; the first key replaces it whole.
TEST_F(Recording, KeepsAnOldFileUntilTheFirstKeyIsWritten) {
    std::FILE* old = std::fopen(path_.c_str(), "w");
    ASSERT_NE(old, nullptr);
    std::fputs("@5 Esc\n# an older recording, longer than the first lines of the new one\n", old);
    std::fclose(old);
    devices::RecordingDevice device(std::make_shared<LateWindow>(), open(), true, nullptr);
    EXPECT_EQ(read_file(path_).substr(0, 7), "@5 Esc\n");
    device.next_key(100, false);
    const std::string recording = read_file(path_);
    EXPECT_EQ(recording.find("older"), std::string::npos) << recording;
    EXPECT_EQ(recording.substr(recording.find('@')), "@100 Enter\n");
}

// A full disk: the first failed write is told once, with its reason, and
// the program still gets every key.
TEST(RecordingFailure, IsToldOnceAndTheKeysStillCome) {
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    std::vector<int> told;
    devices::RecordingDevice device(std::make_shared<LateWindow>(), full, false, [&](int error) { told.push_back(error); });
    EXPECT_EQ(device.next_key(100, false), 0x1C0D);
    EXPECT_EQ(device.next_key(200, true), 0x1C0D);
    close(full);
    EXPECT_EQ(told, std::vector<int>{ENOSPC});
}

// A disk that fills up part way through a line: the line is cut off again,
// so that the recording ends in the last whole line and plays back up to it.
TEST_F(Recording, CutsALineAFullDiskTookInPartBackOff) {
    constexpr std::size_t kDiskBytes = 200;
    const auto record = [&](std::vector<int>& told) {
        devices::RecordingDevice device(std::make_shared<LateWindow>(), open(), true,
                                        [&](int error) { told.push_back(error); });
        for (int key = 1; key <= 20; ++key) EXPECT_EQ(device.next_key(key * 1000, false), 0x1C0D);
        close_file();
        return read_file(path_);
    };
    std::vector<int> told;
    const std::string whole = record(told);
    ASSERT_GT(whole.size(), kDiskBytes);
    std::string fits;  // the lines of the whole recording that fit on the disk
    for (std::size_t end = whole.find('\n'); end < kDiskBytes; end = whole.find('\n', end + 1)) {
        fits = whole.substr(0, end + 1);
    }
    ASSERT_NE(fits.size(), kDiskBytes) << "a line ends at the disk's end: nothing is cut";

    std::string recording;
    {
        const FileSizeLimit disk(kDiskBytes);
        recording = record(told);
    }
    EXPECT_EQ(recording, fits);
    EXPECT_EQ(told, std::vector<int>{EFBIG});
    const auto played = keys(recording);
    ASSERT_FALSE(played.empty());
    for (std::size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(played[i].key, 0x1C0D);
        EXPECT_EQ(played[i].at_ms, static_cast<std::int64_t>(i + 1) * 1000);
    }
}

// A window that answers each wait as told: a key or none, at its clock's time.
class TimedWindow final : public devices::Device {
public:
    struct Answer {
        std::int64_t now_ms;
        std::optional<std::uint16_t> key;
    };
    explicit TimedWindow(std::vector<Answer> answers) : answers_(answers.begin(), answers.end()) {}

    std::int64_t now_ms() override { return now_; }
    void present(const bgi::Frame&) override {}
    std::optional<std::uint16_t> next_key(std::int64_t, bool) override {
        now_ = answers_.front().now_ms;
        const auto key = answers_.front().key;
        answers_.pop_front();
        return key;
    }
    void tone(int) override {}

private:
    std::int64_t now_ = 0;
    std::deque<Answer> answers_;
};

TEST_F(Recording, HandsOverAKeyAfterTheMillisecondOfAWaitThatGotNone) {
    // At 500 a jump's flush polls and gets nothing; the blink's wait for the
    // next tick that follows in the same millisecond gets a key. Taken and
    // recorded at 500, its replay would give the key to the flush, which
    // drops it; a key typed meanwhile comes next.
    auto window = std::make_shared<TimedWindow>(
        std::vector<TimedWindow::Answer>{{500, std::nullopt}, {500, 0x4800}, {501, 0x1C0D}, {501, std::nullopt}});
    devices::RecordingDevice device(window, open(), true, nullptr);
    EXPECT_EQ(device.next_key(500, true), std::nullopt);
    EXPECT_EQ(device.next_key(549, true), 0x4800);
    EXPECT_EQ(device.now_ms(), 501);
    EXPECT_EQ(device.next_key(549, true), 0x1C0D);
    const std::string recording = read_file(path_);
    EXPECT_EQ(recording.substr(recording.find('@')), "@501 Up\n@501 Enter\n");

    HeadlessDevice replay(keys(recording));
    EXPECT_EQ(replay.next_key(500, true), std::nullopt);
    EXPECT_EQ(replay.next_key(549, true), 0x4800);
    EXPECT_EQ(replay.now_ms(), 501);
}

TEST(Playback, GivesTheScriptAtItsTimesAndTheKeyboardOnlyAfterIt) {
    // The inner device's own keys stand for the keyboard.
    auto keyboard = std::make_shared<HeadlessDevice>(keys("@10 x @20 y @500 z"));
    devices::PlaybackDevice device(keyboard, keys("@100 a @200 b"));
    struct Step {
        std::int64_t deadline_ms;
        bool looking_for_key;
        std::optional<std::uint16_t> key;
        std::int64_t now_ms;
    };
    const Step steps[] = {
        {50, false, std::nullopt, 50},  // x goes unseen
        {kForever, true, 0x1E61, 100},  // a, at its time; y dropped on the way
        {150, true, std::nullopt, 150},
        {kForever, true, 0x3062, 200},  // b
        {kForever, true, 0x2C7A, 500},  // z: the script is done
    };
    for (const Step& step : steps) {
        EXPECT_EQ(device.next_key(step.deadline_ms, step.looking_for_key), step.key) << step.now_ms;
        EXPECT_EQ(device.now_ms(), step.now_ms);
    }
}

TEST(Playback, PacesUntimedKeysAndGivesThemOnlyToAWaitForAKey) {
    auto window = std::make_shared<HeadlessDevice>();
    devices::PlaybackDevice device(window, keys("@1000 a b"));
    EXPECT_EQ(device.next_key(kForever, true), 0x1E61);
    EXPECT_EQ(device.next_key(1200, false), std::nullopt);  // a delay
    EXPECT_EQ(device.next_key(1250, true), std::nullopt);
    EXPECT_EQ(device.next_key(kForever, true), 0x3062);
    EXPECT_EQ(device.now_ms(), 1000 + devices::kUntimedKeyGapMs);
}

}  // namespace
