/*
 * Checks the meshes that fills, strokes, segments and paths turn into, down to vertex order, index
 * order and colour. Small builders supply a square or a two-node line; a test sends an outline
 * through fill_convex_polyline, paint_polyline or a Tessellator and looks at the resulting Mesh.
 * Many checks address vertices by number, which rests on the layouts: two vertices per node for a
 * feathered fill, three for a thin stroke, four for a thick one, two for a hard one. A change of
 * layout therefore breaks tests that are about position or colour.
 */
#include <gtest/gtest.h>

#include <vector>

#include "paint/tessellator.h"
#include "paint_test_util.h"

namespace quorvane::paint {
namespace {

constexpr Srgba8 red{255, 0, 0, 255};
constexpr Srgba8 orange{200, 100, 50, 255};

Polyline closed(std::vector<Point2> points) {
    Polyline line;
    push_closed_polyline(line, points);
    return line;
}

Polyline square() { return closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }

Polyline open_line() {
    Polyline line;
    push_segment(line, {0, 0}, {10, 0});
    return line;
}

OutlineSpec solid(float width, Srgba8 c, StrokePlacement placement = StrokePlacement::Middle) {
    return OutlineSpec{width, c, placement};
}

// The assertions are fatal only to this helper: after a failure it returns and the calling test
// goes on.
void expect_valid(const Mesh& m) {
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
}

TEST(ScaleColour, RoundsHalfUpAndClamps) {
    // Alpha is scaled with the colour: 255 x 0.5 = 127.5 goes up to 128. Doubling takes 200 to
    // 400, held at 255, and a negative factor gives zero in all four channels.
    EXPECT_EQ(scale_colour(orange, 0.5f), (Srgba8{100, 50, 25, 128}));
    EXPECT_EQ(scale_colour(orange, 1.0f), orange);
    EXPECT_EQ(scale_colour(orange, 2.0f), (Srgba8{255, 200, 100, 255}));
    EXPECT_EQ(scale_colour(orange, -1.0f), (Srgba8{0, 0, 0, 0}));
}

TEST(FillConvex, FeatheredSquare) {
    Mesh m;
    m.add_vertex({}, {});  // base 1
    Polyline sq = square();
    fill_convex_polyline(1.0f, sq, red, m);
    expect_valid(m);
    // Each node gives an inner vertex in full colour and an outer transparent one. The inside fan
    // takes 2 triangles and the ring 2 for each of 4 edges, so 10 triangles or 30 indices. Inner
    // vertices sit at 1, 3, 5 and 7, hence the first triangle 3, 1, 5.
    EXPECT_EQ(m.vertices.size(), 1u + 8u);
    EXPECT_EQ(m.indices.size(), 30u);
    EXPECT_EQ((std::vector<std::uint32_t>{m.indices[0], m.indices[1], m.indices[2]}),
              (std::vector<std::uint32_t>{3, 1, 5}));
    EXPECT_TRUE(near(m.vertices[1].pos, {0.5f, 0.5f}));
    EXPECT_EQ(m.vertices[1].colour, red);
    EXPECT_TRUE(near(m.vertices[2].pos, {-0.5f, -0.5f}));
    EXPECT_EQ(m.vertices[2].colour, Srgba8{});
    for (const Vertex& v : m.vertices) EXPECT_EQ(v.uv, (Point2{0, 0}));
}

TEST(FillConvex, AnticlockwiseOutlineIsTurnedRound) {
    Mesh cw, acw;
    Polyline a = square();
    fill_convex_polyline(1.0f, a, red, cw);
    Polyline b = closed({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
    fill_convex_polyline(1.0f, b, red, acw);
    ASSERT_EQ(cw.vertices.size(), acw.vertices.size());
    // Same outward feather ring: every outer vertex lies outside the square.
    for (std::size_t i = 1; i < acw.vertices.size(); i += 2) {
        const Point2 p = acw.vertices[i].pos;
        EXPECT_TRUE(p.x < 0 || p.x > 10 || p.y < 0 || p.y > 10) << p;
        EXPECT_EQ(acw.vertices[i].colour, Srgba8{});
    }
}

TEST(FillConvex, NothingForTransparentOrTooFewNodes) {
    Mesh m;
    Polyline tri = closed({{0, 0}, {10, 0}, {5, 5}});
    fill_convex_polyline(1.0f, tri, Srgba8{}, m);
    Polyline two = closed({{0, 0}, {10, 0}});
    fill_convex_polyline(1.0f, two, red, m);
    EXPECT_TRUE(m.is_empty());
}

TEST(FillConvex, HardFillIsAFan) {
    Mesh m;
    Polyline sq = square();
    // Without a feather there is no ring: the nodes are the vertices, and the fan turns on vertex
    // 0.
    fill_convex_polyline(0.0f, sq, red, m);
    EXPECT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
}

// Vertex and index counts of each band of paint_polyline.
TEST(PaintPolyline, BandCounts) {
    struct Case {
        const char* name;
        bool closed_outline;
        float width;
        float feather;
        Srgba8 fill;
        std::size_t vertices;
        std::size_t indices;
    };
    // The closed outline has 4 edges, the open one has 1. An edge takes 12 indices in a thin band,
    // 18 in a thick one and 6 in a hard one; the thick open line adds 6 for each of its two caps,
    // 18 + 12 = 30. A fill's fan adds 6 indices and reuses stroke vertices, except in the hard
    // band, where it brings 4 of its own. The thin band ends at 0.9 of the feather, so 0.9 and
    // 0.91 fall on either side.
    const std::vector<Case> cases = {
        {"thin closed", true, 0.5f, 1.0f, {}, 12, 48},
        {"thin closed filled", true, 0.5f, 1.0f, red, 12, 48 + 6},
        {"thin open", false, 0.9f, 1.0f, {}, 6, 12},
        {"thick closed", true, 2.0f, 1.0f, {}, 16, 72},
        {"thick closed filled", true, 2.0f, 1.0f, red, 16, 72 + 6},
        {"thick open two nodes", false, 0.91f, 1.0f, {}, 8, 30},
        {"hard closed", true, 2.0f, 0.0f, {}, 8, 24},
        {"hard closed filled", true, 2.0f, 0.0f, red, 8 + 4, 24 + 6},
        {"hard open", false, 2.0f, 0.0f, {}, 4, 6},
        {"no width: fill only", true, 0.0f, 1.0f, red, 8, 30},
        {"invisible stroke: fill only", true, 3.0f, 1.0f, red, 8, 30},
    };
    for (const Case& c : cases) {
        Polyline line = c.closed_outline ? square() : open_line();
        // The start of the name decides the colour, so renaming that case changes what it tests.
        const Srgba8 colour = std::string_view(c.name).starts_with("invisible") ? Srgba8{} : orange;
        Mesh m;
        paint_polyline(c.feather, line, c.closed_outline, solid(c.width, colour), c.fill, m);
        expect_valid(m);
        EXPECT_EQ(m.vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(m.indices.size(), c.indices) << c.name;
    }
}

TEST(PaintPolyline, ThinBandFadesByWidth) {
    Polyline line = open_line();
    Mesh m;
    // The stroke is half as wide as the feather, so its middle vertex carries half the colour,
    // alpha included, instead of the shape getting narrower.
    paint_polyline(1.0f, line, false, solid(0.5f, orange), Srgba8{}, m);
    ASSERT_EQ(m.vertices.size(), 6u);
    for (std::size_t node = 0; node < 2; ++node) {
        EXPECT_EQ(m.vertices[3 * node].colour, Srgba8{});
        EXPECT_EQ(m.vertices[3 * node + 1].colour, (Srgba8{100, 50, 25, 128}));
        EXPECT_EQ(m.vertices[3 * node + 2].colour, Srgba8{});
    }
    EXPECT_TRUE(near(m.vertices[0].pos, {0, -1}));  // one feather out along the normal
    EXPECT_TRUE(near(m.vertices[2].pos, {0, 1}));
}

TEST(PaintPolyline, ThickBandRadii) {
    Polyline line = open_line();
    Mesh m;
    // The outer vertices lie (0.91 + 1) / 2 = 0.955 from the line. For the opaque pair the same
    // sum is (0.91 - 1) / 2 = -0.045, a negative distance, so B and C have changed sides.
    paint_polyline(1.0f, line, false, solid(0.91f, orange), Srgba8{}, m);
    ASSERT_EQ(m.vertices.size(), 8u);
    // Start cap: outer ring pushed back by the feather; B 0.045 inside, C 0.045 outside.
    EXPECT_TRUE(near(m.vertices[0].pos, {-1.0f, -0.955f}));
    EXPECT_TRUE(near(m.vertices[1].pos, {0.0f, 0.045f}));
    EXPECT_TRUE(near(m.vertices[2].pos, {0.0f, -0.045f}));
    EXPECT_TRUE(near(m.vertices[3].pos, {-1.0f, 0.955f}));
    EXPECT_TRUE(near(m.vertices[4].pos, {11.0f, -0.955f}));  // end cap, pushed forward
    EXPECT_EQ(m.vertices[0].colour, Srgba8{});
    EXPECT_EQ(m.vertices[1].colour, orange);
    EXPECT_EQ(m.vertices[2].colour, orange);
    EXPECT_EQ(m.vertices[3].colour, Srgba8{});
    EXPECT_EQ(m.indices.back(), 7u);
}

TEST(PaintPolyline, ThickClosedBlendsIntoFill) {
    Polyline sq = square();
    Mesh m;
    paint_polyline(1.0f, sq, true, solid(2.0f, orange), red, m);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.vertices[4 * i].colour, Srgba8{});
        EXPECT_EQ(m.vertices[4 * i + 1].colour, orange);
        EXPECT_EQ(m.vertices[4 * i + 2].colour, orange);
        EXPECT_EQ(m.vertices[4 * i + 3].colour, red);
    }
    // The fan over the D ring.
    EXPECT_EQ((std::vector<std::uint32_t>(m.indices.end() - 6, m.indices.end())),
              (std::vector<std::uint32_t>{7, 3, 11, 11, 3, 15}));
}

TEST(PaintPolyline, HardClosedSquareWrapsToFirstVertices) {
    Polyline sq = square();
    Mesh m;
    paint_polyline(0.0f, sq, true, solid(2.0f, orange), Srgba8{}, m);
    ASSERT_EQ(m.vertices.size(), 8u);
    // With two vertices per node, the last edge joins 6 and 7 back to 0 and 1 rather than adding a
    // copy of the first node.
    EXPECT_EQ((std::vector<std::uint32_t>(m.indices.end() - 6, m.indices.end())),
              (std::vector<std::uint32_t>{6, 7, 0, 0, 7, 1}));
    EXPECT_TRUE(near(m.vertices[0].pos, {-1, -1}));  // outward by w / 2 along the mitre
    EXPECT_TRUE(near(m.vertices[1].pos, {1, 1}));
}

TEST(PaintPolyline, PlacementMovesTheStrokeAndTheFill) {
    struct Case {
        StrokePlacement placement;
        float a_x;  // x of the outer transparent vertex of node 0 (mitre normal (-1, -1))
    };
    // Thick closed band, w = 2, feather 1: the centre line is moved by -1, 0 or +1 along the normal.
    for (const Case& c : {Case{StrokePlacement::Inside, -0.5f}, Case{StrokePlacement::Middle, -1.5f},
                          Case{StrokePlacement::Outside, -2.5f}}) {
        Polyline sq = square();
        Mesh m;
        paint_polyline(1.0f, sq, true, solid(2.0f, orange, c.placement), Srgba8{}, m);
        EXPECT_NEAR(m.vertices[0].pos.x, c.a_x, 1e-5f) << int(c.placement);
    }

    // An invisible Inside stroke of width 4 only moves the fill 4 points in.
    Polyline sq = square();
    Mesh m;
    paint_polyline(1.0f, sq, true, solid(4.0f, Srgba8{}, StrokePlacement::Inside), red, m);
    ASSERT_EQ(m.vertices.size(), 8u);
    EXPECT_TRUE(near(m.vertices[0].pos, {4.5f, 4.5f}));
}

TEST(PaintPolyline, PerPointColourSeesBoundsAndPosition) {
    // The checks inside run when the tessellator asks for a colour. The bounds are the nodes grown
    // by 0.5 + 1 = 1.5, and the position makes the two ends differ: x = 0 gives the first colour,
    // x = 10 the second.
    auto fn = std::make_shared<const ColourAtPoint>([](const Rect& bounds, Point2 p) {
        EXPECT_TRUE(near(bounds.min, {-1.5f, -1.5f}));  // nodes grown by w / 2 + feather
        EXPECT_TRUE(near(bounds.max, {11.5f, 1.5f}));
        return p.x < 5 ? Srgba8{10, 0, 0, 10} : Srgba8{0, 20, 0, 20};
    });
    Polyline line = open_line();
    Mesh m;
    paint_polyline(1.0f, line, false, OutlineSpec{1.0f, fn, StrokePlacement::Middle}, Srgba8{}, m);
    ASSERT_EQ(m.vertices.size(), 8u);
    EXPECT_EQ(m.vertices[1].colour, (Srgba8{10, 0, 0, 10}));
    EXPECT_EQ(m.vertices[5].colour, (Srgba8{0, 20, 0, 20}));
    EXPECT_EQ(m.vertices[0].colour, Srgba8{});
}

Tessellator tessellator(float ppp = 1.0f) { return Tessellator(ppp, TessellationSettings{}, {2048, 64}, {}); }

// The centre line of a segment drawn in the thin band is its B vertices.
std::array<Point2, 2> drawn_centre_line(const Mesh& m) { return {m.vertices[1].pos, m.vertices[4].pos}; }

TEST(Segment, SnapsToThePixelGrid) {
    struct Case {
        const char* name;
        float ppp;
        std::array<Point2, 2> points;
        float width;
        std::array<Point2, 2> expected;
    };
    // An odd width in pixels is centred on a pixel and an even one on an edge, so both sides of
    // the stroke fall between pixels. At two pixels per point a width of 1 is 2 pixels: 5.2 is
    // pixel 10.4, which goes to 10, or 5 points. The ends of a snapped line with some length move
    // in by half a pixel, 0.25 points there.
    const std::vector<Case> cases = {
        {"one wide: pixel centre", 1, {{{10.3f, 0}, {10.3f, 20}}}, 1, {{{10.5f, 0.5f}, {10.5f, 19.5f}}}},
        {"two wide: pixel edge", 1, {{{10.3f, 0}, {10.3f, 20}}}, 2, {{{10, 0.5f}, {10, 19.5f}}}},
        {"three wide: pixel centre", 1, {{{10.3f, 0}, {10.3f, 20}}}, 3, {{{10.5f, 0.5f}, {10.5f, 19.5f}}}},
        {"horizontal at two pixels per point", 2, {{{0, 5.2f}, {30, 5.2f}}}, 1, {{{0.25f, 5}, {29.75f, 5}}}},
        {"drawn backwards", 1, {{{10.3f, 20}, {10.3f, 0}}}, 1, {{{10.5f, 19.5f}, {10.5f, 0.5f}}}},
        {"zero length becomes vertical", 1, {{{3, 3}, {3, 3}}}, 1, {{{3.5f, 2.5f}, {3.5f, 3.5f}}}},
        {"diagonal is not snapped", 1, {{{0.3f, 0.3f}, {10.3f, 10.3f}}}, 1, {{{0.3f, 0.3f}, {10.3f, 10.3f}}}},
    };
    for (const Case& c : cases) {
        Tessellator t = tessellator(c.ppp);
        Mesh m;
        const float w = c.width;
        tessellate_segment(t, c.points, {w, orange}, m);
        ASSERT_FALSE(m.is_empty()) << c.name;
        if (t.feather_width > 0 && w <= 0.9f * t.feather_width) {
            const auto line = drawn_centre_line(m);
            EXPECT_TRUE(near(line[0], c.expected[0])) << c.name;
            EXPECT_TRUE(near(line[1], c.expected[1])) << c.name;
        } else {
            // Thick band: the middle of B and C of each end.
            const Point2 s{(m.vertices[1].pos.x + m.vertices[2].pos.x) / 2, (m.vertices[1].pos.y + m.vertices[2].pos.y) / 2};
            // B and C of an end lie equally far either side of the line and are not pushed out by
            // the cap, so their middle is the end itself.
            const Point2 e{(m.vertices[5].pos.x + m.vertices[6].pos.x) / 2, (m.vertices[5].pos.y + m.vertices[6].pos.y) / 2};
            EXPECT_TRUE(near(s, c.expected[0])) << c.name;
            EXPECT_TRUE(near(e, c.expected[1])) << c.name;
        }
    }
}

TEST(Segment, UnsnappedInvisibleAndCulled) {
    Tessellator t = tessellator();
    t.settings.snap_segments = false;
    Mesh m;
    tessellate_segment(t, {Point2{10.3f, 0}, Point2{10.3f, 20}}, {0.5f, orange}, m);
    EXPECT_TRUE(near(drawn_centre_line(m)[0], {10.3f, 0}));

    Mesh none;
    tessellate_segment(t, {Point2{0, 0}, Point2{1, 1}}, {0, orange}, none);
    tessellate_segment(t, {Point2{0, 0}, Point2{1, 1}}, {1, Srgba8{}}, none);
    EXPECT_TRUE(none.is_empty());

    struct Case {
        float clip_left;
        bool drawn;
    };
    // A new tessellator snaps again, so the line at 10 moves to 10.5 and its stroke reaches 11: a
    // clip from 10.9 still meets it, one from 11.5 does not.
    for (const Case& c : {Case{11.5f, false}, Case{10.9f, true}}) {
        Tessellator tc = tessellator();
        tc.clip_rect = {{c.clip_left, 0}, {100, 100}};
        Mesh mc;
        tessellate_segment(tc, {Point2{10, 0}, Point2{10, 20}}, {1, orange}, mc);
        EXPECT_EQ(!mc.is_empty(), c.drawn) << c.clip_left;
    }
}

TEST(PathShape, FillsOnlyClosedPaths) {
    Tessellator t = tessellator();
    const std::vector<Point2> tri{{0, 0}, {10, 0}, {5, 8}};
    struct Case {
        const char* name;
        Shape::Path path;
        std::size_t vertices;
    };
    // The triangle's fill gives 2 vertices for each of 3 nodes. As an open stroke it has 3 nodes
    // plus 1 for the split at the turn, and 4 vertices for each make 16.
    const std::vector<Case> cases = {
        {"one point", {{{1, 1}}, true, red, solid(1, orange)}, 0},
        {"open with a fill is only stroked", {tri, false, red, solid(0, orange)}, 0},
        {"closed fill", {tri, true, red, solid(0, orange)}, 6},
        {"open stroke (the sharp turn gives two nodes)", {tri, false, red, solid(2, orange)}, 16},
        {"nothing visible", {tri, true, Srgba8{}, solid(2, Srgba8{})}, 0},
    };
    for (const Case& c : cases) {
        Mesh m;
        tessellate_path_shape(t, c.path, m);
        EXPECT_EQ(m.vertices.size(), c.vertices) << c.name;
        if (std::string_view(c.name).starts_with("open")) {
            for (const Vertex& v : m.vertices) EXPECT_NE(v.colour, red) << c.name;
        }
    }
}

TEST(PathShape, CullingUsesHalfTheStrokeWidth) {
    const std::vector<Point2> line{{0, 0}, {10, 0}};
    struct Case {
        float clip_top;
        bool drawn;
    };
    // The stroke is 4 wide, so the cull allows 2 below y = 0, even though the placement here is
    // Outside: a clip from 1.9 keeps the line and one from 2.1 drops it.
    for (const Case& c : {Case{1.9f, true}, Case{2.1f, false}}) {
        Tessellator t = tessellator();
        t.clip_rect = {{-100, c.clip_top}, {100, 100}};
        Mesh m;
        tessellate_path_shape(t, {line, false, {}, solid(4, orange, StrokePlacement::Outside)}, m);
        EXPECT_EQ(!m.is_empty(), c.drawn) << c.clip_top;
    }
}

}  // namespace
}  // namespace quorvane::paint
