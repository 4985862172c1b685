// Text shapes: row meshes copied into the frame at their position, with colours, rotation and clip.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "paint/tessellator.h"
#include "paint/text/text_layout.h"
#include "text_test_support.h"

namespace quorvane::paint {
namespace {

// The exact colour that emit_text replaces with the shape's fallback colour.
const Srgba8 placeholder{64, 254, 0, 128};

class TextShapes : public ::testing::Test {
protected:
    TextShapes() : store_(1.0f, 4096, testing::interface_definitions()) {}

    // When extra is given it replaces the whole format, font and colour included, so the colour
    // argument then has no effect.
    std::shared_ptr<const LaidOutText> lay(const std::string& text, Srgba8 colour, SectionFormat* extra = nullptr) {
        TextJob job;
        SectionFormat f;
        f.font = {14.0f, FontFamily::proportional()};
        f.color = colour;
        if (extra) f = *extra;
        append_to_layout_job(job, text, 0.0f, f);
        return std::make_shared<const LaidOutText>(layout_text(store_, std::make_shared<const TextJob>(job)));
    }
    // The {4096, 64} is the atlas size by which texel coordinates are divided, so the expected uv
    // values below depend on it.
    Tessellator tessellator(float ppp = 1.0f) { return Tessellator(ppp, TessellationSettings{}, {4096, 64}, {}); }
    // Each call fills a new mesh, so vertex i of the result lines up with vertex i of the row's
    // own mesh in texts of one row.
    Mesh emit(Tessellator& tess, const Shape::Text& shape) {
        Mesh mesh;
        emit_text(tess, shape, mesh);
        return mesh;
    }

