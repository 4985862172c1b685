/*
 * Checks the outlines that strokes and fills are built from: segments, open and closed polylines,
 * circles, corner arcs and rounded rectangles. A polyline node is a position with a normal, whose
 * length grows at corners so that an offset along it keeps the line's width. Y points down, so
 * outlines that run clockwise on screen have normals pointing outwards. Positions or normals taken
 * straight from the inputs or a table are compared exactly, computed ones mostly with a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "paint/tessellator.h"
#include "paint_test_util.h"

namespace quorvane::paint {
namespace {

TEST(Polyline, SegmentNormalPointsLeftOfTravel) {
    Polyline line;
    push_segment(line, {0, 0}, {10, 0});
    ASSERT_EQ(line.size(), 2u);
    // A direction (x, y) has the normal (y, -x), so (1, 0) gives (0, -1).
    EXPECT_EQ(line[0].normal, (Vector2{0, -1}));  // up on screen
    EXPECT_EQ(line[1].normal, (Vector2{0, -1}));

    line.clear();
    push_segment(line, {3, 3}, {3, 3});
    // A segment of no length has no direction; its normal must be zero and not the NaN of a
    // division by zero.
    EXPECT_EQ(line[0].normal, (Vector2{0, 0}));
    EXPECT_EQ(line[1].normal, (Vector2{0, 0}));
}

TEST(Polyline, OpenCornersAreMitredOrSplit) {
    struct Case {
        const char* name;
        std::vector<Point2> points;
        std::vector<PathNode> expected;
    };
    // At the right angle the normals (0, -1) and (1, 0) join to the mitre (1, -1). In the second
    // case the segment between the equal points has no normal of its own and takes (0, -1) from
    // the one before, so the first copy stays straight and the second gets the mitre.
    const std::vector<Case> cases = {
        {"right angle is not split", {{0, 0}, {10, 0}, {10, 10}},
         {{{0, 0}, {0, -1}}, {{10, 0}, {1, -1}}, {{10, 10}, {1, 0}}}},
        {"repeated point borrows its neighbour's normal", {{0, 0}, {10, 0}, {10, 0}, {10, 10}},
         {{{0, 0}, {0, -1}}, {{10, 0}, {0, -1}}, {{10, 0}, {1, -1}}, {{10, 10}, {1, 0}}}},
    };
    for (const Case& c : cases) {
        Polyline line;
        push_open_polyline(line, c.points);
        ASSERT_EQ(line.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < line.size(); ++i) {
            EXPECT_EQ(line[i].pos, c.expected[i].pos) << c.name << " node " << i;
            EXPECT_TRUE(near(line[i].normal, c.expected[i].normal)) << c.name << " node " << i;
        }
    }
}

TEST(Polyline, OpenHairpinGetsTwoNodesAtTheTurn) {
    Polyline line;
    // The path turns back by about 174 degrees. A single mitre there would be 1 / cos(87 degrees),
    // about 20 times the half width, so the corner is split in two and three points give four
    // nodes.
    const std::vector<Point2> points{{0, 0}, {10, 0}, {0, 1}};
    push_open_polyline(line, points);
    ASSERT_EQ(line.size(), 4u);
    EXPECT_EQ(line[1].pos, line[2].pos);
    EXPECT_NE(line[1].normal, line[2].normal);
    for (const PathNode& n : line) {
        EXPECT_TRUE(std::isfinite(n.normal.x) && std::isfinite(n.normal.y));
        EXPECT_LT(length(n.normal), 2.0f);  // a bevel, not a spike
    }
}

TEST(Polyline, ClosedClockwiseSquareHasOutwardMitres) {
    Polyline line;
    const std::vector<Point2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    push_closed_polyline(line, square);
    ASSERT_EQ(line.size(), 4u);
    const Point2 centre{5, 5};
    for (const PathNode& n : line) {
        EXPECT_NEAR(length(n.normal), std::sqrt(2.0f), 1e-5f);
        // A positive dot product with the direction from the centre means that the normal points
        // out of the square.
        const Vector2 out = n.pos - centre;
        EXPECT_GT(out.x * n.normal.x + out.y * n.normal.y, 0.0f) << n.pos;
    }
    EXPECT_TRUE(near(line[0].normal, {-1, -1}));
}

TEST(Polyline, ClosedSharpCornerIsNeverSplit) {
    // A turn of 150 degrees at the origin.
    const float a = 150.0f * std::numbers::pi_v<float> / 180.0f;
    const std::vector<Point2> points{{0, 0}, {10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}};
    Polyline line;
    push_closed_polyline(line, points);
    ASSERT_EQ(line.size(), 3u);
    // The tested corner is the second point, (10, 0), where the heading changes from 0 to 150
    // degrees. Its mitre is 1 / cos(75 degrees), about 3.86 long: a closed path keeps one node per
    // point, however long the mitre gets.
    EXPECT_NEAR(length(line[1].normal), 1.0f / std::cos(75.0f * std::numbers::pi_v<float> / 180.0f), 1e-3f);
}

TEST(PolylineDeathTest, FewerThanTwoPointsStops) {
    Polyline line;
    const std::vector<Point2> one{{1, 1}};
    EXPECT_DEATH(push_open_polyline(line, one), "assertion failed: n >= 2");
    EXPECT_DEATH(push_closed_polyline(line, one), "assertion failed: n >= 2");
}

TEST(Circle, NodeCountFollowsRadius) {
    struct Case {
        float radius;
        std::size_t nodes;
    };
    // Counts are 8, 16, 32, 64 or 128 segments plus a closing node that repeats the first. The
    // limits 2 and 5 still belong to the smaller table, 18 and 50 already to the larger one. NaN
    // ends up with the largest.
    for (const Case& c : {Case{1, 9}, Case{2, 9}, Case{2.01f, 17}, Case{5, 17}, Case{5.01f, 33}, Case{17.99f, 33},
                          Case{18, 65}, Case{49.9f, 65}, Case{50, 129}, Case{NAN, 129}}) {
        Polyline line;
        push_circle(line, {0, 0}, c.radius);
        EXPECT_EQ(line.size(), c.nodes) << "radius " << c.radius;
    }
}

TEST(Circle, RunsClockwiseFromTheRightmostPoint) {
    Polyline line;
    push_circle(line, {0, 0}, 10);
    ASSERT_EQ(line.size(), 33u);
    EXPECT_EQ(line[0].pos, (Point2{10, 0}));
    // One step of 32 is 11.25 degrees, and 10 times its cosine and sine is (9.80785, 1.9509). The
    // positive y lies below the centre, hence clockwise.
    EXPECT_TRUE(near(line[1].pos, {9.80785f, 1.9509f}));
    EXPECT_EQ(line[1].normal, (Vector2{0.980785f, 0.19509f}));
    EXPECT_EQ(line[8].normal, (Vector2{0.0f, 1.0f}));  // bottom, a quarter on
    EXPECT_EQ(line[32].pos, line[0].pos);
    EXPECT_EQ(line[32].normal, line[0].normal);
}

TEST(Circle, SixteenTableKeepsItsThreeOddEntries) {
    Polyline line;
    push_circle(line, {0, 0}, 4);
    ASSERT_EQ(line.size(), 17u);
    // The odd entries differ from their mirror images only in the last digit, which the tolerance
    // of near would hide, so these comparisons are exact.
    EXPECT_EQ(line[5].normal, (Vector2{-0.382684f, 0.92388f}));
    EXPECT_EQ(line[11].normal, (Vector2{-0.382684f, -0.92388f}));
    EXPECT_EQ(line[13].normal, (Vector2{0.382684f, -0.923879f}));
    EXPECT_EQ(line[3].normal, (Vector2{0.382683f, 0.92388f}));
}

TEST(CornerArc, QuartersAndSharpCorner) {
    std::vector<Point2> pts;
    // A zero radius yields the centre itself, once, instead of several equal points.
    push_corner_arc(pts, {5, 5}, 0, 2);
    EXPECT_EQ(pts, (std::vector<Point2>{{5, 5}}));

    pts.clear();
    // Quarter 1 of the 8-segment table has two steps, thus three points with both ends included.
    push_corner_arc(pts, {0, 0}, 1, 1);  // bottom to left, 8-segment table
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_TRUE(near(pts[0], {0, 1}));
    EXPECT_TRUE(near(pts[2], {-1, 0}));
}

TEST(RoundedRect, PointCounts) {
    struct Case {
        const char* name;
        Rect rect;
        std::array<float, 4> radii;
        std::size_t points;
    };
    // Radius 10 takes a quarter of the 32-segment table, 9 points per corner, so 4 * 9 = 36. Where
    // a straight side vanishes, two arcs end on the same point and one copy is dropped: 36 - 4 =
    // 32 in the square, 36 - 2 = 34 in the flat rectangle. A sharp corner adds one point, so 1 +
    // 27 = 28.
    const std::vector<Case> cases = {
        {"sharp", {{0, 0}, {100, 50}}, {0, 0, 0, 0}, 4},
        {"radius 10", {{0, 0}, {100, 50}}, {10, 10, 10, 10}, 36},
        {"arcs meet", {{0, 0}, {20, 20}}, {10, 10, 10, 10}, 32},
        {"one sharp corner", {{0, 0}, {100, 50}}, {0, 10, 10, 10}, 28},
        {"radius clamped to half the height; left and right sides vanish", {{0, 0}, {100, 20}}, {50, 50, 50, 50}, 34},
        {"NaN radius", {{0, 0}, {100, 50}}, {NAN, 0, 0, 0}, 4},
    };
    for (const Case& c : cases) {
        std::vector<Point2> pts{{99, 99}};  // replaced, not appended to
        rounded_rect_points(pts, c.rect, c.radii);
        EXPECT_EQ(pts.size(), c.points) << c.name;
    }
}

TEST(RoundedRect, OutlineStartsRightAndRunsClockwise) {
    std::vector<Point2> pts;
    // With sharp corners only, the outline begins at the top left instead.
    rounded_rect_points(pts, {{0, 0}, {100, 50}}, {0, 0, 0, 0});
    EXPECT_EQ(pts, (std::vector<Point2>{{0, 0}, {100, 0}, {100, 50}, {0, 50}}));

    rounded_rect_points(pts, {{0, 0}, {100, 20}}, {50, 50, 50, 50});
    EXPECT_TRUE(near(pts.front(), {100, 10}));  // drawn with radius 10
    EXPECT_TRUE(near(pts[8], {90, 20}));
    // The cross products add up to twice the signed area. With y down a positive sum means
    // clockwise, and the modulo closes the outline from the last point to the first.
    double area = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const Point2 p = pts[i], q = pts[(i + 1) % pts.size()];
        area += p.x * q.y - p.y * q.x;
    }
    EXPECT_GT(area, 0.0);  // clockwise on screen
}

}  // namespace
}  // namespace quorvane::paint
