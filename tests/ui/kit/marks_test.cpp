/*
 * Compares small fixed drawings with known results: the pixels of the window icon, the cells of an
 * identicon, and the shapes of the application mark and the status badges. Each test calls the
 * drawing functions directly, without a frame, and shares no state with the others. The shape
 * tests read the list by position, so they depend on the painting order as well as on the
 * geometry.
 */
#include "ui/kit/marks.h"

#include <gtest/gtest.h>

#include <array>

namespace quorvane::ui {
namespace {

TEST(WindowIcon, PixelsAtKnownPlaces) {
    const auto icon = make_window_icon();
    ASSERT_EQ(icon.width, 64);
    ASSERT_EQ(icon.height, 64);
    // 64 * 64 pixels of four bytes. The size is asserted first because the loop below indexes the
    // buffer without a bounds check.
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
        // Rows run from the top, four bytes to a pixel: column 47 of row 14 starts at (14 * 64 +
        // 47) * 4 = 3772.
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
    // The table is indexed by column first, so each inner row is one column of the picture read
    // downwards. The last two columns mirror the first two.
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 5; ++row)
            EXPECT_EQ(identicon_cell(h, column, row), expected[column][row]) << column << "," << row;
}

TEST(AppMark, ScaledToTheSmallerSideAndCentred) {
    ShapeList shapes;
    paint_app_mark(shapes, paint::Rect{{0, 0}, {200, 100}}, true);
    ASSERT_EQ(shapes.size(), 8u);  // square, three strokes, four nodes
    // The smaller side, 100, sets the square, and centring it in a width of 200 leaves 50 on
    // either side.
    const auto& square = std::get<paint::Shape::Rectangle>(shapes[0].value);
    EXPECT_EQ(square.rect, (paint::Rect{{50, 0}, {150, 100}}));
    EXPECT_EQ(square.corner_radii, paint::Shape::CornerRadii::same(22));  // round(7 * 100 / 32)
    const auto& amber = std::get<paint::Shape::Circle>(shapes.back().value);
    // Offsets are in 32nds of the side, here 23.4375 right and 28.125 up. On a 64-pixel side they
    // give column 47 and row 14, where the window icon has its amber pixel.
    EXPECT_FLOAT_EQ(amber.centre.x, 100 + 7.5f * 100 / 32);
    EXPECT_FLOAT_EQ(amber.centre.y, 50 - 9.f * 100 / 32);
    EXPECT_EQ(amber.fill, (paint::Srgba8{255, 196, 0, 255}));

    // Passing false leaves out one shape, and only the count is checked.
    ShapeList bare;
    paint_app_mark(bare, paint::Rect{{0, 0}, {32, 32}}, false);
    EXPECT_EQ(bare.size(), 7u);
}

TEST(StatusBadge, FillsAndGlyphs) {
    struct Case {
        char32_t letter;
        paint::Srgba8 fill;
        // Shapes expected after the square.
        std::size_t segments;
        bool character;
    };
    const Case cases[] = {
        {U'M', {0xff, 0xab, 0x00, 255}, 2, false},  // pencil
        {U'x', {0xff, 0xab, 0x00, 255}, 2, false},  // unknown letters too
        {U'R', {0x00, 0x65, 0xff, 255}, 3, false},
        {U'C', {0x00, 0x65, 0xff, 255}, 3, false},
        {U'A', {0x36, 0xb3, 0x7e, 255}, 2, false},
        {U'D', {0xde, 0x35, 0x0b, 255}, 1, false},
        {U'U', {0xde, 0x35, 0x0b, 255}, 0, true},
        {U'?', {0x65, 0x54, 0xc0, 255}, 0, true},
    };
    for (const auto& c : cases) {
        ShapeList shapes;
        paint_status_badge(shapes, 10, 20, c.letter);
        // For U and ? the list holds the square alone: their character is not painted into it but
        // reported by status_badge_character.
        ASSERT_EQ(shapes.size(), 1 + c.segments);
        const auto& square = std::get<paint::Shape::Rectangle>(shapes[0].value);
        EXPECT_EQ(square.fill, c.fill);
        // The position given is the centre of a 14-point square: 10 - 7 = 3 and 20 + 7 = 27.
        EXPECT_EQ(square.rect, (paint::Rect{{3, 13}, {17, 27}}));
        EXPECT_EQ(status_badge_character(c.letter).has_value(), c.character);
    }
}

}  // namespace
}  // namespace quorvane::ui
