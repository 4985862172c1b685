/*
 * Pins down the pixel arithmetic behind partial repainting: rounding rectangles out to pixel
 * boxes, recognising quads that rows cross whole, joining boxes and splitting a vertical move into
 * copies. The tests share no state; three of them walk a table of cases, with SCOPED_TRACE naming
 * the case in a failure message. Expected values are compared exactly, floats included, so a
 * change of rounding or in the order of merged boxes shows up here.
 */
#include "paint/damage.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace quorvane::paint {
namespace {

TEST(PixelBoxAround, RoundsEdgesOutwards) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Rect rect;
        float p;
        PixelBox expected;
    };
    // Low edges are floored and high edges ceiled after scaling: times 1.25, the span 1 to 3
    // becomes 1.25 to 3.75 and so 1 to 4. Coordinates are held within a billion either way, and a
    // rectangle with no width or with a NaN edge gives the default box.
    const Case cases[] = {
        {"whole pixels", {{2, 3}, {10, 20}}, 1.0f, {2, 3, 10, 20}},
        {"half pixels", {{2.5f, 3.5f}, {9.5f, 19.5f}}, 1.0f, {2, 3, 10, 20}},
        {"below zero", {{-2.5f, -0.25f}, {-1.0f, 0.5f}}, 1.0f, {-3, -1, -1, 1}},
        {"scaled", {{1, 1}, {3, 3}}, 1.25f, {1, 1, 4, 4}},
        {"beyond the range", {{-3.0e9f, 0}, {3.0e9f, 1}}, 1.0f, {-1000000000, 0, 1000000000, 1}},
        {"empty", {{5, 5}, {5, 9}}, 1.0f, {}},
        {"not a number", {{nan, 0}, {4, 4}}, 1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pixel_box_around(c.rect, c.p), c.expected);
    }
}

