// F1's hint in the window: where the census table is looked for, and that
// only the table the build made is taken, never waiting on what stands in
// its place.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hint.h"

namespace {

namespace fs = std::filesystem;

const program::TableDigest kBuilt{PELLIGRAN_TABLE_SIZE, PELLIGRAN_TABLE_SHA256};

std::string real_table() {
    std::ifstream in(PELLIGRAN_WINNABLE_TABLE, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void put_word(std::string& bytes, std::size_t at, std::uint32_t word) {
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(word >> (8 * i));
}

class HintTable : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pelligran-hint-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }

    fs::path dir_;
};

TEST(HintPlaces, AreBesideThePrefixThenBesideTheProgramThenTheDataFolder) {
    EXPECT_EQ(program::table_places("/usr/games/pelligran", "/usr/local/share/pelligran"),
              (std::vector<fs::path>{"/usr/share/pelligran/winnable.table", "/usr/games/share/pelligran/winnable.table",
                                     "/usr/local/share/pelligran/winnable.table"}));
    EXPECT_EQ(program::table_places("/src/build/pelligran", "/usr/local/share/pelligran"),
              (std::vector<fs::path>{"/src/share/pelligran/winnable.table", "/src/build/share/pelligran/winnable.table",
                                     "/usr/local/share/pelligran/winnable.table"}));
    // Where the program could not be found, the data folder alone.
    EXPECT_EQ(program::table_places("", "/usr/local/share/pelligran"),
              (std::vector<fs::path>{"/usr/local/share/pelligran/winnable.table"}));
}

TEST_F(HintTable, TakesTheBuildsTableAndRefusesAnythingElseWithoutWaitingOnIt) {
    const std::string real = real_table();
    ASSERT_EQ(real.size(), kBuilt.size);
    const auto damaged = [&](const std::function<void(std::string&)>& damage) {
        std::string bytes = real;
        damage(bytes);
        return bytes;
    };
    const auto made = [&](const char* name, const std::string& bytes) { return write(name, bytes); };
    const auto fifo = [&](const char* name) {
        const fs::path path = dir_ / name;
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path;
    };
    const auto link_to_fifo = [&] {
        const fs::path path = dir_ / "link";
        fs::create_symlink(fifo("linked fifo"), path);
        return path;
    };
    const auto folder = [&] {
        fs::create_directory(dir_ / "folder");
        return dir_ / "folder";
    };
    const std::string not_the_builds = " is not the one this game was built with: its SHA-256 differs";
    const struct {
        const char* label;
        std::function<fs::path()> place;
        std::string refused;  // after the place's name; empty: taken
    } cases[] = {
        {"the build's table", [&] { return made("table", real); }, ""},
        {"a FIFO", [&] { return fifo("fifo"); }, " is no regular file"},
        {"a link to a FIFO", link_to_fifo, " is no regular file"},
        {"a folder", folder, " is no regular file"},
        {"a device", [] { return fs::path("/dev/zero"); }, " is no regular file"},
        {"the rest zeroed behind the header",
         [&] { return made("zeroed", damaged([](std::string& b) { std::fill(b.begin() + 12, b.end(), '\0'); })); },
         not_the_builds},
        {"50 bytes flipped", [&] {
             return made("flipped", damaged([](std::string& b) {
                             std::mt19937 flips(50);
                             for (int i = 0; i < 50; ++i) b[flips() % b.size()] ^= '\xFF';
                         }));
         },
         not_the_builds},
        {"a level's fewest 0", [&] { return made("fewest0", damaged([](std::string& b) { put_word(b, 272, 0); })); },
         not_the_builds},
        {"a level's fewest 0xFFFFFFFF",
         [&] { return made("fewest-1", damaged([](std::string& b) { put_word(b, 272, 0xFFFFFFFF); })); },
         not_the_builds},
        {"200 levels", [&] { return made("levels", damaged([](std::string& b) { put_word(b, 4, 200); })); },
         not_the_builds},
        {"a byte short", [&] { return made("short", real.substr(1)); },
         " has " + std::to_string(real.size() - 1) + " bytes, not the " + std::to_string(real.size()) +
             " bytes of the one this game was built with"},
        {"a byte long", [&] { return made("long", real + "x"); },
         " has more than the " + std::to_string(real.size()) + " bytes of the one this game was built with"},
        {"empty", [&] { return made("empty", ""); },
         " has 0 bytes, not the " + std::to_string(real.size()) + " bytes of the one this game was built with"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path place = c.place();
        std::string bytes = "left over";
        const std::string refused = program::read_table({dir_ / "missing", place}, kBuilt, bytes);
        if (c.refused.empty()) {
            EXPECT_EQ(refused, "");
            EXPECT_TRUE(bytes == real);
        } else {
            EXPECT_EQ(refused, "the census table " + place.string() + c.refused);
            EXPECT_EQ(bytes, "");
        }
    }
}

TEST_F(HintTable, TheFirstPlaceWithAFileDecidesAndNoneAtAllIsSaid) {
    const fs::path good = write("good", real_table()), bad = write("bad", "PGWT");
    std::string bytes;
    EXPECT_EQ(program::read_table({dir_ / "missing", dir_ / "no-folder/winnable.table", good}, kBuilt, bytes), "");
    EXPECT_EQ(bytes.size(), kBuilt.size);
    EXPECT_NE(program::read_table({bad, good}, kBuilt, bytes), "");
    EXPECT_EQ(bytes, "");
    // A link to nothing is no file there.
    fs::create_symlink(dir_ / "gone", dir_ / "dangling");
    EXPECT_EQ(program::read_table({dir_ / "dangling", dir_ / "a", dir_ / "b"}, kBuilt, bytes),
              "no census table at " + (dir_ / "dangling").string() + ", " + (dir_ / "a").string() + " or " +
                  (dir_ / "b").string());
    EXPECT_EQ(program::read_table({dir_ / "a"}, kBuilt, bytes), "no census table at " + (dir_ / "a").string());
}

TEST_F(HintTable, AFileItCannotReadIsRefusedWithTheSystemsReason) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const fs::path locked = write("locked", real_table());
    fs::permissions(locked, fs::perms::none);
    std::string bytes;
    EXPECT_EQ(program::read_table({locked}, kBuilt, bytes),
              "cannot read the census table " + locked.string() + ": Permission denied");
}

}  // namespace
