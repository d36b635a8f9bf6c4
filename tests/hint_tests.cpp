// F1's hint in the window: where the census table is looked for, that only
// the table the build made is taken, never waiting on what stands in its
// place, and the worker that answers off the game's thread, one board at a
// time, keeping its answers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <semaphore>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hint.h"
#include "temp_folder.h"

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
    fs::path write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }

    const TempFolder folder_{"pelligran-hint"};
    const fs::path dir_ = folder_.path();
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

// ---- The worker

// A view of a board of its own: the start with `hole` empty.
view::GameView board_view(int hole) {
    view::GameView shown;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) shown.board[c][r] = static_cast<std::int16_t>(7 * c + r == hole ? 0 : 1);
    return shown;
}

// The worker's word that an answer has come, as a window is woken by it.
struct Answered {
    std::counting_semaphore<512> came{0};

    explicit Answered(program::HintWorker& worker) { worker.call_when_answered([this] { came.release(); }); }
    // An event, with a limit far beyond any answer here only so that a
    // fault fails the test.
    bool wait() { return came.try_acquire_for(std::chrono::seconds(30)); }
};

// An answer that waits to be let go, as a long search does, or for its
// stop; it counts its calls and how many run at once.
struct HeldAnswer {
    std::counting_semaphore<64> started{0}, let_go{0};
    std::atomic<int> calls{0}, running{0}, most_running{0};

    program::HintWorker::Answer function() {
        return [this](const program::Cells& cells, const std::atomic<bool>& stop) {
            ++calls;
            most_running = std::max(most_running.load(), ++running);
            started.release();
            while (!stop && !let_go.try_acquire()) std::this_thread::yield();
            --running;
            return stop ? std::string("cut short") : "answer for " + std::to_string(hole_of(cells));
        };
    }
    static int hole_of(const program::Cells& cells) {
        for (int c = 0; c < 7; ++c)
            for (int r = 0; r < 7; ++r)
                if (cells[c][r] == 0) return 7 * c + r;
        return -1;
    }
};

TEST(HintWorker, AnswersOffTheAskersThreadAndAgainAtOnce) {
    HeldAnswer held;
    program::HintWorker worker(held.function());
    Answered answered(worker);
    EXPECT_EQ(worker.ask(board_view(24)), std::nullopt);
    held.started.acquire();
    // Asked again while it searches: the same search goes on.
    EXPECT_EQ(worker.ask(board_view(24)), std::nullopt);
    EXPECT_EQ(worker.known(board_view(24)), std::nullopt);
    held.let_go.release();
    ASSERT_TRUE(answered.wait());
    EXPECT_EQ(worker.known(board_view(24)), "answer for 24");
    EXPECT_EQ(worker.ask(board_view(24)), "answer for 24");
    EXPECT_EQ(held.calls, 1);
    // Told once, and never again once the window has gone.
    EXPECT_FALSE(answered.came.try_acquire());
    worker.call_when_answered({});
    worker.ask(board_view(3));
    held.started.acquire();
    held.let_go.release();
    while (worker.known(board_view(3)) == std::nullopt) std::this_thread::yield();
    EXPECT_FALSE(answered.came.try_acquire());
}

TEST(HintWorker, AnotherBoardEndsTheSearchUnderWayWhoseAnswerIsDropped) {
    HeldAnswer held;
    program::HintWorker worker(held.function());
    Answered answered(worker);
    worker.ask(board_view(24));
    held.started.acquire();
    worker.ask(board_view(3));
    held.started.acquire();  // the second search began: the first was stopped for it
    held.let_go.release();
    ASSERT_TRUE(answered.wait());
    EXPECT_EQ(worker.known(board_view(3)), "answer for 3");
    EXPECT_EQ(worker.known(board_view(24)), std::nullopt);
    EXPECT_EQ(held.most_running, 1);
    // The board of the search that was stopped is searched anew.
    EXPECT_EQ(worker.ask(board_view(24)), std::nullopt);
    held.started.acquire();
    held.let_go.release();
    ASSERT_TRUE(answered.wait());
    EXPECT_EQ(worker.known(board_view(24)), "answer for 24");
    EXPECT_EQ(held.calls, 3);
}

TEST(HintWorker, GoesWithoutWaitingForTheSearchUnderWay) {
    HeldAnswer held;
    {
        program::HintWorker worker(held.function());
        worker.ask(board_view(24));
        held.started.acquire();
    }  // never let go: only the stop ends the search
    EXPECT_EQ(held.running, 0);
    // A worker never asked starts no thread and goes at once too.
    const program::HintWorker unasked(held.function());
}

TEST(HintWorker, KeepsTheAnswersOfTheLastBoardsAsked) {
    std::atomic<int> calls{0};
    program::HintWorker worker([&](const program::Cells& cells, const std::atomic<bool>&) {
        ++calls;
        return std::to_string(cells[0][0]);
    });
    Answered answered(worker);
    // Boards told apart by the first nine cells, n in binary.
    const auto board = [](int n) {
        view::GameView shown = board_view(-1);
        for (int i = 0; i < 9; ++i) shown.board[i / 7][i % 7] = static_cast<std::int16_t>(n >> i & 1);
        return shown;
    };
    for (int n = 0; n < 300; ++n) {
        ASSERT_EQ(worker.ask(board(n)), std::nullopt);
        ASSERT_TRUE(answered.wait());
        ASSERT_NE(worker.known(board(n)), std::nullopt) << n;
    }
    EXPECT_EQ(calls, 300);
    // The last 256 answer at once; the oldest were let go.
    EXPECT_NE(worker.ask(board(299)), std::nullopt);
    EXPECT_NE(worker.ask(board(44)), std::nullopt);
    EXPECT_EQ(worker.ask(board(43)), std::nullopt);
}

}  // namespace
