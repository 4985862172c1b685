/*
 * Checks the step from shapes to triangle meshes, both for whole frames and for single shapes.
 * tessellate_frame walks the shapes in order, starts a new entry when the clip or texture changes
 * or a callback comes in between, and leaves out entries that stay empty. The emit functions
 * append one shape to a mesh, using the tessellator's clip rectangle, feather width and settings,
 * so tests that call them directly set those themselves. Expected vertex and index counts follow
 * from the number of outline points and the bands drawn around them.
 */
#include "paint/tessellator.h"

#include <gtest/gtest.h>

#include <vector>

#include "paint/texture_atlas.h"
#include "paint_test_util.h"

namespace quorvane::paint {
namespace {

constexpr Srgba8 red{255, 0, 0, 255};
constexpr Srgba8 blue{0, 0, 255, 255};
constexpr Rect screen{{0, 0}, {200, 200}};

// The atlas is built on the first call and kept, so later tessellators get the same size and discs
// without drawing them again.
Tessellator tessellator(float ppp = 1.0f, TessellationSettings settings = {}) {
    static const TextureAtlas atlas(2048, 32);
    return Tessellator(ppp, settings, atlas.size(), atlas.prepared_discs());
}

// Stroke, radii, blur and texture keep their defaults; tests that need them set them on the
// returned rectangle.
Shape::Rectangle rect(Rect r, Srgba8 fill) {
    Shape::Rectangle s;
    s.rect = r;
    s.fill = fill;
    return s;
}

Shape user_mesh(std::uint64_t texture) {
    auto m = std::make_shared<Mesh>();
    m->texture = TextureId::user(texture);
    m->add_vertex({10, 10}, red);
    m->add_vertex({20, 10}, red);
    m->add_vertex({10, 20}, red);
    m->add_triangle(0, 1, 2);
    return Shape::Mesh{m};
}

// Has no behaviour of its own; the tests only need an object that a callback shape can point to.
struct Drawn : PaintCallback {};

// Throws if the entry is a callback, so the kind of entry has to be known first.
const Mesh& mesh_of(const ClippedMesh& c) { return std::get<Mesh>(c.content); }

TEST(TessellateFrame, GroupsShapesByClipAndTexture) {
    const Rect other{{50, 50}, {100, 100}};
    const Rect outside{{300, 300}, {400, 400}};
    auto callback = std::make_shared<Drawn>();
    const Shape r = rect({{10, 10}, {40, 40}}, red);
    struct Case {
        const char* name;
        std::vector<ClippedShape> shapes;
        std::vector<const char*> kinds;  // "m" mesh, "u" user-texture mesh, "c" callback
    };
    // In the culled case the middle rectangle misses its own clip, so its entry ends up empty and
    // disappears. The third rectangle still does not rejoin the first, which leaves two meshes
    // with the same clip. Clips that are empty, inverted or NaN leave no entries.
    const std::vector<Case> cases = {
        {"three rectangles, one clip", {{screen, r}, {screen, r}, {screen, r}}, {"m"}},
        {"a user mesh splits the run", {{screen, r}, {screen, user_mesh(7)}, {screen, r}}, {"m", "u", "m"}},
        {"a callback splits the run",
         {{screen, r}, {screen, Shape::Callback{{screen, callback}}}, {screen, r}},
         {"m", "c", "m"}},
        {"a culled shape in between still opens its own entry",
         {{screen, r}, {outside, rect({{10, 10}, {40, 40}}, red)}, {screen, r}},
         {"m", "m"}},
        {"another clip", {{screen, r}, {other, rect({{60, 60}, {70, 70}}, red)}}, {"m", "m"}},
        {"zero-width clip drops the shape", {{{{10, 10}, {10, 50}}, r}}, {}},
        {"a list with an empty clip leaves nothing", {{{{10, 10}, {5, 50}}, Shape::List{{r, r}}}}, {}},
        {"a list shares the mesh", {{screen, Shape::List{{r, Shape::List{{r}}}}}}, {"m"}},
        {"NaN clip", {{{{NAN, 0}, {10, 10}}, r}}, {}},
    };
    for (const Case& c : cases) {
        Tessellator t = tessellator();
        const auto out = tessellate_frame(t, c.shapes);
        ASSERT_EQ(out.size(), c.kinds.size()) << c.name;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::string_view kind = c.kinds[i];
            if (kind == "c") {
                EXPECT_TRUE(std::holds_alternative<RenderCallback>(out[i].content)) << c.name;
                // A callback entry holds no mesh, so the checks below do not apply to it.
                continue;
            }
            ASSERT_TRUE(std::holds_alternative<Mesh>(out[i].content)) << c.name;
            // Shapes without a texture of their own draw with managed texture 0.
            const TextureId want = kind == "u" ? TextureId::user(7) : TextureId::managed(0);
            EXPECT_EQ(mesh_of(out[i]).texture, want) << c.name << " entry " << i;
            EXPECT_FALSE(mesh_of(out[i]).is_empty()) << c.name;
        }
    }
}

TEST(TessellateFrame, OneMeshHoldsEveryShapeOfTheRun) {
    Tessellator t = tessellator();
    // One rectangle on its own gives the unit; three in a run must cost exactly three times as
    // much, even though they cover each other.
    const auto one = tessellate_frame(t, {{screen, rect({{10, 10}, {40, 40}}, red)}});
    const auto three = tessellate_frame(t, {{screen, rect({{10, 10}, {40, 40}}, red)},
                                            {screen, rect({{10, 10}, {40, 40}}, red)},
                                            {screen, rect({{10, 10}, {40, 40}}, red)}});
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(mesh_of(three[0]).vertices.size(), 3 * mesh_of(one[0]).vertices.size());
    EXPECT_EQ(mesh_of(three[0]).indices.size(), 3 * mesh_of(one[0]).indices.size());
    EXPECT_EQ(three[0].clip, screen);
}

TEST(TessellateFrame, ReusedBuffersGiveTheSameFrame) {
    std::vector<ClippedShape> shapes{{screen, rect({{10, 10}, {40, 40}}, red)},
                                     {screen, Shape::Callback{{screen, std::make_shared<Drawn>()}}},
                                     {screen, Shape::Circle{{50, 50}, 20, blue, {1, red}}}};
    Tessellator t = tessellator();
    const auto fresh = tessellate_frame(t, shapes);
    FrameMeshes frame;
    // The frame is the only thing carried from round to round, as each round has a fresh
    // tessellator. Geometry left over from the round before would make the meshes longer than the
    // fresh ones.
    for (int i = 0; i < 3; ++i) {
        Tessellator ti = tessellator();
        tessellate_frame(ti, shapes, frame);
        ASSERT_EQ(frame.meshes.size(), fresh.size());
        // Entry 2 is the circle, which comes after the callback and so has a mesh of its own.
        EXPECT_EQ(mesh_of(frame.meshes[2]).vertices, mesh_of(fresh[2]).vertices);
        EXPECT_EQ(mesh_of(frame.meshes[2]).indices, mesh_of(fresh[2]).indices);
    }
}

TEST(TessellateFrame, DebugOutlinesAndIgnoredClips) {
    TessellationSettings s;
    s.debug_show_clip_rects = true;
    Tessellator t = tessellator(1.0f, s);
    const Rect other{{50, 50}, {100, 100}};
    const auto out = tessellate_frame(t, {{screen, rect({{10, 10}, {40, 40}}, red)},
                                          {other, rect({{60, 60}, {70, 70}}, red)}});
    // Each of the two meshes is followed by its outline, which has an unlimited clip so that it is
    // not cut off by the rectangle it shows.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].clip, screen);
    EXPECT_EQ(out[1].clip, Rect::everything());
    EXPECT_EQ(out[2].clip, other);
    EXPECT_EQ(out[3].clip, Rect::everything());
    EXPECT_EQ(mesh_of(out[1]).vertices[1].colour, (Srgba8{150, 255, 150, 255}));

    TessellationSettings ignore;
    ignore.debug_ignore_clip = true;
    Tessellator ti = tessellator(1.0f, ignore);
    const auto unclipped = tessellate_frame(ti, {{other, rect({{60, 60}, {70, 70}}, red)}});
    ASSERT_EQ(unclipped.size(), 1u);
    EXPECT_EQ(unclipped[0].clip, Rect::everything());
}

TEST(TessellatorDeathTest, CallbackInsideTheTessellatorStops) {
    Tessellator t = tessellator();
    Mesh m;
    // tessellate_frame turns callbacks into entries of their own before shapes get this far, so
    // one that arrives here is a programming error.
    EXPECT_DEATH(emit_shape(t, Shape::Callback{{screen, nullptr}}, m), "Shape::Callback passed to Tessellator");
}

TEST(MeshShape, CulledValidatedAndMerged) {
    struct Case {
        const char* name;
        bool validate;
        Rect clip;
        bool bad_index;
        bool drawn;
    };
    const std::vector<Case> cases = {
        {"inside", false, screen, false, true},
        {"outside the clip", false, {{30, 30}, {40, 40}}, false, false},
        {"bad index kept without validation", false, screen, true, true},
        {"bad index skipped with validation", true, screen, true, false},
    };
    for (const Case& c : cases) {
        TessellationSettings s;
        s.validate_meshes = c.validate;
        Tessellator t = tessellator(1.0f, s);
        // Nothing sets the clip for a direct call to emit_shape, so the test does.
        t.clip_rect = c.clip;
        // The mesh is copied while the temporary shape still exists, which gives one whose index
        // can be changed.
        auto src = std::make_shared<Mesh>(*std::get<Shape::Mesh>(user_mesh(3).value).mesh);
        // The triangle has vertices 0 to 2, so 3 is the first index out of range. Without
        // validation it passes through to the output.
        if (c.bad_index) src->indices[2] = 3;
        Mesh m;
        emit_shape(t, Shape::Mesh{src}, m);
        EXPECT_EQ(!m.is_empty(), c.drawn) << c.name;
        if (c.drawn) {
            EXPECT_EQ(m.texture, TextureId::user(3)) << c.name;
        }
    }
}

TEST(Circle, SmallFilledCircleUsesADiscSprite) {
    Tessellator t = tessellator();
    Mesh m;
    emit_circle(t, {{50, 50}, 3, red, {}}, m);
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.indices.size(), 6u);
    // The first disc with r >= 3.5676: r = 4, side 11 texels; half side 3 * 11 / 4 / 2.
    const PreparedDisc& disc = t.prepared_discs[6];
    EXPECT_EQ(disc.r, 4.0f);
    // The sprite is scaled so that its disc of 4 texels covers 3 points: 11 * 3 / 4 = 8.25 wide,
    // 4.125 to each side of the centre.
    EXPECT_TRUE(near(m.vertices[0].pos, {50 - 4.125f, 50 - 4.125f}));
    EXPECT_EQ(m.vertices[0].uv, disc.uv.min);
    EXPECT_EQ(m.vertices[3].uv, disc.uv.max);
    EXPECT_EQ(m.vertices[0].colour, red);
}

