#include "hint.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <system_error>
#include <utility>

#include "formats/files.h"
#include "formats/sha256.h"
#include "screenshot.h"
#include "solver/board64.h"
#include "solver/hint.h"
#include "solver/winnable_table.h"

#ifdef _WIN32
#include "devices/win32/win32_device.h"
#endif

#if !defined(PELLIGRAN_DATADIR) || !defined(PELLIGRAN_TABLE_SIZE) || !defined(PELLIGRAN_TABLE_SHA256)
#error "the build names the data folder and the census table's size and SHA-256"
#endif

namespace program {

namespace {

constexpr TableDigest kBuiltTable{PELLIGRAN_TABLE_SIZE, PELLIGRAN_TABLE_SHA256};

// Answers kept: far more boards than a game shows, a few kilobytes.
constexpr std::size_t kKeptAnswers = 256;

struct InstalledTable {
    std::string bytes;
    solve::WinnableTable table{{}};
};

// The table the hint answers from: the build's, or an empty one, and the
// search answers alone. Made at the first F1 and never destroyed, so that
// a search still running while the process exits never reads a table gone.
const solve::WinnableTable& installed_table() {
    static const InstalledTable& installed = *[] {
#ifdef _WIN32
        const auto program = path_of_utf8(devices::program_folder() + "pelligran.exe");
#else
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
#endif
        auto* read = new InstalledTable;
        const std::string refused = read_table(table_places(program, PELLIGRAN_DATADIR), kBuiltTable, read->bytes);
        if (!refused.empty()) std::fprintf(stderr, "pelligran: %s; the hint searches without it\n", refused.c_str());
        read->table = solve::WinnableTable(
            std::span(reinterpret_cast<const unsigned char*>(read->bytes.data()), read->bytes.size()));
        return read;
    }();
    return installed.table;
}

std::string named(const std::filesystem::path& place) { return formats::printable(utf8_name(place)); }

// Why what the read of `place` gave, its errno and bytes, is not the table
// `expected` describes; nothing when it is.
std::string refusal(const std::filesystem::path& place, int error, const std::string& bytes,
                    const TableDigest& expected) {
    const std::string table = "the census table " + named(place);
    const std::string size = std::to_string(expected.size) + " bytes of the one this game was built with";
    if (error == EINVAL) return table + " is no regular file";
    if (error == EFBIG) return table + " has more than the " + size;
    if (error != 0) return "cannot read " + table + ": " + std::strerror(error);
    if (bytes.size() != expected.size) {
        return table + " has " + std::to_string(bytes.size()) + " bytes, not the " + size;
    }
    if (formats::sha256_hex(bytes) != expected.sha256) {
        return table + " is not the one this game was built with: its SHA-256 differs";
    }
    return {};
}

}  // namespace

std::vector<std::filesystem::path> table_places(const std::filesystem::path& program, const char* data_dir) {
    std::vector<std::filesystem::path> places;
#ifdef _WIN32
    // Windows keeps a program's files beside it.
    if (program.has_parent_path()) places.push_back(program.parent_path() / "winnable.table");
#endif
    if (program.has_parent_path()) {
        places.push_back(program.parent_path().parent_path() / "share/pelligran/winnable.table");
        places.push_back(program.parent_path() / "share/pelligran/winnable.table");
    }
    places.push_back(std::filesystem::path(data_dir) / "winnable.table");
    return places;
}

std::string read_table(const std::vector<std::filesystem::path>& places, const TableDigest& expected,
                       std::string& bytes) {
    for (const auto& place : places) {
        // A larger file is read no further than the table's size.
        const int error = formats::read_regular_file(utf8_name(place), expected.size, bytes);
        if (error == ENOENT || error == ENOTDIR) continue;
        std::string refused = refusal(place, error, bytes, expected);
        if (!refused.empty()) bytes.clear();
        return refused;
    }
    std::string looked;
    for (std::size_t i = 0; i < places.size(); ++i)
        looked += (i == 0 ? "" : i + 1 == places.size() ? " or " : ", ") + named(places[i]);
    return "no census table at " + looked;
}

std::string hint(const Cells& cells, const std::atomic<bool>& stop) {
    const solve::SearchBound bound{solve::kSearchBound.positions, &stop};
    return solve::hint_text(solve::hint_for(solve::board_from_cells(cells), &installed_table(), bound));
}

HintWorker::HintWorker(Answer answer) : answer_(std::move(answer)) {}

HintWorker::~HintWorker() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
        stop_ = true;
    }
    asked_.notify_one();
    if (thread_.joinable()) thread_.join();
}

HintWorker::Board HintWorker::board_of(const view::GameView& shown) {
    Board board;
    std::memcpy(board.cells, shown.board, sizeof board.cells);
    return board;
}

std::optional<std::string> HintWorker::ask(const view::GameView& shown) {
    const Board board = board_of(shown);
    {
        const std::lock_guard lock(mutex_);
        if (const auto kept = answers_.find(board); kept != answers_.end()) return kept->second;
        if (answering_ == board && !stop_) return std::nullopt;
        wanted_ = board;
        if (answering_) stop_ = true;
        if (!thread_.joinable()) thread_ = std::thread(&HintWorker::work, this);
    }
    asked_.notify_one();
    return std::nullopt;
}

std::optional<std::string> HintWorker::known(const view::GameView& shown) {
    const std::lock_guard lock(mutex_);
    if (const auto kept = answers_.find(board_of(shown)); kept != answers_.end()) return kept->second;
    return std::nullopt;
}

void HintWorker::call_when_answered(std::function<void()> wake) {
    const std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

// One board at a time: the one wanted last. An answer cut short because
// another board was wanted meanwhile is no answer, and is dropped.
void HintWorker::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [&] { return ending_ || wanted_; });
        if (ending_) return;
        answering_ = std::exchange(wanted_, std::nullopt);
        stop_ = false;
        const Board board = *answering_;
        lock.unlock();
        std::string answer = answer_(board.cells, stop_);
        lock.lock();
        answering_.reset();
        if (!stop_) keep(board, std::move(answer));
    }
}

void HintWorker::keep(const Board& board, std::string answer) {
    if (kept_in_order_.size() == kKeptAnswers) {
        answers_.erase(kept_in_order_.front());
        kept_in_order_.pop_front();
    }
    answers_.emplace(board, std::move(answer));
    kept_in_order_.push_back(board);
    // Under the lock, so that no call comes once call_when_answered({}) returned.
    if (wake_) wake_();
}

}  // namespace program
