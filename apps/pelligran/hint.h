// F1's answer in the window: the solver's hint for the game's board, from the
// census table the build made, checked before use, or from the bounded
// search alone without it; found on a thread of its own, so that the game
// never waits for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "devices/hint_title.h"
#include "view/game_view.h"

namespace program {

// Where the census table may be, in the order looked at: beside the
// program's prefix (PREFIX/bin/pelligran, PREFIX/share/pelligran), beside
// the program in its build folder (BUILD/pelligran, BUILD/share/pelligran),
// then the data folder the build was configured with.
std::vector<std::filesystem::path> table_places(const std::filesystem::path& program, const char* data_dir);

// What the table is that the build made: its size and SHA-256.
struct TableDigest {
    std::size_t size;
    std::string_view sha256;
};

// The table at the first of `places` where there is a file, into `bytes`,
// when it is the one `expected` describes: a regular file, opened without
// waiting on it, of its size and digest. Otherwise `bytes` is empty and the
// result says what was found instead, or that nothing was.
std::string read_table(const std::vector<std::filesystem::path>& places, const TableDigest& expected,
                       std::string& bytes);

using Cells = std::int16_t[7][7];

// The hint's sentence for the board of the game's `cells`, the search
// stopping at its next position once `stop` is set. The table is read at
// the first call; one that is not the build's is refused with a line on
// standard error, and the search answers alone.
std::string hint(const Cells& cells, const std::atomic<bool>& stop);

// The answers for boards, one search at a time, on a thread started at the
// first question. Asking about another board ends the search under way; the
// last answer for each board is kept, so that asking again answers at once.
class HintWorker final : public devices::Hints {
public:
    using Answer = std::function<std::string(const Cells& cells, const std::atomic<bool>& stop)>;

    explicit HintWorker(Answer answer);
    // Ends the search under way, at its next position, and the thread.
    ~HintWorker() override;
    HintWorker(const HintWorker&) = delete;
    HintWorker& operator=(const HintWorker&) = delete;

    std::optional<std::string> ask(const view::GameView& shown) override;
    std::optional<std::string> known(const view::GameView& shown) override;
    void call_when_answered(std::function<void()> wake) override;

private:
    // A board as a key of the answers.
    struct Board {
        Cells cells;
        auto operator<=>(const Board&) const = default;
    };
    static Board board_of(const view::GameView& shown);
    void work();
    void keep(const Board& board, std::string answer);

    Answer answer_;
    std::mutex mutex_;  // over what follows
    std::function<void()> wake_;
    std::condition_variable asked_;
    std::optional<Board> wanted_;     // the board to answer next
    std::optional<Board> answering_;  // the board whose search runs
    std::atomic<bool> stop_{false};   // the search that runs is no longer wanted
    bool ending_ = false;
    std::map<Board, std::string> answers_;
    std::deque<Board> kept_in_order_;  // the oldest goes first once there are too many
    std::thread thread_;
};

}  // namespace program
