// Where Print Screen saves the screen, and that it never overwrites a file.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "bgi/frame.h"
#include "bgi/palette.h"
#include "file_size_limit.h"
#include "formats/png.h"
#include "screenshot.h"

namespace {

namespace fs = std::filesystem;

class Screenshot : public testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(home_);
        fs::create_directories(home_ / ".config");
    }
    void TearDown() override { fs::remove_all(home_); }

    void write_user_dirs(const fs::path& config, const std::string& text) {
        fs::create_directories(config);
        std::ofstream(config / "user-dirs.dirs") << text;
    }

    // One folder a test and a process: the tests of two builds run side by side.
    const fs::path home_ = fs::path(testing::TempDir()) /
                           ("pelligran-screenshot-" + std::to_string(getpid()) + "-" +
                            testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(Screenshot, GoesToThePicturesFolderWhenThereIsOneElseHome) {
    fs::create_directories(home_ / "Bilder");
    fs::create_directories(home_ / "elsewhere");
    struct Case {
        std::string user_dirs;  // empty: no file
        fs::path expected;
    };
    const Case cases[] = {
        {"", home_},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", home_ / "Bilder"},
        {"# comment\nXDG_MUSIC_DIR=\"$HOME/Musik\"\nXDG_PICTURES_DIR=\"" + (home_ / "elsewhere").string() + "\"\n",
         home_ / "elsewhere"},
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", home_},  // not there
        {"XDG_PICTURES_DIR=\"$HOME\"\n", home_},
        {"XDG_PICTURES_DIR=Bilder\n", home_},  // not the file's format
    };
    for (const Case& c : cases) {
        fs::remove(home_ / ".config" / "user-dirs.dirs");
        if (!c.user_dirs.empty()) write_user_dirs(home_ / ".config", c.user_dirs);
        EXPECT_EQ(program::pictures_folder(home_.c_str(), nullptr), c.expected) << c.user_dirs;
    }
    write_user_dirs(home_ / "xdg", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(program::pictures_folder(home_.c_str(), (home_ / "xdg").c_str()), home_ / "Bilder");
}

// Anything but a regular file of a sensible size is no user-dirs.dirs: a
// FIFO would block the key for good, /dev/zero would fill the memory.
TEST_F(Screenshot, ReadsUserDirsOnlyFromASmallRegularFileAndNeverWaits) {
    fs::create_directories(home_ / "Bilder");
    const fs::path dirs = home_ / ".config" / "user-dirs.dirs";
    const std::string line = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    const auto padded = [&](std::size_t size) {
        std::string text(size - line.size(), '#');
        text.back() = '\n';
        std::ofstream(dirs) << text << line;
    };
    const struct {
        const char* label;
        std::function<void()> make;
        fs::path expected;
    } cases[] = {
        {"a FIFO without a writer", [&] { ASSERT_EQ(mkfifo(dirs.c_str(), 0600), 0); }, home_},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", dirs); }, home_},
        {"a folder", [&] { fs::create_directory(dirs); }, home_},
        {"64 KiB, the line last", [&] { padded(64 * 1024); }, home_ / "Bilder"},
        {"a byte more", [&] { padded(64 * 1024 + 1); }, home_},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(dirs);
        c.make();
        EXPECT_EQ(program::pictures_folder(home_.c_str(), nullptr), c.expected);
    }
}

// Without HOME, the home folder is the user's entry in the password database.
TEST_F(Screenshot, AnUnsetHomeIsThePasswordDatabases) {
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // A configuration folder of the test's own, so the user's does not count.
    const fs::path config = home_ / ".config";
    EXPECT_EQ(program::pictures_folder(nullptr, config.c_str()), fs::path(entry->pw_dir));
    EXPECT_EQ(program::pictures_folder("", config.c_str()), fs::path(entry->pw_dir));
}

TEST_F(Screenshot, IsNamedByTheTimeAndNeverOverwritesAFile) {
    bgi::Frame frame{};
    frame.fill(14);
    const std::time_t when = 1797611045;  // any moment: the name follows the local time
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "pelligran-%Y%m%d-%H%M%S", &local);
    const fs::path first = home_ / (std::string(stamp) + ".png");
    std::ofstream(first) << "someone else's";

    std::string why;
    const fs::path second = program::save_screenshot(frame, home_, when, why);
    const fs::path third = program::save_screenshot(frame, home_, when, why);
    EXPECT_EQ(second, home_ / (std::string(stamp) + "-2.png")) << why;
    EXPECT_EQ(third, home_ / (std::string(stamp) + "-3.png")) << why;
    EXPECT_EQ(fs::file_size(first), 14u);
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(home_)) {
        ++entries;
        EXPECT_TRUE(entry.path().filename() == ".config" || entry.path().filename().string().rfind("pelligran-", 0) == 0)
            << entry.path() << " is left behind";
    }
    EXPECT_EQ(entries, 4);

    bgi::Frame read{};
    ASSERT_TRUE(formats::read_png(third.c_str(), read.data(), {bgi::kScreenWidth, bgi::kScreenHeight, bgi::kPalette.data()}));
    EXPECT_TRUE(read == frame);
}

// A picture is for sharing: it gets the permissions the player's umask gives
// any new file, as the pictures of other programs do.
TEST_F(Screenshot, TakesItsPermissionsFromTheUmask) {
    struct Case {
        mode_t mask;
        fs::perms expected;
    };
    const Case cases[] = {
        {022, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
        {077, fs::perms::owner_read | fs::perms::owner_write},
    };
    for (const Case& c : cases) {
        const mode_t before = umask(c.mask);
        std::string why;
        const fs::path saved = program::save_screenshot(bgi::Frame{}, home_, 0, why);
        umask(before);
        ASSERT_FALSE(saved.empty()) << why;
        EXPECT_EQ(fs::status(saved).permissions(), c.expected) << std::oct << c.mask;
        fs::remove(saved);
    }
}

TEST_F(Screenshot, SaysWhyWhenTheFolderCannotTakeIt) {
    std::string why;
    EXPECT_TRUE(program::save_screenshot(bgi::Frame{}, home_ / "missing", 0, why).empty());
    EXPECT_FALSE(why.empty());
}

// A disk that fills up part way through the picture: the reason in the
// game's own words and nothing left in the folder.
TEST_F(Screenshot, ADiskThatFillsUpGivesTheReasonAndLeavesNothing) {
    bgi::Frame frame{};
    std::minstd_rand noise(7);  // a picture that does not compress to a few bytes
    for (auto& pixel : frame) pixel = static_cast<std::uint8_t>(noise() % 16);
    std::string why;
    testing::internal::CaptureStderr();
    {
        const FileSizeLimit full(4096);
        EXPECT_TRUE(program::save_screenshot(frame, home_, 0, why).empty());
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(why, "File too large");
    for (const auto& entry : fs::directory_iterator(home_)) {
        EXPECT_EQ(entry.path().filename(), ".config") << entry.path() << " is left behind";
    }
}

}  // namespace
