/*
 * Checks the flattening of quadratic and cubic curves into polylines, their bounds, and the meshes
 * drawn from them. The flattening tests compare a polyline with the exact curve: points are
 * sampled along the curve and the worst distance to the nearest segment must stay within the
 * tolerance. Closed cubic curves add a step, since one that crosses its own chord is split there
 * before it is filled. The last test goes through the tessellator, where clipping and the closed
 * flag decide whether anything is drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "paint/tessellator.h"
#include "paint_test_util.h"

namespace quorvane::paint {
namespace {

constexpr Srgba8 red{255, 0, 0, 255};

// Largest distance from sampled curve points to the polyline.
float distance_to_segment(Point2 p, Point2 a, Point2 b) {
    // Projects p onto the line through a and b, then clamps to the segment. For a = (0, 0), b =
    // (10, 0) and p = (13, 4), t is 1.3 and becomes 1, so the distance is taken to b and is 5.
    // When a equals b the division is skipped and the distance is to a.
    const Vector2 ab = b - a;
    const float len2 = length_sq(ab);
    float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return length(p - (a + ab * t));
}

template <typename Eval>
float max_error(const std::vector<Point2>& poly, Eval eval) {
    float worst = 0;
    for (int i = 0; i <= 1000; ++i) {
        const Point2 p = eval(i / 1000.0f);
        // Stays infinite when the polyline has fewer than two points, so a curve that wrongly
        // collapsed fails the tolerance check instead of passing it.
        float best = INFINITY;
        for (std::size_t k = 0; k + 1 < poly.size(); ++k) best = std::min(best, distance_to_segment(p, poly[k], poly[k + 1]));
        worst = std::max(worst, best);
    }
    return worst;
}

TEST(QuadCurve, FlattensWithinTheTolerance) {
    struct Case {
        std::array<Point2, 3> points;
        float tolerance;
    };
    for (const Case& c : {Case{{{{0, 0}, {50, 100}, {100, 0}}}, 0.1f}, Case{{{{0, 0}, {50, 100}, {100, 0}}}, 1.0f},
                          Case{{{{10, 10}, {12, 30}, {40, 12}}}, 0.05f}, Case{{{{0, 0}, {100, 0}, {100, 100}}}, 0.1f}}) {
        const auto poly = flatten_quad_curve(c.points, c.tolerance);
        ASSERT_GE(poly.size(), 3u);
        EXPECT_EQ(poly.front(), c.points[0]);
        // The start must be exact, while the end may carry rounding error.
        EXPECT_TRUE(near(poly.back(), c.points[2]));
        EXPECT_LE(max_error(poly, [&](float t) { return quad_point(c.points, t); }), c.tolerance * 1.05f);
    }
    // A tighter tolerance needs more points.
    const std::array<Point2, 3> arc{{{0, 0}, {50, 100}, {100, 0}}};
    // Both calls use the same curve, so the tolerance alone accounts for the difference.
    EXPECT_GT(flatten_quad_curve(arc, 0.01f).size(), flatten_quad_curve(arc, 0.1f).size());
}

TEST(QuadCurve, StraightAndPointCurves) {
    // Control on the chord: count 0, drawn as the single segment.
    const std::array<Point2, 3> straight{{{0, 0}, {5, 0}, {10, 0}}};
    const QuadFlattening plan = plan_quad_flattening(straight, 0.1f);
    EXPECT_EQ(plan.count, 0.0f);
    EXPECT_FALSE(plan.is_point);
    EXPECT_EQ(flatten_quad_curve(straight, 0.1f), (std::vector<Point2>{{0, 0}, {10, 0}}));

    // Shorter than tol^2: a point, which draws nothing.
    const std::array<Point2, 3> tiny{{{0, 0}, {0.0025f, 0}, {0.005f, 0}}};
    // The chord is 0.005 long, which is below 0.1 squared, or 0.01.
    EXPECT_TRUE(plan_quad_flattening(tiny, 0.1f).is_point);
    const std::array<Point2, 3> same{{{3, 3}, {3, 3}, {3, 3}}};
    // A point curve keeps its start and nothing else, so no segment comes out of it.
    EXPECT_EQ(flatten_quad_curve(same, 0.1f), (std::vector<Point2>{{3, 3}}));
}

TEST(CurveBounds, HoldTheExtremes) {
    const Rect q = quad_bounds({{{0, 0}, {50, 100}, {100, 0}}});
    EXPECT_TRUE(near(q.min, {0, 0}));
    // The control point at y = 100 is not on the curve. At t = 0.5 it weighs one half, which puts
    // the peak at 50.
    EXPECT_TRUE(near(q.max, {100, 50}));

    const Rect c = cubic_bounds({{{0, 0}, {0, 100}, {100, 100}, {100, 0}}});
    EXPECT_TRUE(near(c.min, {0, 0}));
    // At t = 0.5 the two middle controls weigh 3/8 each, so the peak is 0.75 * 100 = 75.
    EXPECT_TRUE(near(c.max, {100, 75}));

    // Here y is 180t(1 - t)(2t - 1), with one extreme on each side of t = 0.5 at about -17.3 and
    // 17.3. Bounds that found a single extreme would fail.
    const Rect s = cubic_bounds({{{0, 0}, {30, -60}, {70, 60}, {100, 0}}});
    EXPECT_LT(s.min.y, -10);
    EXPECT_GT(s.max.y, 10);
    EXPECT_NEAR(s.min.y, -s.max.y, 1e-3f);
}

// Fill and stroke keep their defaults; a test that needs them sets them afterwards.
Shape::CubicCurve cubic(std::array<Point2, 4> p, bool closed = false) {
    Shape::CubicCurve c;
    c.points = p;
    c.closed = closed;
    return c;
}

TEST(CubicCurve, PieceCountAndTolerance) {
    // Controls at the thirds of the chord: one piece, one segment.
    const auto thirds = flatten_cubic_curve(cubic({{{0, 0}, {100.0f / 3, 0}, {200.0f / 3, 0}, {100, 0}}}), 0.1f);
    // The outer size counts the polylines, which is 1 unless the curve is split, and the inner
    // size counts points.
    ASSERT_EQ(thirds.size(), 1u);
    EXPECT_EQ(thirds[0].size(), 2u);

    // Controls on the ends: straight too, but 8 pieces at 0.1 for a 100-point chord.
    const auto ends = flatten_cubic_curve(cubic({{{0, 0}, {0, 0}, {100, 0}, {100, 0}}}), 0.1f);
    ASSERT_EQ(ends.size(), 1u);
    // Eight pieces of one segment each give nine points, because neighbours share their joint.
    EXPECT_EQ(ends[0].size(), 9u);

    const std::array<Point2, 4> bend{{{0, 0}, {0, 100}, {100, 100}, {100, 0}}};
    const auto flat = flatten_cubic_curve(cubic(bend), 0.1f);
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_TRUE(near(flat[0].back(), {100, 0}));
    EXPECT_LE(max_error(flat[0], [&](float t) { return cubic_point(bend, t); }), 0.1f * 1.05f);
}

TEST(CubicCurve, ClosedSCurveIsSplitAtItsChord) {
    const std::array<Point2, 4> s{{{0, 0}, {30, -60}, {70, 60}, {100, 0}}};
    const auto crossing = find_chord_crossing(s, 1e-5f);
    ASSERT_TRUE(crossing);
    // By symmetry this S meets its chord halfway, at the point (50, 0). The ends lie on the chord
    // too but do not count as crossings.
    EXPECT_NEAR(*crossing, 0.5f, 1e-3f);

    // Only the closed curve is split: each half then lies on one side of the chord and can be
    // filled by itself.
    EXPECT_EQ(flatten_cubic_curve(cubic(s, false), 0.1f).size(), 1u);
    const auto lists = flatten_cubic_curve(cubic(s, true), 0.1f);
    ASSERT_EQ(lists.size(), 2u);
    const Point2 at = cubic_point(s, *crossing);
    // Exact equality is intended: both halves must share the very same point, or a gap could open
    // between them.
    EXPECT_EQ(lists[0].back(), at);
    EXPECT_EQ(lists[1].front(), at);
    for (Point2 p : lists[0]) EXPECT_LE(p.y, 1e-3f) << p;  // the upper lobe
    for (Point2 p : lists[1]) EXPECT_GE(p.y, -1e-3f) << p;

    // A C shape never crosses its chord inside.
    EXPECT_FALSE(find_chord_crossing({{{0, 0}, {0, 100}, {100, 100}, {100, 0}}}, 1e-5f));
}

TEST(CubicCurve, SubCurveMatchesTheCurve) {
    const auto c = cubic({{{0, 0}, {10, 40}, {60, -20}, {80, 30}}});
    const auto sub = cubic_sub_curve(c, 0.25f, 0.75f);
    for (float u : {0.0f, 0.3f, 0.5f, 1.0f}) {
        // The parameter of the part runs from 0 to 1 over the range 0.25 to 0.75 of the whole, so
        // u = 0.3 matches t = 0.4.
        EXPECT_TRUE(near(cubic_point(sub.points, u), cubic_point(c.points, 0.25f + 0.5f * u), 1e-3f)) << u;
    }
}

TEST(CurveShapes, CullingAndFill) {
    auto make_tess = [] { return Tessellator(1.0f, TessellationSettings{}, {2048, 64}, {}); };
    Shape::QuadCurve q;
    q.points = {{{0, 0}, {50, 100}, {100, 0}}};
    q.stroke = {10, red, StrokePlacement::Outside};
    struct Case {
        float clip_top;
        bool drawn;
    };
    // Bounds reach y = 50, grown by half the stroke (5) whatever the placement.
    for (const Case& c : {Case{54.9f, true}, Case{55.1f, false}}) {
        Tessellator t = make_tess();
        // The curve peaks at y = 50 and half the stroke takes it to 55, so a clip starting at 54.9
        // still touches it and one at 55.1 does not. Growing by the full width for an outside
        // stroke would reach 60 and draw both.
        t.clip_rect = {{-100, c.clip_top}, {200, 200}};
        Mesh m;
        emit_quad_curve(t, q, m);
        EXPECT_EQ(!m.is_empty(), c.drawn) << c.clip_top;
    }

    // An open curve with a fill is only stroked; a closed one is filled.
    Shape::CubicCurve open = cubic({{{0, 0}, {0, 100}, {100, 100}, {100, 0}}});
    open.fill = red;
    Tessellator t = make_tess();
    Mesh none;
    emit_cubic_curve(t, open, none);
    // No stroke was set, so an empty mesh shows that the fill of an open curve is ignored.
    EXPECT_TRUE(none.is_empty());
    Shape::CubicCurve closed_curve = open;
    // The closed flag is the one difference from the shape above, so it alone must bring the fill.
    closed_curve.closed = true;
    Mesh filled;
    emit_cubic_curve(t, closed_curve, filled);
    EXPECT_FALSE(filled.is_empty());
    EXPECT_EQ(filled.vertices[0].colour, red);
}

}  // namespace
}  // namespace quorvane::paint
