// The name a board file brought into the page is given: one the game's
// file-name prompt reads back whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/board_name.h"
#include "game/game.h"
#include "game_fixture.h"
#include "in_folder.h"

namespace {

namespace fs = std::filesystem;
using formats::prompt_name_for;

const std::string k300(300, 'a');

// A name, or text typed, and what it gives the prompt.
struct Spelled {
    const char* label;
    std::string name;
    std::string expected;
};

const Spelled kNames[] = {
    {"a name the prompt takes", "game1", "game1"},
    {"punctuation the keys type", "a-b_c.d+e~f!@#$%^&()[]{};',=", "a-b_c.d+e~f!@#$%^&()[]{};',="},
    {"dots inside", "a..b", "a..b"},
    {"a blank", "my board", "my_board"},
    {"a run of blanks and Tabs", "my \t  board", "my_board"},
    {"blanks around", "  padded\t", "padded"},
    {"a control character", "a\x01z", "a_z"},
    {"an accented letter", "caf\xc3\xa9.board", "cafe.board"},
    {"an accent written after its letter", "cafe\xcc\x81.board", "cafe.board"},
    {"letters spelled with two", "Stra\xc3\x9f" "e \xc3\x86sir \xc5\x92uvre", "Strasse_AEsir_OEuvre"},
    {"Latin Extended-A", "\xc5\xbd" "lu\xc5\xa5ou\xc4\x8dk\xc3\xbd k\xc5\xaf\xc5\x88 \xc5\x81\xc3\xb3" "d\xc5\xba",
     "Zlutoucky_kun_Lodz"},
    {"the first and last letters spelled", "\xc3\x80\xc5\xbf", "As"},
    {"a sign without a spelling", "a\xc3\xb7" "b", "a_b"},
    {"letters no key types", "\xe6\xa3\x8b\xe7\x9b\x98.board", "_.board"},
    {"an emoji", "win\xf0\x9f\x8e\x89", "win_"},
    {"bytes that are no UTF-8", "\xff\xfe" "x\xc0\xaf", "_x_"},
    {"a cut-off sequence", "x\xe6\xa3", "x_"},
    {"a leading dot", ".hidden", "hidden"},
    {"leading dots", "...x", "x"},
    {"a path up", "../x", "x"},
    {"a path", "a/b/c.board", "c.board"},
    {"a Windows path", "C:\\Users\\me\\x.board", "x.board"},
    {"only dots", "..", "board"},
    {"nothing", "", "board"},
    {"only blanks", "   ", "board"},
    {"a path ending in a separator", "boards/", "board"},
    {"255 characters", std::string(255, 'a'), std::string(255, 'a')},
    {"300 characters", k300, std::string(255, 'a')},
    {"300 characters and an extension", k300 + ".board", std::string(249, 'a') + ".board"},
    {"300 characters and a long extension", "b." + k300, "b." + std::string(253, 'a')},
    {"300 blanks between", "a" + std::string(300, ' ') + "b", "a_b"},
};

TEST(BoardName, EachNameIsGivenOneThePromptTakes) {
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.label);
        const std::string name = prompt_name_for(c.name);
        EXPECT_EQ(name, c.expected);
        ASSERT_FALSE(name.empty());
        EXPECT_LE(name.size(), formats::kLongestBoardName);
        EXPECT_NE(name.front(), '.');
        for (const char ch : name) EXPECT_TRUE(ch > ' ' && ch < 0x7F && ch != '/') << static_cast<int>(ch);
        EXPECT_EQ(prompt_name_for(name), name) << "a given name is kept as it is";
    }
}

// Typed at the save prompt, the given name is the name the game saves under.
TEST(BoardName, TheGameSavesUnderTheGivenNameTypedAtThePrompt) {
    const fs::path folder = fs::temp_directory_path() / ("pelligran-names-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.label);
        const std::string name = prompt_name_for(c.name);
        if (name.find('"') != std::string::npos) continue;  // the key script's quote
        {
            const InFolder in(folder);
            game_test::run(game_test::keys("Space S \"" + name + "\" Enter"), game_main);
        }
        std::vector<std::string> saved;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::u8string utf8 = entry.path().filename().u8string();  // not the Windows code page's
            saved.emplace_back(utf8.begin(), utf8.end());
        }
        EXPECT_EQ(saved, std::vector<std::string>{name});
        fs::remove(folder / name);
    }
    fs::remove_all(folder);
}

// A phone's keyboard types into the page's name field without keys: what
// the prompt is given of it, each accented letter as an upload spells it.
TEST(BoardName, TextTypedWithoutKeysIsSpelledAsUploadsSpellItsLetters) {
    const Spelled cases[] = {
        {"ASCII as it is, blanks and all", "my game.1 ", "my game.1 "},
        {"an accented letter", "phon\xc3\xa9" "1", "phone1"},
        {"an accent written after its letter", "e\xcc\x81", "e"},
        {"letters spelled with two", "\xc3\x9f\xc3\x86", "ssAE"},
        {"a sign without a spelling, each one", "\xc3\xb7\xc3\xb7", "__"},
        {"letters no key types", "\xe6\xa3\x8b", "_"},
        {"an emoji", "\xf0\x9f\x8e\x89", "_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formats::typable_text(c.name), c.expected) << c.label;
        // Each accented letter the same as in a name brought in.
        if (c.name.find(' ') == std::string::npos && c.expected.find('_') == std::string::npos) {
            EXPECT_EQ(prompt_name_for(c.name), c.expected) << c.label;
        }
    }
}

}  // namespace