// Two triangles as a mesh gives them: which quads some rows cross whole, and where their ends are.
TEST(QuadBand, TellsTheRowsThatCrossAQuadWhole) {
    struct Case {
        const char* what;
        std::array<Point2, 6> corners;
        std::optional<QuadBand> expected;
    };
    // Only rows from top_last to bottom_first cross the full width: 139.5 to 431.5 for the pane.
    // In the case of ends that meet, the left side stops at 5 before the right side starts at 6,
    // which leaves no such row.
    const Case cases[] = {
        {"a rectangle", {{{0, 0}, {10, 0}, {10, 20}, {0, 0}, {10, 20}, {0, 20}}}, QuadBand{0, 10, 0, 0, 20, 20}},
        {"a pane's soft left edge",
         {{{211.5f, 139.5f}, {211.5f, 431.5f}, {210.5f, 432.5f}, {210.5f, 432.5f}, {210.5f, 138.5f}, {211.5f, 139.5f}}},
         QuadBand{210.5f, 211.5f, 138.5f, 139.5f, 431.5f, 432.5f}},
        {"a slanted side", {{{0, 0}, {10, 0}, {12, 20}, {0, 0}, {12, 20}, {0, 20}}}, std::nullopt},
        {"sharing a side, not a diagonal", {{{0, 0}, {0, 20}, {10, 0}, {0, 0}, {0, 20}, {10, 20}}}, std::nullopt},
        {"ends that meet", {{{0, 0}, {0, 5}, {1, 12}, {1, 12}, {1, 6}, {0, 0}}}, std::nullopt},
        {"a corner twice", {{{0, 0}, {0, 0}, {10, 20}, {0, 0}, {10, 20}, {0, 20}}}, std::nullopt},
        {"one triangle twice", {{{0, 0}, {10, 0}, {10, 20}, {10, 20}, {0, 0}, {10, 0}}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<Vertex, 6> vertices{};
        std::array<const Vertex*, 6> corners{};
        for (std::size_t k = 0; k < 6; ++k) {
            vertices[k].pos = c.corners[k];
            corners[k] = &vertices[k];
        }
        const std::optional<QuadBand> band = quad_band(corners);
        ASSERT_EQ(band.has_value(), c.expected.has_value());
        if (!band) continue;
        EXPECT_EQ(band->left, c.expected->left);
        EXPECT_EQ(band->right, c.expected->right);
        EXPECT_EQ(band->top_first, c.expected->top_first);
        EXPECT_EQ(band->top_last, c.expected->top_last);
        EXPECT_EQ(band->bottom_first, c.expected->bottom_first);
        EXPECT_EQ(band->bottom_last, c.expected->bottom_last);
    }
}

TEST(MergeBoxes, JoinsWhereItCostsFewPixelsAndKeepsToTheLimit) {
    struct Case {
        const char* what;
        std::vector<PixelBox> boxes;
        std::size_t limit;
        std::vector<PixelBox> expected;
    };
    // Joining is judged by the extra pixels. The halves add up to 2000 and so does their union;
    // the column and the row add up to 20000 against 1000000 for the box round them. A limit of 1
    // forces the far pair together, although that costs 260100 pixels instead of 200.
    const Case cases[] = {
        {"two halves of one box", {{0, 0, 100, 10}, {0, 10, 100, 20}}, 6, {{0, 0, 100, 20}}},
        {"one inside another", {{0, 0, 100, 100}, {10, 10, 20, 20}}, 6, {{0, 0, 100, 100}}},
        // A column and a row that cross: one box would paint most of the screen again.
        {"a column and a row", {{0, 0, 10, 1000}, {0, 500, 1000, 510}}, 6, {{0, 0, 10, 1000}, {0, 500, 1000, 510}}},
        {"far apart", {{0, 0, 10, 10}, {500, 500, 510, 510}}, 6, {{0, 0, 10, 10}, {500, 500, 510, 510}}},
        {"over the limit", {{0, 0, 10, 10}, {500, 500, 510, 510}}, 1, {{0, 0, 510, 510}}},
        {"empty ones dropped", {{0, 0, 0, 10}, {3, 3, 4, 4}}, 6, {{3, 3, 4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PixelBox> boxes = c.boxes;
        merge_boxes(boxes, c.limit);
        EXPECT_EQ(boxes, c.expected);
    }
}

// Many small boxes (the marks of a graph column, the rows of a list) come out as few, and every
// pixel of them is still in one.
TEST(MergeBoxes, ManyBoxesBecomeFewThatHoldThemAll) {
    std::vector<PixelBox> boxes;
    for (int row = 0; row < 40; ++row) {
        boxes.push_back({10, row * 19 + 4, 22, row * 19 + 15});         // a node
        boxes.push_back({300 + row, row * 19, 320 + row, row * 19 + 3});  // a mark along a diagonal
    }
    boxes.push_back({0, 760, 1200, 840});  // a strip across
    const std::vector<PixelBox> given = boxes;
    merge_boxes(boxes, DamageTracker::kMaxBoxes);
    EXPECT_LE(boxes.size(), DamageTracker::kMaxBoxes);
    // A given box counts as held only when a single merged box contains it whole; being covered by
    // two together is not enough.
    for (const PixelBox& b : given) {
        bool held = false;
        for (const PixelBox& m : boxes) held = held || m.intersection(b) == b;
        EXPECT_TRUE(held) << b.x0 << "," << b.y0 << " " << b.x1 << "," << b.y1;
    }
    std::int64_t painted = 0;
    for (const PixelBox& m : boxes) painted += m.area();
    // Overlaps count twice here. The bound of 336000 pixels rules out the easy answer of one box
    // round everything.
    EXPECT_LT(painted, std::int64_t{1200} * 840 / 3);
}

TEST(PixelMove, CopiesWhatStaysInTheAreaInStripsAsTallAsTheMove) {
    // Of 300 rows, 216 stay in the area; in strips of 84 that takes 3 copies, the last one
    // shorter. A strip no taller than the shift does not overlap its own destination. The move
    // down by 19 keeps 281 rows, hence 15 copies.
    const PixelMove up{{0, 100, 200, 400}, -84, -84.0f};
    EXPECT_EQ(up.to(), (PixelBox{0, 100, 200, 316}));
    EXPECT_EQ(up.from(), (PixelBox{0, 184, 200, 400}));
    EXPECT_EQ(up.copies(), 3);
    const PixelMove down{{0, 100, 200, 400}, 19, 19.0f};
    EXPECT_EQ(down.to(), (PixelBox{0, 119, 200, 400}));
    EXPECT_EQ(down.from(), (PixelBox{0, 100, 200, 381}));
    EXPECT_EQ(down.copies(), 15);
    const PixelMove beyond{{0, 100, 200, 400}, 300, 300.0f};
    EXPECT_TRUE(beyond.to().is_empty());
    EXPECT_EQ(beyond.copies(), 0);
}

}  // namespace
}  // namespace quorvane::paint
