// The file layer on Windows: files replaced whole over old ones, names that
// Windows would not keep refused as devices are on Linux, one file told
// under two names by its identity, UTF-8 names, and bytes never translated.
// And the window's clock: a delay of 5 ms lasts 5 ms, not Windows' 15.6.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/win32/clock.h"
#include "formats/board_file.h"
#include "formats/files.h"
#include "formats/utf16.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for every test, removed with it; names in it in UTF-8.
class WindowsFiles : public testing::Test {
protected:
    void SetUp() override {
        std::string made;
        const int fd = formats::create_temporary((fs::temp_directory_path() / "pelligran-").string(), 0666, made);
        ASSERT_GE(fd, 0);
        close(fd);
        formats::remove_file(made);
        dir_ = made;
        fs::create_directory(fs::path(formats::utf16_of(dir_)));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(fs::path(formats::utf16_of(path("read-only"))), fs::perms::owner_write, fs::perm_options::add,
                        ignored);
        fs::remove_all(fs::path(formats::utf16_of(dir_)), ignored);
    }

    std::string path(const std::string& name) const { return dir_ + "\\" + name; }

    static std::string bytes_of(const std::string& name) {
        std::string bytes;
        formats::read_file(name, 1 << 20, bytes);
        return bytes;
    }
    static void write(const std::string& name, const std::string& bytes) {
        ASSERT_EQ(formats::replace_file(name.c_str(), bytes, false), 0);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(fs::path(formats::utf16_of(dir_)))) {
            found.push_back(formats::utf8_of(entry.path().filename().wstring()));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string dir_;
};

TEST_F(WindowsFiles, ReplaceWritesOverAnOldFileOrRefusesWithTheReason) {
    write(path("old.board"), "old, and longer than new");
    write(path("read-only"), "kept");
    fs::permissions(fs::path(formats::utf16_of(path("read-only"))), fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directory(fs::path(formats::utf16_of(path("folder"))));
    const struct {
        std::string name;
        bool into_devices;
        int error;
    } cases[] = {
        {path("new.board"), false, 0},
        {path("old.board"), false, 0},
        {path("read-only"), false, EACCES},
        {path("folder"), false, EISDIR},
        {path("missing\\x.board"), false, ENOENT},
        {"NUL", false, ENODEV},
        {path("nul.board"), false, ENODEV},
        {path("Com1.txt"), false, ENODEV},
        {path("LPT9"), false, ENODEV},
        {path("con .board"), false, ENODEV},
        {"NUL", true, 0},
        {path("a.board:stream"), false, EINVAL},
        {path("dot."), false, EINVAL},
        {path("blank "), false, EINVAL},
        {path("folder.\\x"), false, EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formats::replace_file(c.name.c_str(), "new\n", c.into_devices), c.error);
        if (c.error == 0 && !c.into_devices) {
            EXPECT_EQ(bytes_of(c.name), "new\n");
        }
    }
    EXPECT_EQ(bytes_of(path("read-only")), "kept");
    EXPECT_EQ(names(), (std::vector<std::string>{"folder", "new.board", "old.board", "read-only"}));
}

TEST_F(WindowsFiles, NamesWindowsWouldChangeAreNoOutputs) {
    const struct {
        std::string name, refused;
    } cases[] = {
        {path("a.board:stream"), "an NTFS stream"},
        {path("dot."), "a name ending in a dot or a blank"},
        {path("blank "), "a name ending in a dot or a blank"},
        {path("plain.board"), ""},
        {"C:\\plain.board", ""},
        {"NUL", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formats::refused_output(c.name.c_str()), c.refused);
        if (!c.refused.empty()) {
            EXPECT_EQ(formats::open_output(c.name.c_str()), -1);
        }
    }
    EXPECT_EQ(names(), std::vector<std::string>{});
}

// Windows gives every file the number 0 in stat's st_ino: the volume and
// the file's index tell them apart, whatever the case of the name.
TEST_F(WindowsFiles, SameFileSeesOneFileUnderTwoNamesByItsIdentity) {
    write(path("a.board"), "a");
    write(path("b.board"), "b");
    EXPECT_TRUE(formats::same_file(path("a.board"), path("A.BOARD")));
    EXPECT_TRUE(formats::same_file(path("a.board"), dir_ + "\\.\\a.board"));
    EXPECT_TRUE(formats::same_file(path("a.board"), dir_ + "/a.board"));
    EXPECT_FALSE(formats::same_file(path("a.board"), path("b.board")));
    EXPECT_FALSE(formats::same_file(path("new.keys"), path("a.board")));
}

TEST_F(WindowsFiles, UnicodeNamesAreKeptAsTyped) {
    const std::string name = path("Jos\xc3\xa9 \xd0\x96 \xf0\x9f\x8e\xb2.board");  // é, Ж, a die
    const std::int16_t cells[7][7] = {{-1, -1, 1, 1, 1, -1, -1}};
    ASSERT_EQ(formats::write_board(name.c_str(), cells), 1);
    std::int16_t back[7][7] = {};
    ASSERT_EQ(formats::read_board(name.c_str(), back), 1);
    EXPECT_EQ(back[0][2], 1);
    EXPECT_EQ(names(), std::vector<std::string>{"Jos\xc3\xa9 \xd0\x96 \xf0\x9f\x8e\xb2.board"});
    EXPECT_EQ(formats::utf16_of("\xff"), L"") << "no UTF-8, no name";
}

TEST_F(WindowsFiles, BytesAreNeverTranslated) {
    const std::string bytes("line\nline\r\n\x1a after the DOS end of file\n", 40);
    write(path("bytes"), bytes);
    EXPECT_EQ(bytes_of(path("bytes")), bytes);
    EXPECT_EQ(fs::file_size(fs::path(formats::utf16_of(path("bytes")))), bytes.size());
    std::FILE* out = formats::open_file(path("opened").c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("a\nb\n", out);
    std::fclose(out);
    EXPECT_EQ(bytes_of(path("opened")), "a\nb\n");
}

// Each delay is timed alone, and only the middle one of a round of 21 is
// held to its length. A busy machine stretches a whole round now and then;
// a timer that steps by Windows' default 15.6 ms gives a middle of about
// 13 ms in every round, so a round of five with a middle under 8 ms says
// that the steps are fine.
TEST(Win32Clock, ADelayOfFiveMillisecondsLastsFive) {
    const devices::Win32Clock clock;
    double fewest_ms = 1e9, best_middle_ms = 1e9;
    for (int round = 0; round < 5 && best_middle_ms >= 8.0; ++round) {
        std::vector<double> lasted;
        for (int i = 0; i < 21; ++i) {
            const double start = clock.now_ms();
            while (clock.sleep_until(start + 5, nullptr)) {
            }
            lasted.push_back(clock.now_ms() - start);
        }
        fewest_ms = std::min(fewest_ms, *std::min_element(lasted.begin(), lasted.end()));
        std::nth_element(lasted.begin(), lasted.begin() + 10, lasted.end());
        best_middle_ms = std::min(best_middle_ms, lasted[10]);
    }
    EXPECT_GE(fewest_ms, 5.0) << "a delay ended early";
    EXPECT_LT(best_middle_ms, 8.0) << "the timer steps more coarsely than a millisecond";
}

}  // namespace
