// Saved games: the 98-byte board file on disk, and the file-name prompt of the
// S and L keys in headless runs of the game.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bgi/bgi.h"
#include "bgi/frame.h"
#include "devices/headless/headless_device.h"
#include "formats/key_script.h"
#include "game/game.h"
#include "game/state.h"
#include "file_size_limit.h"
#include "in_folder.h"
#include "temp_folder.h"
#include "pc/run.h"
#include "formats/board_file.h"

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

Cells filled_with(std::int16_t value) {
    Cells cells;
    for (auto& column : cells.c) std::fill(std::begin(column), std::end(column), value);
    return cells;
}

TEST(BoardFile, StartingPositionIsWrittenAsItsNinetyEightBytes) {
    TempFolder dir;
    ASSERT_EQ(formats::write_board((dir / "start").c_str(), starting_position().c), 1);
    EXPECT_EQ(file_bytes(dir / "start"), kStartingBytes);
}

TEST(BoardFile, FirstJumpChangesOnlyTheBytesOfItsThreeCells) {
    TempFolder dir;
    ASSERT_EQ(formats::write_board((dir / "jumped").c_str(), after_first_jump().c), 1);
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
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(formats::write_board((dir / "board").c_str(), c.cells.c), 1);
        Cells read = filled_with(7);
        ASSERT_EQ(formats::read_board((dir / "board").c_str(), read.c), 1);
        EXPECT_EQ(read, c.cells);
    }
}

TEST(BoardFile, ReadFollowsASymbolicLink) {
    TempFolder dir;
    put_file(dir / "real", kStartingBytes);
    fs::create_symlink("real", dir / "link");
    Cells read = filled_with(7);
    ASSERT_EQ(formats::read_board((dir / "link").c_str(), read.c), 1);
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
    // errno: the system's reason for a file that cannot be opened, 0 for one
    // that is no saved board.
    const struct {
        const char* label;
        std::function<void(const fs::path&)> make;
        int error;
    } cases[] = {
        {"missing file", [](const fs::path&) {}, ENOENT},
        {"a link to nowhere", [](const fs::path& p) { fs::create_symlink("nowhere", p); }, ENOENT},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, 0},
        {"0 bytes", [](const fs::path& p) { put_file(p, {}); }, 0},
        {"97 bytes", [](const fs::path& p) { put_file(p, Bytes(kStartingBytes.begin(), kStartingBytes.end() - 1)); }, 0},
        {"99 bytes", [&longer](const fs::path& p) { put_file(p, longer); }, 0},
        {"a cell of 2", [](const fs::path& p) { put_file(p, with_cell(0, 0x02, 0x00)); }, 0},
        {"a cell of -2", [](const fs::path& p) { put_file(p, with_cell(48, 0xFE, 0xFF)); }, 0},
        {"a cell of 0x0100", [](const fs::path& p) { put_file(p, with_cell(96, 0x00, 0x01)); }, 0},
        {"a pipe without a writer", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, 0},
        {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder dir;
        c.make(dir / "board");
        Cells cells = after_first_jump();
        errno = EBADMSG;
        EXPECT_EQ(formats::read_board((dir / "board").c_str(), cells.c), 0);
        EXPECT_EQ(errno, c.error);
        EXPECT_EQ(cells, after_first_jump());
    }
}

