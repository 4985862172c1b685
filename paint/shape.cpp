/*
 * Scales and then moves a shape in place by visiting its variant with one handler per kind.
 * Positions take both the scale and the translation, while lengths such as radii, stroke widths
 * and blur take just the scale. Lists apply the same transform to their members, and text is
 * passed on to the text layout code. Shared mesh data is copied before it changes, so other
 * holders of the same mesh keep their positions.
 */
#include "paint/shape.h"

#include <algorithm>

namespace quorvane::paint {

namespace {

// The clamp comes before the cast because an out-of-range conversion is undefined. Radius 5 at
// scale 1.5 gives 7.5 and is stored as 7. NaN passes through the clamp, fails the comparison and
// becomes 0.
std::uint8_t scale_radius(std::uint8_t r, float s) {
    // Clamped and truncated towards zero, never rounded.
    const float v = std::clamp(s * static_cast<float>(r), 0.0f, 255.0f);
    return v >= 0.0f ? static_cast<std::uint8_t>(v) : 0;
}

struct Transformer {
    const ShapeTransform& t;

    Point2 move(Point2 p) const { return t.apply(p); }
    float scale(float x) const { return t.scale * x; }

    void operator()(Shape::Empty&) const {}
    void operator()(Shape::List& list) const {
        for (Shape& s : list.shapes) s.scale_and_translate(t);
    }
    void operator()(Shape::Circle& c) const {
        c.centre = move(c.centre);
        c.radius = scale(c.radius);
        c.stroke.width = scale(c.stroke.width);
    }
    void operator()(Shape::Ellipse& e) const {
        e.centre = move(e.centre);
        e.radius = e.radius * t.scale;
        e.stroke.width = scale(e.stroke.width);
    }
    void operator()(Shape::Segment& s) const {
        for (Point2& p : s.points) p = move(p);
        s.stroke.width = scale(s.stroke.width);
    }
    void operator()(Shape::Path& p) const {
        for (Point2& q : p.points) q = move(q);
        p.stroke.width = scale(p.stroke.width);
    }
    void operator()(Shape::Rectangle& r) const {
        r.rect = {move(r.rect.min), move(r.rect.max)};
        r.stroke.width = scale(r.stroke.width);
        r.blur_width = scale(r.blur_width);
        r.corner_radii = {scale_radius(r.corner_radii.tl, t.scale), scale_radius(r.corner_radii.tr, t.scale),
                          scale_radius(r.corner_radii.bl, t.scale), scale_radius(r.corner_radii.br, t.scale)};
    }
    void operator()(Shape::Text& text) const { scale_and_translate_text(text, t); }
    void operator()(Shape::Mesh& m) const {
        if (!m.mesh) return;
        // The mesh is shared and const, so the moved vertices go into a private copy that then
        // replaces the pointer.
        auto own = std::make_shared<paint::Mesh>(*m.mesh);
        for (Vertex& v : own->vertices) v.pos = move(v.pos);
        m.mesh = std::move(own);
    }
    void operator()(Shape::QuadCurve& c) const {
        for (Point2& p : c.points) p = move(p);
        c.stroke.width = scale(c.stroke.width);
    }
    void operator()(Shape::CubicCurve& c) const {
        for (Point2& p : c.points) p = move(p);
        c.stroke.width = scale(c.stroke.width);
    }
    void operator()(Shape::Callback& c) const {
        c.callback.rect = {move(c.callback.rect.min), move(c.callback.rect.max)};
    }
};

}  // namespace

void Shape::scale_and_translate(const ShapeTransform& t) { std::visit(Transformer{t}, value); }

}  // namespace quorvane::paint
