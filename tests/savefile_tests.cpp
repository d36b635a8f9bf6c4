// Saved games: the 98-byte board file on disk, and the file-name prompt of the
// S and L keys in headless runs of the game.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "savefile/board_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

struct Cells {
    std::int16_t c[7][7];
    bool operator==(const Cells&) const = default;
};

// Every hole full but the centre; the four 2 x 2 corners have no hole.
Cells starting_position() {
    Cells cells{};
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r < 7; ++r) {
            const bool corner = (c < 2 || c > 4) && (r < 2 || r > 4);
            cells.c[c][r] = corner ? -1 : 1;
        }
    }
    cells.c[3][3] = 0;
    return cells;
}

// Column 1, row 3 jumps right over column 2 into the centre.
Cells after_first_jump() {
    Cells cells = starting_position();
    cells.c[1][3] = 0;
    cells.c[2][3] = 0;
    cells.c[3][3] = 1;
    return cells;
}

// The starting position as the file holds it, one line per column.
// clang-format off
const Bytes kStartingBytes = {
    0xFF,0xFF, 0xFF,0xFF, 0x01,0x00, 0x01,0x00, 0x01,0x00, 0xFF,0xFF, 0xFF,0xFF,  // column 0
    0xFF,0xFF, 0xFF,0xFF, 0x01,0x00, 0x01,0x00, 0x01,0x00, 0xFF,0xFF, 0xFF,0xFF,  // column 1
    0x01,0x00, 0x01,0x00, 0x01,0x00, 0x01,0x00, 0x01,0x00, 0x01,0x00, 0x01,0x00,  // column 2
    0x01,0x00, 0x01,0x00, 0x01,0x00, 0x00,0x00, 0x01,0x00, 0x01,0x00, 0x01,0x00,  // column 3
    0x01,0x00, 0x01,0x00, 0x01,0x00, 0x01,0x00, 0x01,0x00, 0x01,0x00, 0x01,0x00,  // column 4
    0xFF,0xFF, 0xFF,0xFF, 0x01,0x00, 0x01,0x00, 0x01,0x00, 0xFF,0xFF, 0xFF,0xFF,  // column 5
    0xFF,0xFF, 0xFF,0xFF, 0x01,0x00, 0x01,0x00, 0x01,0x00, 0xFF,0xFF, 0xFF,0xFF,  // column 6
};
// clang-format on

