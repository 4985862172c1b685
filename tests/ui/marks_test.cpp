#include "ui/marks.h"

#include <gtest/gtest.h>

#include <array>

namespace quorvane::ui {
namespace {

TEST(WindowIcon, PixelsAtKnownPlaces) {
    const auto icon = make_window_icon();
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.height, 64);
    ASSERT_EQ(icon.rgba.size(), 16384u);
    struct Case {
        int column, row;
        std::array<std::uint8_t, 4> rgba;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0}},          // corner
        {2, 2, {0, 0, 0, 0}},          // outside the rounded corner
        {47, 14, {255, 196, 0, 255}},  // amber node
        {32, 32, {255, 255, 255, 255}},  // on the diagonal stroke
        {32, 56, {0, 163, 191, 255}},    // background
        {17, 50, {255, 255, 255, 255}},  // lower-left node
    };
    for (const auto& c : cases) {
        const auto* px = &icon.rgba[(c.row * 64 + c.column) * 4];
        EXPECT_EQ((std::array<std::uint8_t, 4>{px[0], px[1], px[2], px[3]}), c.rgba)
            << "column " << c.column << " row " << c.row;
    }
}

TEST(Identicon, EmptyTextPattern) {
    const auto h = identicon_hash("");
    EXPECT_EQ(h, 2166136261u);
    // Rows 0 and 2 in the outer columns, rows 1-3 in columns 1 and 3, rows 0-2 in the middle.
    const bool expected[5][5] = {
        {true, false, true, false, false},
        {false, true, true, true, false},
        {true, true, true, false, false},
        {false, true, true, true, false},
        {true, false, true, false, false},
    };
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(identicon_cell(h, column, row), expected[column][row]) << column << "," << row;
}

}  // namespace
}  // namespace quorvane::ui
