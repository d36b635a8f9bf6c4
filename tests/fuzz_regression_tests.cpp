// Inputs the fuzz targets of fuzz/ found faults with, kept as plain tests so
// that a fault once found stays found without a fuzzer.
#include <gtest/gtest.h>

#include <string_view>

#include "formats/key_script.h"

namespace {

struct RefusedScript {
    std::string_view text;
    int line;  // where the reader should say the fault is
};

// Times must not go back, also when keys without a time stand between two
// times: the reader compared each time with the key just before it only,
// whose time is "when asked".
TEST(FuzzRegression, KeyScriptTimeGoingBackPastUntimedKeysIsRefused) {
    // clang-format off
    const RefusedScript kScripts[] = {
        {"@2 E 1 @1 n", 1},                        // as the fuzzer found it, minimised
        {"@1500 Esc\nUp\n@100 Down\n", 3},        // the same across lines
        {"@2000 Esc Up Down Left @1999 Right", 1},  // several keys between
    };
    // clang-format on
    for (const RefusedScript& script : kScripts) {
        formats::KeyScriptError error{};
        const auto keys = formats::parse_key_script(script.text, error);
        EXPECT_FALSE(keys) << script.text;
        EXPECT_EQ(error.line, script.line) << script.text;
        EXPECT_EQ(error.message, "time goes backwards") << script.text;
    }
}

// The same times with keys in order, and equal times, are fine.
TEST(FuzzRegression, KeyScriptTimesInOrderPastUntimedKeysAreTaken) {
    for (std::string_view text : {"@1 E 1 @2 n", "@1500 Esc\nUp\n@1500 Down\n", "@5 a b c @6 d e @7 f"}) {
        formats::KeyScriptError error{};
        EXPECT_TRUE(formats::parse_key_script(text, error))
            << text << ": line " << error.line << ": " << error.message;
    }
}

}  // namespace