    FontStore store_;
};

TEST_F(TextShapes, RowsArePlacedAtThePositionWithNormalisedUv) {
    auto text = lay("Histórico", Srgba8{10, 20, 30, 255});
    Tessellator tess = tessellator(2.0f);
    Shape::Text shape{{10.3f, 5.0f}, text};
    Mesh mesh = emit(tess, shape);
    ASSERT_EQ(mesh.vertices.size(), text->vertex_count);
    ASSERT_EQ(mesh.indices.size(), text->index_count);
    const Vertex& laid = text->rows[0].mesh.vertices[0];
    // At 2 pixels per point, 10.3 is 20.6 pixels, which rounds to 21 and comes back as 10.5
    // points. The y of 5.0 is already a whole pixel and does not move.
    EXPECT_EQ(mesh.vertices[0].pos.x, laid.pos.x + 10.5f);  // snapped to the pixel grid
    EXPECT_EQ(mesh.vertices[0].pos.y, laid.pos.y + 5.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[0].uv.x, laid.uv.x / 4096.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[0].uv.y, laid.uv.y / 64.0f);
    EXPECT_EQ(mesh.vertices[0].colour, (Srgba8{10, 20, 30, 255}));
    // Laid out at 1, tessellated at 2: drawn all the same, with the sizes of its layout.
    EXPECT_EQ(mesh.vertices[1].pos.x - mesh.vertices[0].pos.x, text->rows[0].mesh.vertices[1].pos.x - laid.pos.x);
}

TEST_F(TextShapes, OverrideColourChangesOnlyGlyphQuads) {
    SectionFormat f;
    f.font = {14.0f, FontFamily::proportional()};
    f.color = Srgba8{0, 0, 0, 255};
    f.background = Srgba8{200, 200, 0, 255};
    auto text = lay("ab", f.color, &f);
    Tessellator tess = tessellator();
    Shape::Text shape{{0, 0}, text};
    shape.override_colour = Srgba8{255, 0, 0, 255};
    Mesh mesh = emit(tess, shape);
    const TextRow& row = text->rows[0];
    // The first four vertices are the background's. Without this check the loop could pass with no
    // background to compare.
    ASSERT_EQ(row.glyph_vertices.start, 4u);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const bool glyph = i >= row.glyph_vertices.start && i < row.glyph_vertices.end;
        const Srgba8 expected = glyph ? Srgba8{255, 0, 0, 255} : Srgba8{200, 200, 0, 255};
        EXPECT_EQ(mesh.vertices[i].colour, expected) << i;
    }
}

TEST_F(TextShapes, PlaceholderColourTakesTheFallback) {
    Tessellator tess = tessellator();
    // The second colour differs from the placeholder only in its alpha, 127 against 128, and is
    // kept, so all four channels have to match.
    for (auto [colour, expected] : {std::pair{placeholder, Srgba8{1, 2, 3, 255}},
                                    std::pair{Srgba8{64, 254, 0, 127}, Srgba8{64, 254, 0, 127}}}) {
        Shape::Text shape{{0, 0}, lay("x", colour)};
        shape.fallback_colour = Srgba8{1, 2, 3, 255};
        Mesh mesh = emit(tess, shape);
        ASSERT_FALSE(mesh.vertices.empty());
        EXPECT_EQ(mesh.vertices[0].colour, expected);
    }
}

TEST_F(TextShapes, OpacityScalesColoursAndZeroDrawsNothing) {
    Tessellator tess = tessellator();
    Shape::Text shape{{0, 0}, lay("x", Srgba8{200, 100, 0, 255})};
    shape.underline = StrokeSpec{1.0f, Srgba8{0, 0, 0, 255}};
    shape.opacity = 0.5f;
    // Every channel is scaled, alpha as well: 200, 100 and 0 become 100, 50 and 0, and 255 * 0.5 =
    // 127.5 is rounded up to 128.
    EXPECT_EQ(emit(tess, shape).vertices[0].colour, (Srgba8{100, 50, 0, 128}));
    shape.opacity = 1.0f;
    EXPECT_EQ(emit(tess, shape).vertices[0].colour, (Srgba8{200, 100, 0, 255}));
    shape.opacity = 0.0f;
    // The underline is still set at this point, so zero opacity has to suppress it along with the
    // glyphs.
    EXPECT_TRUE(emit(tess, shape).is_empty());
}

TEST_F(TextShapes, UnderlineRunsAlongEachRowsBottom) {
    Tessellator tess = tessellator();
    Shape::Text shape{{0, 0}, lay("ab", Srgba8{0, 0, 0, 255})};
    // The count without an underline marks where the underline's vertices begin in the second
    // mesh, since they are appended after the glyphs.
    const std::size_t plain = emit(tess, shape).vertices.size();
    shape.underline = StrokeSpec{1.0f, Srgba8{0, 0, 0, 255}};
    Mesh underlined = emit(tess, shape);
    EXPECT_GT(underlined.vertices.size(), plain);
    float bottom = -1e9f;
    for (std::size_t i = plain; i < underlined.vertices.size(); ++i) bottom = std::max(bottom, underlined.vertices[i].pos.y);
    // The tolerance leaves room for the thickness of the stroke around the line it follows.
    EXPECT_NEAR(bottom, shape.text->rows[0].vertex_bounds.max.y, 1.5f);
}

TEST_F(TextShapes, RowsOutsideTheClipAreSkipped) {
    Tessellator tess = tessellator();
    // The clip starts at y 100, well below two rows of 14-point text placed at 0, so both rows
    // fall outside it.
    tess.clip_rect = Rect{{0, 100}, {500, 200}};
    Shape::Text shape{{0, 0}, lay("a\nb", Srgba8{0, 0, 0, 255})};
    EXPECT_TRUE(emit(tess, shape).is_empty());
    // Skipping is only a saving: with culling off the same rows are emitted even though they lie
    // outside the clip.
    tess.settings.cull_to_clip = false;
    EXPECT_FALSE(emit(tess, shape).is_empty());
}

TEST_F(TextShapes, RotationTurnsAboutThePosition) {
    Tessellator tess = tessellator();
    Shape::Text shape{{100, 100}, lay("l", Srgba8{0, 0, 0, 255})};
    shape.angle = std::numbers::pi_v<float> / 2;
    Mesh mesh = emit(tess, shape);
    const Vertex& laid = shape.text->rows[0].mesh.vertices[0];
    // A quarter turn takes (x, y) to (-y, x), and the position is added after it. A vertex laid
    // out at (2, 3) therefore ends at (97, 102).
    EXPECT_NEAR(mesh.vertices[0].pos.x, 100 - laid.pos.y, 1e-3f);
    EXPECT_NEAR(mesh.vertices[0].pos.y, 100 + laid.pos.x, 1e-3f);
}

TEST_F(TextShapes, TextWithoutSectionsDrawsNothing) {
    Tessellator tess = tessellator();
    auto text = std::make_shared<LaidOutText>(*lay("x", Srgba8{0, 0, 0, 255}));
    // The copied rows still hold their meshes; only the job is replaced by one without sections.
    // The empty result shows that emit_text consults the job before it draws rows or the
    // underline.
    text->job = std::make_shared<const TextJob>();
    Shape::Text shape{{0, 0}, text};
    shape.underline = StrokeSpec{2.0f, Srgba8{0, 0, 0, 255}};
    EXPECT_TRUE(emit(tess, shape).is_empty());
}

TEST_F(TextShapes, ScalingCopiesASharedText) {
    auto text = lay("ab", Srgba8{0, 0, 0, 255});
    Shape a;
    a.value = Shape::Text{{1, 1}, text};
    // Copying the shape shares the laid-out text, so from here on two shapes point at the same
    // object.
    Shape b = a;
    a.scale_and_translate({2.0f, {10, 0}});
    const auto& scaled = std::get<Shape::Text>(a.value);
    // Scaling comes before the translation: (1, 1) * 2 + (10, 0) = (12, 2).
    EXPECT_EQ(scaled.pos, (Point2{12, 2}));
    EXPECT_EQ(scaled.text->rect.max.x, 2 * text->rect.max.x);
    // The layout itself is scaled, vertices included, so it must be done on a copy; otherwise the
    // other shape would grow as well.
    EXPECT_EQ(scaled.text->rows[0].mesh.vertices[0].pos.x, 2 * text->rows[0].mesh.vertices[0].pos.x);
    EXPECT_EQ(std::get<Shape::Text>(b.value).text, text);  // the other shape keeps its text
    EXPECT_EQ(text_shape_rect(scaled), scaled.text->rect.translated({12, 2}));
}

}  // namespace
}  // namespace quorvane::paint