// What the page tells a player whose file it will not take: the loader's own
// refusals, in words.
TEST(BoardFile, ProblemSaysWhyTheLoaderRefusesAFileAndNothingForABoard) {
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    Bytes png_of_98 = png;
    png_of_98.resize(formats::kBoardFileSize, 0);
    const struct {
        const char* label;
        Bytes bytes;
        std::string problem;
    } cases[] = {
        {"a board", kStartingBytes, ""},
        {"a board of only -1, 0 and 1", Bytes(formats::kBoardFileSize, 0xFF), ""},
        {"0 bytes", {}, "it is 0 bytes, and a board file is exactly 98 bytes"},
        {"1 byte", {1}, "it is 1 byte, and a board file is exactly 98 bytes"},
        {"97 bytes", Bytes(kStartingBytes.begin(), kStartingBytes.end() - 1),
         "it is 97 bytes, and a board file is exactly 98 bytes"},
        {"99 bytes", Bytes(99, 0), "it is 99 bytes, and a board file is exactly 98 bytes"},
        {"5 MB", Bytes(5 << 20, 0), "it is 5,242,880 bytes, and a board file is exactly 98 bytes"},
        {"a PNG", png, "it is 16 bytes, and a board file is exactly 98 bytes"},
        {"a PNG of 98 bytes", png_of_98,
         "the cell in column 1, row 1 (from the top left) holds 20617, which is neither a marble (1), a hole (0) nor "
         "outside the board (-1)"},
        {"a cell of 2 in the middle", with_cell(48, 0x02, 0x00),
         "the cell in column 4, row 4 (from the top left) holds 2, which is neither a marble (1), a hole (0) nor "
         "outside the board (-1)"},
        {"a cell of -2 last", with_cell(96, 0xFE, 0xFF),
         "the cell in column 7, row 7 (from the top left) holds -2, which is neither a marble (1), a hole (0) nor "
         "outside the board (-1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder dir;
        put_file(dir / "board", c.bytes);
        EXPECT_EQ(formats::board_file_problem((dir / "board").c_str()), c.problem);
        Cells cells = after_first_jump();
        EXPECT_EQ(formats::read_board((dir / "board").c_str(), cells.c), c.problem.empty() ? 1 : 0);
    }
    TempFolder dir;
    EXPECT_EQ(formats::board_file_problem((dir / "missing").c_str()), "it cannot be opened");
    fs::create_directory(dir / "folder");
    EXPECT_NE(formats::board_file_problem((dir / "folder").c_str()), "");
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
        TempFolder dir;
        fs::create_directory(dir / "sub");
        put_file(dir / "real", Bytes(formats::kBoardFileSize, 0));
        fs::create_symlink("../real", dir / "sub/hop");
        fs::create_symlink(c.points_to, dir / c.link);
        const auto before = dir.listing();

        ASSERT_EQ(formats::write_board((dir / c.link).c_str(), starting_position().c), 1);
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
        std::function<void(const TempFolder&)> make;
        std::function<bool(const TempFolder&)> untouched;
    } cases[] = {
        {"a folder", "board",
         [](const TempFolder& d) { fs::create_directory(d / "board"); },
         [](const TempFolder& d) { return fs::is_directory(d / "board") && fs::is_empty(d / "board"); }},
        {"a pipe", "board",
         [](const TempFolder& d) { ASSERT_EQ(mkfifo((d / "board").c_str(), 0600), 0); },
         [](const TempFolder& d) { return fs::is_fifo(d / "board"); }},
        {"a link to a folder", "board",
         [](const TempFolder& d) { fs::create_directory(d / "sub"); fs::create_symlink("sub", d / "board"); },
         [](const TempFolder& d) { return fs::is_symlink(d / "board") && fs::is_empty(d / "sub"); }},
        {"a loop of links", "board",
         [](const TempFolder& d) { fs::create_symlink("other", d / "board"); fs::create_symlink("board", d / "other"); },
         [](const TempFolder& d) { return fs::is_symlink(d / "board") && fs::is_symlink(d / "other"); }},
        {"a missing folder", "nowhere/board",
         [](const TempFolder&) {},
         [](const TempFolder& d) { return !fs::exists(d / "nowhere"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder dir;
        c.make(dir);
        const auto before = dir.listing();
        EXPECT_EQ(formats::write_board((dir / c.name).c_str(), starting_position().c), 0);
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
        TempFolder dir;
        if (c.old_file) put_file(dir / "board", old);
        const auto before = dir.listing();
        int saved;
        {
            const FileSizeLimit limit(c.limit_bytes);
            saved = formats::write_board((dir / "board").c_str(), starting_position().c);
        }
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(dir.listing(), before);
        if (c.old_file) {
            EXPECT_EQ(file_bytes(dir / "board"), old);
        }
    }
}

TEST(BoardFile, SavedFileHasTheModeOfTheFileItReplacesOrOfANewFile) {
    TempFolder dir;
    const mode_t old_mask = umask(022);
    put_file(dir / "kept", kStartingBytes);
    fs::permissions(dir / "kept", fs::perms(0640));
    const int replaced = formats::write_board((dir / "kept").c_str(), after_first_jump().c);
    const int created = formats::write_board((dir / "new").c_str(), after_first_jump().c);
    umask(old_mask);

    ASSERT_EQ(replaced, 1);
    ASSERT_EQ(created, 1);
    EXPECT_EQ(fs::status(dir / "kept").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(dir / "new").permissions(), fs::perms(0644));
}

// Runs `body` in a child process as a player without special rights, also
// when the tests run as root, to whom permission bits mean nothing; root
// first hands `folder` to that player. Gives the child's exit status,
// `kCouldNotDrop` when it could not become that player.
constexpr uid_t kNobody = 65534;
constexpr int kCouldNotDrop = 99;
int as_unprivileged_player(const TempFolder& folder, int (*body)(const char* folder)) {
    const bool root = geteuid() == 0;
    if (root) {
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) return kCouldNotDrop;
        }
        if (chown(folder.path().c_str(), kNobody, kNobody) != 0) return kCouldNotDrop;
    }
    const pid_t child = fork();
    if (child == 0) {
        if (root && (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
                     setresuid(kNobody, kNobody, kNobody) != 0)) {
            _exit(kCouldNotDrop);
        }
        _exit(body(folder.path().c_str()));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(BoardFile, SaveRefusesAFileThePlayerCannotWrite) {
    TempFolder dir;
    put_file(dir / "board", kStartingBytes);
    fs::permissions(dir / "board", fs::perms(0444));
    const auto before = dir.listing();
    const int saved = as_unprivileged_player(dir, [](const char* folder) {
        return formats::write_board((fs::path(folder) / "board").c_str(), after_first_jump().c);
    });
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(file_bytes(dir / "board"), kStartingBytes);
    EXPECT_EQ(dir.listing(), before);
}

// ---- The prompt in play: headless runs of the whole game ----


struct Play {
    std::vector<bgi::Frame> screens;  // before each key, then at the end
};

// Plays the game from its title screen with a key script, in `folder`.
Play play(const TempFolder& folder, const std::string& script) {
    formats::KeyScriptError error;
    const auto keys = formats::parse_key_script(script, error);
    if (!keys) throw std::runtime_error("bad key script: " + error.message);
    auto device = std::make_shared<devices::HeadlessDevice>(*keys);
    Play result;
    device->on_key_wait = [&result](const bgi::Frame& frame, std::int64_t) {
        result.screens.push_back(frame);
    };
    const InFolder in(folder.path());
    reset_game_state();
    pc::run([device](std::string&) { return device; }, game_main);
    return result;
}

Cells current_board() {
    Cells cells;
    std::copy(&board[0][0], &board[0][0] + 49, &cells.c[0][0]);
    return cells;
}

// The console row of the prompt: 8 x 16 cells from column 20 of row 2.
constexpr int kPromptLeft = 19 * 8, kPromptTop = 16, kPromptBottom = 31;

// The pixels in which two screens differ, for each pixel whether it counts.
int pixels_differing(const bgi::Frame& a, const bgi::Frame& b, const std::function<bool(int, int)>& counts) {
    int differing = 0;
    for (int py = 0; py < bgi::kScreenHeight; ++py) {
        for (int px = 0; px < bgi::kScreenWidth; ++px) {
            const std::size_t at = static_cast<std::size_t>(py * bgi::kScreenWidth + px);
            if (a[at] != b[at] && counts(px, py)) ++differing;
        }
    }
    return differing;
}

// True when the screens differ somewhere, and only within the given rows
// and columns of pixels.
bool differ_only_within(const bgi::Frame& a, const bgi::Frame& b, int left, int top, int right,
                        int bottom) {
    const auto inside = [=](int px, int py) { return px >= left && px <= right && py >= top && py <= bottom; };
    return pixels_differing(a, b, inside) > 0 && pixels_differing(a, b, std::not_fn(inside)) == 0;
}

// The strip a successful or cancelled prompt paints cyan.
bool outside_the_wiped_strip(int px, int py) { return px < 20 || px > 400 || py < 17 || py > 40; }

// Title screen, then the cursor from (320, 100) down one hole and the marble
// there jumped down into the centre.
constexpr const char* kFirstJump = "Space Down Enter Down ";
// Screens of a run that goes on with a save or load key, "board" and one
// more key: before the save or load key, and before the key after the name.
constexpr std::size_t kBeforePrompt = 4, kAfterPrompt = kBeforePrompt + 1 + 5 + 1;

Cells after_jump_down() {
    Cells cells = starting_position();
    cells.c[3][1] = 0;
    cells.c[3][2] = 0;
    cells.c[3][3] = 1;
    return cells;
}

Bytes jumped_down_bytes() {
    Bytes bytes = kStartingBytes;
    bytes[44] = 0x00;  // column 3, row 1
    bytes[46] = 0x00;  // column 3, row 2
    bytes[48] = 0x01;  // column 3, row 3
    return bytes;
}

TEST(SavePrompt, EverySaveKeyWritesTheBoardAndWipesThePrompt) {
    for (const char* key : {"S", "s", "Del"}) {
        SCOPED_TRACE(key);
        TempFolder dir;
        const Play run = play(dir, std::string(kFirstJump) + key + " \"board\" Enter Space");
        ASSERT_EQ(current_board(), after_jump_down());
        EXPECT_EQ(file_bytes(dir / "board"), jumped_down_bytes());
        // The screen is the one before the save key again.
        ASSERT_GT(run.screens.size(), kAfterPrompt);
        EXPECT_EQ(run.screens[kAfterPrompt], run.screens[kBeforePrompt]);
    }
}

TEST(SavePrompt, LoadRestoresEveryCellButNotTheCursorOrTheColour) {
    for (const char* key : {"L", "l"}) {
        SCOPED_TRACE(key);
        TempFolder dir;
        // Saved at the start; then a jump, a new colour and a cursor move.
        play(dir, std::string("Space S \"board\" Enter Down Enter Down + Left ") + key + " \"board\" Enter Space");
        EXPECT_EQ(current_board(), starting_position());
        EXPECT_EQ(marble, 32);
        EXPECT_EQ(x, 280);
        EXPECT_EQ(y, 220);
        EXPECT_EQ(marble_color, 13);
    }
}

TEST(SavePrompt, LoadDrawsTheLoadedBoardAndWipesThePrompt) {
    TempFolder dir;
    // The start in colour 13, cursor on its first hole, drawn without a load...
    const Play plain = play(dir, "Space + Space");
    // ...and reached again by loading the start after a jump.
    const Play loaded = play(dir, "Space S \"board\" Enter Down Enter Down + Up Up Up L \"board\" Enter Space");
    ASSERT_EQ(plain.screens.size(), 4u);  // one before each key, one at the end
    ASSERT_FALSE(loaded.screens.empty());
    EXPECT_EQ(loaded.screens[loaded.screens.size() - 2], plain.screens[2]);
}

TEST(SavePrompt, EnterOnAnEmptyLineKeepsWaitingForAName) {
    TempFolder dir;
    play(dir, "Space S Enter Space Enter \"board\" Enter");
    EXPECT_EQ(file_bytes(dir / "board"), kStartingBytes);
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"board"});
}

TEST(SavePrompt, SecondWordOfANameIsTakenByTheNextPromptWithoutWaiting) {
    for (const char* between : {"Space", "Tab", "Space Tab Space"}) {
        SCOPED_TRACE(between);
        TempFolder dir;
        // Were the second prompt to wait, the blank after it would be all it got.
        play(dir, std::string("Space S \"one\" ") + between + " \"two\" Enter Down Enter Down S Space");
        EXPECT_EQ(dir.listing(), (std::vector<std::string>{"one", "two"}));
        EXPECT_EQ(file_bytes(dir / "one"), kStartingBytes);
        EXPECT_EQ(file_bytes(dir / "two"), jumped_down_bytes());
    }
}

TEST(SavePrompt, NameTakesUpTo255CharactersAndTheRestWaitsForTheNextPrompt) {
    TempFolder dir;
    play(dir, "Space S a*260 Enter S Space");
    EXPECT_EQ(dir.listing(), (std::vector<std::string>{"aaaaa", std::string(255, 'a')}));
}

TEST(SavePrompt, AnEndedPromptLeavesNoPixelChangedOutsideTheStripWhateverTheNameRanOver) {
    const struct {
        const char* label;
        const char* key;
        int name_length;
        const char* end;  // the key that ends the name
    } cases[] = {
        {"a save of 200 characters", "S", 200, "Enter"},
        {"a save of 255 characters", "S", 255, "Enter"},
        {"a load of 200 characters", "L", 200, "Enter"},
        {"Esc after 255 characters", "L", 255, "Esc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder dir;
        const std::string name(static_cast<std::size_t>(c.name_length), 'w');
        put_file(dir / name, kStartingBytes);
        const Play run = play(dir, std::string("Space ") + c.key + " w*" + std::to_string(c.name_length) + " " + c.end +
                                       " Space");
        const std::size_t before = 1, after = before + 1 + name.size() + 1;
        ASSERT_EQ(run.screens.size(), after + 2);
        // The name ran over the frame and the panels' title bars while it was typed...
        const bgi::Frame& typed = run.screens[after - 1];
        EXPECT_GT(pixels_differing(run.screens[before], typed, [](int, int py) { return py >= 64; }), 0);
        // ...and nothing of it is left once the prompt is over.
        EXPECT_EQ(pixels_differing(run.screens[before], run.screens[after], outside_the_wiped_strip), 0);
        EXPECT_EQ(run.screens[after], run.screens[before]);
    }
}

TEST(SavePrompt, AFailedPromptShowsOnlyItsOwnNameWhateverCameBefore) {
    const struct {
        const char* label;
        const char* keys;  // the last prompt fails on "nope", a folder
    } cases[] = {
        {"after three failed loads", "L w*120 Enter L \"missing\" Enter L \"nowhere/board\" Enter L \"nope\" Enter"},
        {"after failed saves", "S \"nowhere/one\" Enter S \"nope\" Enter"},
        {"taking the second word of a saved name", "S \"board nope\" Enter L"},
        {"taking the word after a Tab", "S \"board\" Tab \"nope\" Enter L"},
        {"taking the rest of a long name", "S w*255 \"nope\" Enter L"},
    };
    TempFolder dir;
    fs::create_directory(dir / "nope");
    // Each run ends with a blank: the screen before it is the one to compare.
    const auto last_prompt_left = [](const Play& run) { return run.screens.at(run.screens.size() - 2); };
    const Play single = play(dir, "Space L \"nope\" Enter Space");
    // The prompt and the name are still there, on the line of the prompt.
    EXPECT_TRUE(differ_only_within(single.screens.at(1), last_prompt_left(single), kPromptLeft, kPromptTop,
                                   kPromptLeft + 8 * 15 - 1, kPromptBottom));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(last_prompt_left(play(dir, std::string("Space ") + c.keys + " Space")), last_prompt_left(single));
    }
    // A prompt that works after the failed ones leaves the screen as it was before them.
    const Play mended = play(dir, std::string("Space ") + cases[0].keys + " S \"board\" Enter Space");
    EXPECT_EQ(last_prompt_left(mended), mended.screens.at(1));
}

TEST(SavePrompt, BackspaceTakesBackTheLastTypedCharacter) {
    TempFolder dir;
    play(dir, "Space S \"boarx\" Backspace \"d\" Enter");
    EXPECT_EQ(dir.listing(), std::vector<std::string>{"board"});
}

TEST(SavePrompt, EscCancelsThePromptWithNothingReadOrWritten) {
    for (const char* key : {"S", "L"}) {
        SCOPED_TRACE(key);
        TempFolder dir;
        put_file(dir / "board", kStartingBytes);
        const Play run = play(dir, std::string(kFirstJump) + key + " \"board\" Esc Space");
        EXPECT_EQ(current_board(), after_jump_down());
        EXPECT_EQ(file_bytes(dir / "board"), kStartingBytes);
        EXPECT_EQ(dir.listing(), std::vector<std::string>{"board"});
        // Wiped as after a success: the screen is the one before the key.
        ASSERT_GT(run.screens.size(), kAfterPrompt);
        EXPECT_EQ(run.screens[kAfterPrompt], run.screens[kBeforePrompt]);
    }
}

TEST(SavePrompt, RefusedFileLeavesBoardAndScreenButThePromptAndName) {
    Bytes longer = kStartingBytes;
    longer.push_back(0);
    const struct {
        const char* label;
        const char* key;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"load of a missing file", "L", [](const fs::path&) {}},
        {"load of a folder", "L", [](const fs::path& p) { fs::create_directory(p); }},
        {"load of 0 bytes", "L", [](const fs::path& p) { put_file(p, {}); }},
        {"load of 97 bytes", "L",
         [](const fs::path& p) { put_file(p, Bytes(kStartingBytes.begin(), kStartingBytes.end() - 1)); }},
        {"load of 99 bytes", "L", [&longer](const fs::path& p) { put_file(p, longer); }},
        {"load of a cell of 2", "L", [](const fs::path& p) { put_file(p, with_cell(28, 0x02, 0x00)); }},
        {"load of a cell of -2", "L", [](const fs::path& p) { put_file(p, with_cell(28, 0xFE, 0xFF)); }},
        {"load of a cell of 0x0100", "L", [](const fs::path& p) { put_file(p, with_cell(28, 0x00, 0x01)); }},
        {"save over a folder", "S", [](const fs::path& p) { fs::create_directory(p); }},
        {"save over a pipe", "S", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    };
    const std::string prompt = "File name: board";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder dir;
        c.make(dir / "board");
        const auto files = dir.listing();
        const Play run = play(dir, std::string(kFirstJump) + c.key + " \"board\" Enter Space");
        EXPECT_EQ(current_board(), after_jump_down());
        EXPECT_EQ(dir.listing(), files);
        ASSERT_GT(run.screens.size(), kAfterPrompt);
        EXPECT_TRUE(differ_only_within(run.screens[kBeforePrompt], run.screens[kAfterPrompt], kPromptLeft, kPromptTop,
                                       kPromptLeft + 8 * static_cast<int>(prompt.size()) - 1, kPromptBottom));
    }
}