TEST(Circle, Cases) {
    struct Case {
        const char* name;
        float ppp;
        bool sprites;
        Shape::Circle circle;
        std::size_t vertices;
        std::size_t indices;
    };
    // A feathered fill of n nodes has an inner and an outer vertex per node, 3 * (n - 2) indices
    // for the inside and 6 * n for the feather. A stroke has four vertices and 18 indices per
    // node. The clip ends at x = 200: the last circle reaches 210 - 3 - 8 = 199 with its full
    // stroke width and is drawn, while the one at 250 only gets to 237.
    const std::vector<Case> cases = {
        {"zero radius", 1, true, {{50, 50}, 0, red, {1, blue}}, 0, 0},
        {"negative radius", 1, true, {{50, 50}, -1, red, {}}, 0, 0},
        // 8.2 points at 1 ppp needs r >= 9.75: no disc, so a 33-node polygon fill.
        {"too big for a disc", 1, true, {{50, 50}, 8.2f, red, {}}, 66, 3 * 31 + 6 * 33},
        {"disc and stroke", 1, true, {{50, 50}, 3, red, {1, blue}}, 4 + 4 * 17, 6 + 18 * 17},
        {"no sprites", 1, false, {{50, 50}, 3, red, {}}, 34, 3 * 15 + 6 * 17},
        {"at 2 ppp the disc is bigger", 2, true, {{50, 50}, 3, red, {}}, 4, 6},
        {"outside the clip", 1, true, {{250, 50}, 3, red, {10, blue}}, 0, 0},
        {"stroke reaches into the clip", 1, true, {{210, 50}, 3, red, {8, blue}}, 4 + 4 * 17, 6 + 18 * 17},
    };
    for (const Case& c : cases) {
        TessellationSettings s;
        s.use_disc_sprites = c.sprites;
        Tessellator t = tessellator(c.ppp, s);
        t.clip_rect = screen;
        Mesh m;
        emit_circle(t, c.circle, m);
        EXPECT_EQ(m.vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(m.indices.size(), c.indices) << c.name;
    }
}

TEST(Ellipse, SegmentsPerQuarter) {
    struct Case {
        float ppp;
        Vector2 radius;
        std::size_t points;
    };
    // That makes 8, 12 and 25 segments per quarter: both the pixel density and the longer radius
    // raise the count. Unlike a circle, the outline does not repeat its first point.
    for (const Case& c : {Case{1, {100, 50}, 32}, Case{2, {100, 50}, 48}, Case{1, {10, 400}, 100}}) {
        Tessellator t = tessellator(c.ppp);
        Mesh m;
        emit_ellipse(t, {{100, 100}, c.radius, red, {}}, m);
        EXPECT_EQ(m.vertices.size(), 2 * c.points) << c.radius;  // a feathered fill: two per point
        // The outline stays in scratch_path after the call, which is what lets the test look at
        // the points themselves.
        EXPECT_EQ(t.scratch_path.size(), c.points);
    }
    Tessellator t = tessellator();
    Mesh m;
    emit_ellipse(t, {{100, 100}, {100, 50}, red, {}}, m);
    // Clockwise on screen from the right, through the bottom.
    EXPECT_EQ(t.scratch_path[0].pos, (Point2{200, 100}));
    EXPECT_EQ(t.scratch_path[8].pos, (Point2{100, 150}));
    EXPECT_EQ(t.scratch_path[16].pos, (Point2{0, 100}));

    Mesh none;
    // An ellipse without width draws nothing, whatever its height.
    emit_ellipse(t, {{100, 100}, {0, 50}, red, {}}, none);
    EXPECT_TRUE(none.is_empty());
}

// Bounding box of a mesh's vertices.
Rect bounds(const Mesh& m) {
    // Starting from nothing, the first vertex sets the box. A mesh without vertices would give
    // that start value back, so callers check for emptiness first.
    Rect r = Rect::nothing();
    for (const Vertex& v : m.vertices) r.extend(v.pos);
    return r;
}

TEST(Rectangle, BoundsAndFeatherEdge) {
    struct Case {
        const char* name;
        float ppp;
        Shape::Rectangle shape;
        Rect expected;
    };
    auto stroked = [](Rect r, float w, StrokePlacement p) {
        Shape::Rectangle s = rect(r, red);
        s.stroke = {w, blue};
        s.stroke_placement = p;
        return s;
    };
    // The feather adds half a pixel on the outside, so 0.25 points at 2 ppp. An outside stroke
    // adds its full width, 10 - 2 - 0.5 = 7.5, and a middle one half of it. With an even width
    // 10.3 snaps to the pixel edge 10, giving 10 - 1 - 0.5 = 8.5; with an odd width it snaps to
    // the pixel centre 10.5, giving 10.5 - 0.5 - 0.5 = 9.5 for width 1 and 10.5 - 1.5 - 0.5 = 8.5
    // for width 3.
    const std::vector<Case> cases = {
        // Fill: feather half a pixel out of the rect.
        {"fill", 1, rect({{10, 10}, {50, 30}}, red), {{9.5f, 9.5f}, {50.5f, 30.5f}}},
        {"fill snapped to edges", 1, rect({{10.2f, 10.2f}, {50.4f, 30.6f}}, red), {{9.5f, 9.5f}, {50.5f, 31.5f}}},
        {"fill at 2 ppp", 2, rect({{10, 10}, {50, 30}}, red), {{9.75f, 9.75f}, {50.25f, 30.25f}}},
        {"inside stroke", 1, stroked({{10, 10}, {50, 30}}, 2, StrokePlacement::Inside), {{9.5f, 9.5f}, {50.5f, 30.5f}}},
        {"outside stroke", 1, stroked({{10, 10}, {50, 30}}, 2, StrokePlacement::Outside), {{7.5f, 7.5f}, {52.5f, 32.5f}}},
        {"middle stroke 2 wide: edges", 1, stroked({{10.3f, 10.3f}, {50.3f, 30.3f}}, 2, StrokePlacement::Middle),
         {{8.5f, 8.5f}, {51.5f, 31.5f}}},
        {"middle stroke 1 wide: centres", 1, stroked({{10.3f, 10.3f}, {50.3f, 30.3f}}, 1, StrokePlacement::Middle),
         {{9.5f, 9.5f}, {51.5f, 31.5f}}},
        {"middle stroke 3 wide: centres", 1, stroked({{10.3f, 10.3f}, {50.3f, 30.3f}}, 3, StrokePlacement::Middle),
         {{8.5f, 8.5f}, {52.5f, 32.5f}}},
    };
    for (const Case& c : cases) {
        Tessellator t = tessellator(c.ppp);
        Mesh m;
        emit_rectangle(t, c.shape, m);
        ASSERT_FALSE(m.is_empty()) << c.name;
        const Rect b = bounds(m);
        EXPECT_TRUE(near(b.min, c.expected.min)) << c.name << " " << b;
        EXPECT_TRUE(near(b.max, c.expected.max)) << c.name << " " << b;
        // The outermost ring is transparent, the inside opaque.
        for (const Vertex& v : m.vertices) {
            const bool on_edge = std::abs(v.pos.x - b.min.x) < 1e-4f || std::abs(v.pos.x - b.max.x) < 1e-4f;
            if (on_edge) {
                EXPECT_EQ(v.colour, Srgba8{}) << c.name << " " << v.pos;
            }
        }
    }
}

TEST(Rectangle, SharpFillCounts) {
    Tessellator t = tessellator();
    Mesh m;
    emit_rectangle(t, rect({{10, 10}, {50, 30}}, red), m);
    // Four corners with an inner and an outer vertex make 8, and 3 * 2 + 6 * 4 = 30 indices. Inner
    // and outer vertices alternate, so vertex 0 is opaque and vertex 1 transparent.
    EXPECT_EQ(m.vertices.size(), 8u);
    EXPECT_EQ(m.indices.size(), 30u);
    EXPECT_EQ(m.vertices[0].colour, red);
    EXPECT_EQ(m.vertices[1].colour, Srgba8{});

    Mesh rounded;
    Shape::Rectangle r = rect({{10, 10}, {110, 60}}, red);
    r.corner_radii = Shape::CornerRadii::same(10);
    emit_rectangle(t, r, rounded);
    // Radius 10.4 after placement: four 9-point arcs.
    EXPECT_EQ(rounded.vertices.size(), 2u * 36u);
}

TEST(Rectangle, ThinRectanglesBecomeLines) {
    Tessellator t = tessellator();
    Mesh m;
    emit_rectangle(t, rect({{10, 10}, {11, 40}}, red), m);
    // A 1-wide vertical segment at x = 10.5 from 10.5 to 39.5, in the thick band with feathered caps.
    ASSERT_EQ(m.vertices.size(), 8u);
    const Rect b = bounds(m);
    // Half the width and half a feather lie on either side of x = 10.5, from 9.5 to 11.5. The ends
    // at 10.5 and 39.5 are extended by the same amount, to 9.5 and 40.5.
    EXPECT_TRUE(near(b.min, {9.5f, 9.5f}));
    EXPECT_TRUE(near(b.max, {11.5f, 40.5f}));

    // A thick stroke on a thin rectangle fills the outer rectangle with the stroke colour.
    Shape::Rectangle thin = rect({{10, 10}, {12, 40}}, red);
    // The stroke reaches 1 inwards from both long sides, so nothing is left of the 2-wide inside.
    // One fill of the outer rectangle takes its place, with the 8 vertices of a sharp fill.
    thin.stroke = {2, blue};
    thin.stroke_placement = StrokePlacement::Middle;
    Mesh filled;
    emit_rectangle(t, thin, filled);
    EXPECT_EQ(filled.vertices.size(), 8u);
    EXPECT_EQ(filled.vertices[0].colour, blue);
}

TEST(Rectangle, BlurWidensTheFeather) {
    Tessellator t = tessellator();
    Shape::Rectangle r = rect({{0, 0}, {40, 10}}, red);
    // More than a shape 10 high can take, so the blur is held just below that height.
    r.blur_width = 30;
    Mesh m;
    emit_rectangle(t, r, m);
    // Blur 9.9: corner radii 4.95 + 0.4, clamped to 5 (16-segment arcs), and a feather
    // ring 9.9 wide whose outer edge lies 4.95 out along the normals (mitred at the corners).
    const float mitre = 1.0f / std::cos(std::numbers::pi_v<float> / 16.0f);
    const Rect b = bounds(m);
    EXPECT_NEAR(b.min.x, -4.95f * mitre, 1e-3f);
    EXPECT_NEAR(b.max.y, 14.95f, 1e-3f);  // the straight bottom side
    EXPECT_EQ(t.feather_width, 1.0f);  // restored
}

TEST(Rectangle, Culling) {
    struct Case {
        const char* name;
        Shape::Rectangle shape;
        Rect clip;
        bool drawn;
    };
    Shape::Rectangle outside_stroke = rect({{0, 0}, {10, 10}}, red);
    outside_stroke.stroke = {5, blue};
    outside_stroke.stroke_placement = StrokePlacement::Outside;
    Shape::Rectangle blurred = rect({{0, 0}, {10, 10}}, red);
    blurred.blur_width = 8;
    // What is compared with the clip is the rectangle grown by what is drawn around it: the
    // outside stroke reaches 10 + 5 = 15, past 14, and half of the blur 10 + 4 = 14, past 13.9.
    // The plain rectangle ends at 10 and misses the clip that starts at 11.
    const std::vector<Case> cases = {
        {"inside", rect({{0, 0}, {10, 10}}, red), {{5, 5}, {20, 20}}, true},
        {"left of the clip", rect({{0, 0}, {10, 10}}, red), {{11, 0}, {20, 20}}, false},
        {"outside stroke reaches in", outside_stroke, {{14, 0}, {20, 20}}, true},
        {"half the blur reaches in", blurred, {{13.9f, 0}, {20, 20}}, true},
        {"invisible shape, bounded clip", rect({{0, 0}, {10, 10}}, Srgba8{}), {{0, 0}, {20, 20}}, false},
        {"NaN rect", rect({{NAN, 0}, {10, 10}}, red), {{0, 0}, {20, 20}}, false},
    };
    for (const Case& c : cases) {
        Tessellator t = tessellator();
        t.clip_rect = c.clip;
        Mesh m;
        emit_rectangle(t, c.shape, m);
        EXPECT_EQ(!m.is_empty(), c.drawn) << c.name;
    }
}

TEST(Rectangle, TextureFillTakesUvFromPosition) {
    Tessellator t = tessellator();
    // The tessellator was already built with feathering on, so the setting and the width are both
    // changed. Without the outer ring only the four corners remain, which makes the mapping easy
    // to check.
    t.settings.feather_edges = false;
    t.feather_width = 0.0f;
    Shape::Rectangle r = rect({{0, 0}, {100, 50}}, Srgba8::white());
    // The UV rectangle is the right half of the texture: x from 0 to 100 maps to 0.5 to 1, and y
    // from 0 to 50 maps to 0 to 1.
    r.fill_texture = std::make_shared<FillTexture>(FillTexture{TextureId::user(9), {{0.5f, 0}, {1, 1}}});
    const auto out = tessellate_frame(t, {{screen, r}});
    ASSERT_EQ(out.size(), 1u);
    const Mesh& m = mesh_of(out[0]);
    EXPECT_EQ(m.texture, TextureId::user(9));
    ASSERT_EQ(m.vertices.size(), 4u);
    // Two triangles fan out from the first corner; there are no feather triangles.
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(near(m.vertices[0].uv, {0.5f, 0}));     // top-left
    EXPECT_TRUE(near(m.vertices[2].uv, {1, 1}));        // bottom-right
}

TEST(RectangleDeathTest, TextureFillIntoAnotherTexturesMeshStops) {
    Tessellator t = tessellator();
    Shape::Rectangle r = rect({{0, 0}, {100, 50}}, Srgba8::white());
    r.fill_texture = std::make_shared<FillTexture>(FillTexture{TextureId::user(9), {}});
    Mesh m;
    m.texture = TextureId::user(1);
    // The vertex makes the mesh non-empty, so it already holds geometry that belongs to user
    // texture 1.
    m.add_vertex({}, {});
    EXPECT_DEATH(emit_rectangle(t, r, m), "Mixing different `texture_id` in the same ");
}

}  // namespace
}  // namespace quorvane::paint
