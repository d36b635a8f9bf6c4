// Hole names: columns a..g from the left, rows 1..7 from the top, and back.
#include <gtest/gtest.h>

#include "formats/hole_name.h"

namespace {

using formats::HoleAt;

const struct {
    HoleAt hole;
    const char* name;
} kHoles[] = {
    {{0, 0}, "a1"},  // the grid's top left corner
    {{3, 0}, "d1"},  // the cursor's first hole, top middle
    {{3, 1}, "d2"},
    {{3, 3}, "d4"},  // the centre
    {{0, 3}, "a4"},
    {{6, 3}, "g4"},
    {{2, 6}, "c7"},
    {{6, 6}, "g7"},
};

TEST(HoleName, NamesTheColumnByLetterFromTheLeftAndTheRowByNumberFromTheTop) {
    for (const auto& [hole, name] : kHoles) {
        EXPECT_EQ(formats::hole_name(hole), name);
        const std::optional<HoleAt> back = formats::hole_named(name);
        ASSERT_TRUE(back.has_value()) << name;
        EXPECT_EQ(back->column, hole.column) << name;
        EXPECT_EQ(back->row, hole.row) << name;
    }
}

TEST(HoleName, DenotesNothingOutsideTheGrid) {
    for (const char* name : {"", "d", "d44", "h1", "a0", "a8", "D4", "4d", "`1"}) {
        EXPECT_FALSE(formats::hole_named(name).has_value()) << name;
    }
}

}  // namespace