// Where a dialog text in TRIPLEX_FONT size 1 at (text_x, 180) puts its ink.
const char* text_drawn;
int text_x;
std::vector<std::size_t> ink_of(const char* text, int at_x) {
    text_drawn = text;
    text_x = at_x;
    auto device = std::make_shared<devices::HeadlessDevice>();
    pc::run([device](std::string&) { return device; }, [] {
        int driver = bgi::DETECT, mode = 0;
        bgi::initgraph(&driver, &mode, "");
        bgi::setfillstyle(bgi::SOLID_FILL, bgi::WHITE);
        bgi::bar(0, 0, 640, 480);
        bgi::setcolor(bgi::BLACK);
        bgi::settextstyle(bgi::TRIPLEX_FONT, bgi::HORIZ_DIR, 1);
        bgi::outtextxy(text_x, 180, text_drawn);
    });
    std::vector<std::size_t> ink;
    for (std::size_t at = 0; at < bgi::screen().size(); ++at) {
        if (bgi::screen()[at] == bgi::BLACK) ink.push_back(at);
    }
    return ink;
}

TEST(SavePrompt, LoadedBoardWithNoJumpLeftGoesStraightToTheRatingOfItsMarbles) {
    Cells one = filled_with(0);
    one.c[3][3] = 1;
    Cells two = filled_with(0);
    two.c[2][0] = 1;
    two.c[4][6] = 1;
    const struct {
        const char* label;
        Cells board;
        std::int16_t marbles;
        const char* rating;
        int rating_x;
    } cases[] = {
        {"one marble", one, 1, "You Are Intelligent !", 230},
        {"two marbles apart", two, 2, "    Wonderful !", 255},
        {"no marble", filled_with(0), 0, " Try Again !", 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder dir;
        ASSERT_EQ(formats::write_board((dir / "board").c_str(), c.board.c), 1);
        const Play run = play(dir, "Space L \"board\" Enter Space");
        EXPECT_EQ(current_board(), c.board);
        EXPECT_EQ(marble, c.marbles);
        // The key after the name is the one the rating waits for.
        const std::size_t before_rating_key = 1 + 1 + 5 + 1;
        ASSERT_GT(run.screens.size(), before_rating_key);
        const bgi::Frame& shown = run.screens[before_rating_key];
        const auto ink = ink_of(c.rating, c.rating_x);
        ASSERT_FALSE(ink.empty());
        EXPECT_TRUE(std::all_of(ink.begin(), ink.end(), [&shown](std::size_t at) { return shown[at] == bgi::BLACK; }));
    }
}

}  // namespace
