// The classic boards that come with the page, and which of them the player's folder lost.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/board_folder.h"

namespace {

namespace fs = std::filesystem;

class ClassicBoards : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("pelligran-boards-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "from");
        fs::create_directories(root_ / "to");
    }
    void TearDown() override { fs::remove_all(root_); }

    static void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path root_;
};

using Names = std::vector<std::string>;

TEST_F(ClassicBoards, OnlyBoardFilesCountAndEachIsMissingChangedOrKept) {
    write(root_ / "from/cross.board", "classic cross");
    write(root_ / "from/plus.board", "classic plus");
    write(root_ / "from/arrow.board", "classic arrow");
    write(root_ / "from/diamond.board", "classic diamond");
    write(root_ / "from/README", "not a board");
    fs::create_directory(root_ / "from/folder.board");
    write(root_ / "to/plus.board", "the player's own");
    write(root_ / "to/arrow.board", "classic arrow");
    write(root_ / "to/diamond.board", "classic diamond, and more");

    const auto lost = formats::lost_classic_boards((root_ / "from").string(), (root_ / "to").string());
    EXPECT_EQ(lost.missing, Names{"cross.board"});
    EXPECT_EQ(lost.changed, (Names{"diamond.board", "plus.board"}));
    // Nothing is copied: the page stores what it puts back.
    EXPECT_FALSE(fs::exists(root_ / "to/cross.board"));
    EXPECT_EQ(read(root_ / "to/plus.board"), "the player's own");
}

TEST_F(ClassicBoards, AMissingFolderHasLostNothing) {
    const auto lost = formats::lost_classic_boards((root_ / "none").string(), (root_ / "to").string());
    EXPECT_TRUE(lost.missing.empty());
    EXPECT_TRUE(lost.changed.empty());
}

}  // namespace
