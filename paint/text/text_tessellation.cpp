// The text case of shapes: moving and scaling a text shape, its rectangle, and copying its ready
// row meshes into the frame's mesh.
#include <cmath>

#include "paint/log.h"
#include "paint/shape.h"
#include "paint/tessellator.h"
#include "paint/text/text_layout_types.h"

namespace quorvane::paint {

namespace {

// A section coloured this way is drawn in the shape's fallback colour.
constexpr Srgba8 placeholder_colour{64, 254, 0, 128};

// Rounds to the nearest physical pixel: with p = 2, 10.3 becomes 20.6, then 21, then 10.5 points.
float nearest(float v, float p) { return std::round(v * p) / p; }

}  // namespace

// Moves the anchor by the whole transform but only scales the layout, since its coordinates are
// relative to that anchor.
void scale_and_translate_text(Shape::Text& text, const ShapeTransform& t) {
    text.pos = t.apply(text.pos);
    if (!text.text) return;
    // The layout is shared and immutable, so the scaling works on a private copy; other holders
    // keep theirs unscaled.
    auto own = std::make_shared<LaidOutText>(*text.text);
    const float s = t.scale;
    auto scale_rect = [s](Rect& r) {
        r.min = {r.min.x * s, r.min.y * s};
        r.max = {r.max.x * s, r.max.y * s};
    };
    for (TextRow& row : own->rows) {
        for (Vertex& v : row.mesh.vertices) v.pos = {v.pos.x * s, v.pos.y * s};
        scale_rect(row.vertex_bounds);
    }
    scale_rect(own->rect);
    scale_rect(own->vertex_bounds);
    text.text = std::move(own);
}

Rect text_shape_rect(const Shape::Text& text) {
    if (!text.text) return Rect{text.pos, text.pos};
    return text.text->rect.translated(text.pos.to_vec());
}

void emit_text(Tessellator& tess, const Shape::Text& shape, Mesh& mesh) {
    if (!shape.text) return;
    const LaidOutText& galley = *shape.text;
    if (!galley.job || galley.job->sections.empty()) return;
    if (shape.opacity <= 0.0f) return;
    if (!(galley.pixels_per_point == tess.pixels_per_point))
        log_message(LogLevel::Warn, "Vellix::tessellator",
                    "Vellix: WARNING: pixels_per_point (dpi scale) have changed between text layout and "
                    "tessellation. You must recreate your text shapes if pixels_per_point changes.");
    // Sized for the whole layout, so culled rows leave some of it unused.
    mesh.reserve_more(galley.vertex_count, galley.index_count);

    const float p = tess.pixels_per_point;
    Point2 origin = shape.pos;
    // Only the origin is snapped; every vertex then moves by the same offset, which keeps the
    // spacing inside the layout.
    if (tess.settings.snap_text) origin = {nearest(origin.x, p), nearest(origin.y, p)};
    const Vector2 offset = origin.to_vec();
    // Row meshes keep uv in texels, so they don't depend on the atlas size until here: texel 512
    // in a 2048 wide atlas becomes 0.25.
    const Vector2 uv_scale{1.0f / static_cast<float>(tess.atlas_size[0]),
                           1.0f / static_cast<float>(tess.atlas_size[1])};
    const bool rotated = shape.angle != 0.0f;
    const float sin = std::sin(shape.angle), cos = std::cos(shape.angle);
    // Turns about the layout's own origin, so it must run before the offset is added; the text
    // then pivots on the shape's position.
    auto rotate = [&](Point2 q) { return Point2{q.x * cos - q.y * sin, q.x * sin + q.y * cos}; };
    const bool fade = shape.opacity < 1.0f;
    const bool underline = !(shape.underline.width == 0.0f && shape.underline.colour.is_transparent());

    for (const TextRow& row : galley.rows) {
        if (row.mesh.is_empty()) continue;
        Rect box = row.vertex_bounds;
        if (rotated) {
            // The culling test needs an axis-aligned box, so this one encloses all four turned
            // corners.
            Rect turned = Rect::nothing();
            for (Point2 corner : {box.min, Point2{box.max.x, box.min.y}, Point2{box.min.x, box.max.y}, box.max})
                turned.extend(rotate(corner));
            box = turned;
        }
        box = box.translated(offset);
        if (tess.settings.cull_to_clip) {
            const Rect& clip = tess.clip_rect;
            // Boxes that merely touch the clip edge are kept. Written as a negation, the test also
            // skips a box with a NaN coordinate.
            if (!(clip.min.x <= box.max.x && box.min.x <= clip.max.x && clip.min.y <= box.max.y &&
                  box.min.y <= clip.max.y))
                continue;
        }
        // Row indices start at zero, so they are shifted by the vertices already present. The base
        // is read again for each row and before its vertices are appended.
        const std::uint32_t base = mesh.vertex_count_u32();
        for (std::uint32_t index : row.mesh.indices) mesh.indices.push_back(base + index);
        for (std::size_t i = 0; i < row.mesh.vertices.size(); ++i) {
            const Vertex& v = row.mesh.vertices[i];
            Srgba8 colour = v.colour;
            if (shape.override_colour) {
                // Vertices outside the glyph range, which share the row's mesh, keep their own
                // colour.
                if (i >= row.glyph_vertices.start && i < row.glyph_vertices.end) colour = *shape.override_colour;
            } else if (colour == placeholder_colour) {
                colour = shape.fallback_colour;
            }
            // Comes after the colour is chosen, so override and fallback colours fade too.
            if (fade) colour = scale_colour(colour, shape.opacity);
            Point2 pos = rotated ? rotate(v.pos) : v.pos;
            mesh.vertices.push_back({pos + offset, {v.uv.x * uv_scale.x, v.uv.y * uv_scale.y}, colour});
        }
        if (underline)
            tessellate_segment(tess, {Point2{box.min.x, box.max.y}, Point2{box.max.x, box.max.y}}, shape.underline,
                               mesh);
    }
}

}  // namespace quorvane::paint