Bytes file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_file(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for every test: the tests run as root, where
// permission bits stop nothing, so no test may touch a file outside it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "pelligran-save-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

    // Every name in the folder and its subfolders, to see what a call left.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(path_)) {
            names.push_back(entry.path().lexically_relative(path_).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

// Ignores SIGXFSZ and limits the size of any file written while it lives, so
// that a write fails part way as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &old_action_);
        getrlimit(RLIMIT_FSIZE, &old_limit_);
        const struct rlimit limit {bytes, old_limit_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_limit_);
        sigaction(SIGXFSZ, &old_action_, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct sigaction old_action_ {};
    struct rlimit old_limit_ {};
};

Cells filled_with(std::int16_t value) {
    Cells cells;
    for (auto& column : cells.c) std::fill(std::begin(column), std::end(column), value);
    return cells;
}

TEST(BoardFile, StartingPositionIsWrittenAsItsNinetyEightBytes) {
    TempDir dir;
    ASSERT_EQ(write_board((dir / "start").c_str(), starting_position().c), 1);
    EXPECT_EQ(file_bytes(dir / "start"), kStartingBytes);
}

TEST(BoardFile, FirstJumpChangesOnlyTheBytesOfItsThreeCells) {
    TempDir dir;
    ASSERT_EQ(write_board((dir / "jumped").c_str(), after_first_jump().c), 1);
    Bytes expected = kStartingBytes;
    expected[20] = 0x00;  // column 1, row 3
    expected[21] = 0x00;
    expected[34] = 0x00;  // column 2, row 3
    expected[35] = 0x00;
    expected[48] = 0x01;  // column 3, row 3
    expected[49] = 0x00;
    EXPECT_EQ(file_bytes(dir / "jumped"), expected);
}

TEST(BoardFile, ReadGivesBackEveryCellThatWasWritten) {
    Cells other_layout = filled_with(0);  // holes where the cross has none
    other_layout.c[0][0] = 1;
    other_layout.c[6][5] = -1;
    const struct {
        const char* label;
        Cells cells;
    } cases[] = {
        {"starting position", starting_position()},
        {"after the first jump", after_first_jump()},
        {"another layout of holes", other_layout},
        {"no holes at all", filled_with(-1)},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(write_board((dir / "board").c_str(), c.cells.c), 1);
        Cells read = filled_with(7);
        ASSERT_EQ(read_board((dir / "board").c_str(), read.c), 1);
        EXPECT_EQ(read, c.cells);
    }
}

TEST(BoardFile, ReadFollowsASymbolicLink) {
    TempDir dir;
    put_file(dir / "real", kStartingBytes);
    fs::create_symlink("real", dir / "link");
    Cells read = filled_with(7);
    ASSERT_EQ(read_board((dir / "link").c_str(), read.c), 1);
    EXPECT_EQ(read, starting_position());
}

Bytes with_cell(std::size_t offset, unsigned char low, unsigned char high) {
    Bytes bytes = kStartingBytes;
    bytes[offset] = low;
    bytes[offset + 1] = high;
    return bytes;
}

TEST(BoardFile, ReadRefusesAnythingButASavedBoardAndLeavesTheCells) {
    Bytes longer = kStartingBytes;
    longer.push_back(0);
    const struct {
        const char* label;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"missing file", [](const fs::path&) {}},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"0 bytes", [](const fs::path& p) { put_file(p, {}); }},
        {"97 bytes", [](const fs::path& p) { put_file(p, Bytes(kStartingBytes.begin(), kStartingBytes.end() - 1)); }},
        {"99 bytes", [&longer](const fs::path& p) { put_file(p, longer); }},
        {"a cell of 2", [](const fs::path& p) { put_file(p, with_cell(0, 0x02, 0x00)); }},
        {"a cell of -2", [](const fs::path& p) { put_file(p, with_cell(48, 0xFE, 0xFF)); }},
        {"a cell of 0x0100", [](const fs::path& p) { put_file(p, with_cell(96, 0x00, 0x01)); }},
        {"a pipe without a writer", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        c.make(dir / "board");
        Cells cells = after_first_jump();
        EXPECT_EQ(read_board((dir / "board").c_str(), cells.c), 0);
        EXPECT_EQ(cells, after_first_jump());
    }
}

TEST(BoardFile, SaveReplacesTheFileALinkPointsTo) {
    const struct {
        const char* label;
        const char* link;     // the name saved under
        const char* points_to;
    } cases[] = {
        {"a link in the same folder", "saved", "real"},
        {"a relative link in a subfolder", "sub/saved", "../real"},
        {"a link to a link", "saved", "sub/hop"},
        {"a link to a file not yet there", "saved", "sub/new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        fs::create_directory(dir / "sub");
        put_file(dir / "real", Bytes(kBoardFileSize, 0));
        fs::create_symlink("../real", dir / "sub/hop");
        fs::create_symlink(c.points_to, dir / c.link);
        const auto before = dir.listing();

        ASSERT_EQ(write_board((dir / c.link).c_str(), starting_position().c), 1);
        EXPECT_TRUE(fs::is_symlink(dir / c.link));
        EXPECT_EQ(fs::read_symlink(dir / c.link), c.points_to);
        EXPECT_EQ(file_bytes(dir / c.link), kStartingBytes);
        const bool creates = std::string(c.points_to) == "sub/new";
        EXPECT_EQ(dir.listing().size(), before.size() + (creates ? 1 : 0));
    }
}

TEST(BoardFile, SaveRefusesATargetThatIsNoRegularFileAndCreatesNothing) {
    const struct {
        const char* label;
        const char* name;
        std::function<void(const TempDir&)> make;
        std::function<bool(const TempDir&)> untouched;
    } cases[] = {
        {"a folder", "board",
         [](const TempDir& d) { fs::create_directory(d / "board"); },
         [](const TempDir& d) { return fs::is_directory(d / "board") && fs::is_empty(d / "board"); }},
        {"a pipe", "board",
         [](const TempDir& d) { ASSERT_EQ(mkfifo((d / "board").c_str(), 0600), 0); },
         [](const TempDir& d) { return fs::is_fifo(d / "board"); }},
        {"a link to a folder", "board",
         [](const TempDir& d) { fs::create_directory(d / "sub"); fs::create_symlink("sub", d / "board"); },
         [](const TempDir& d) { return fs::is_symlink(d / "board") && fs::is_empty(d / "sub"); }},
        {"a loop of links", "board",
         [](const TempDir& d) { fs::create_symlink("other", d / "board"); fs::create_symlink("board", d / "other"); },
         [](const TempDir& d) { return fs::is_symlink(d / "board") && fs::is_symlink(d / "other"); }},
        {"a missing folder", "nowhere/board",
         [](const TempDir&) {},
         [](const TempDir& d) { return !fs::exists(d / "nowhere"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        c.make(dir);
        const auto before = dir.listing();
        EXPECT_EQ(write_board((dir / c.name).c_str(), starting_position().c), 0);
        EXPECT_TRUE(c.untouched(dir));
        EXPECT_EQ(dir.listing(), before);
    }
}

TEST(BoardFile, FailedWriteLeavesTheOldFileByteForByteAndNoTemporaryFile) {
    const struct {
        const char* label;
        bool old_file;
        rlim_t limit_bytes;
    } cases[] = {
        {"a write failing part way over an old file", true, 50},
        {"the first write failing for a new name", false, 0},
    };
    const Bytes old = with_cell(50, 0x00, 0x00);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        if (c.old_file) put_file(dir / "board", old);
        const auto before = dir.listing();
        int saved;
        {
            const FileSizeLimit limit(c.limit_bytes);
            saved = write_board((dir / "board").c_str(), starting_position().c);
        }
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(dir.listing(), before);
        if (c.old_file) {
            EXPECT_EQ(file_bytes(dir / "board"), old);
        }
    }
}

TEST(BoardFile, SavedFileHasTheModeOfTheFileItReplacesOrOfANewFile) {
    TempDir dir;
    const mode_t old_mask = umask(022);
    put_file(dir / "kept", kStartingBytes);
    fs::permissions(dir / "kept", fs::perms(0640));
    const int replaced = write_board((dir / "kept").c_str(), after_first_jump().c);
    const int created = write_board((dir / "new").c_str(), after_first_jump().c);
    umask(old_mask);

    ASSERT_EQ(replaced, 1);
    ASSERT_EQ(created, 1);
    EXPECT_EQ(fs::status(dir / "kept").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(dir / "new").permissions(), fs::perms(0644));
}

TEST(BoardFile, SaveRefusesAFileThePlayerCannotWrite) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    TempDir dir;
    put_file(dir / "board", kStartingBytes);
    fs::permissions(dir / "board", fs::perms(0444));
    EXPECT_EQ(write_board((dir / "board").c_str(), after_first_jump().c), 0);
    EXPECT_EQ(file_bytes(dir / "board"), kStartingBytes);
}

}  // namespace
