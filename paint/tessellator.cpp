// The frame entry, grouping of shapes into meshes, and the tessellation of
// segments, paths, rectangles, circles, ellipses and ready meshes.

#include "paint/tessellator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quorvane::paint {

namespace {

// The texture of shapes that bring none of their own. It decides which shapes can share a mesh.
constexpr TextureId atlas_texture = TextureId::managed(0);

// Nearest whole number, halves away from zero.
float nearest(float v) { return std::round(v); }

// Keeps the sign of its argument, so -1.25 gives -0.25.
float frac(float x) { return x - std::trunc(x); }

// Casting NaN, a negative number or a too large float to an unsigned integer would be undefined,
// so these are caught first. The bound is the largest float below 2 to the power of 32.
std::uint32_t saturating_u32(float v) {
    if (!(v > 0.0f)) return 0;
    if (v > 4294967040.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

// The outward growth of a stroke of width w with that placement.
float placement_growth(StrokePlacement placement, float w) {
    switch (placement) {
        case StrokePlacement::Inside: return 0.0f;
        case StrokePlacement::Middle: return 0.5f * w;
        case StrokePlacement::Outside: return w;
    }
    return 0.0f;
}

// Whether a box touches the clip rectangle; NaN never does.
bool box_touches_clip(const Rect& box, const Rect& clip) {
    return box.max.x >= clip.min.x && clip.max.x >= box.min.x && box.max.y >= clip.min.y &&
           clip.max.y >= box.min.y;
}

OutlineSpec solid_outline(float width, Srgba8 colour, StrokePlacement placement) {
    return OutlineSpec{width, colour, placement};
}

// The stroke a circle or ellipse hands on: none unless visible.
OutlineSpec round_shape_outline(const StrokeSpec& stroke) {
    const bool visible = stroke.width > 0.0f && !stroke.colour.is_transparent();
    return solid_outline(visible ? stroke.width : 0.0f, visible ? stroke.colour : Srgba8{},
                         StrokePlacement::Outside);
}

// A source of empty meshes: spare ones from the last frame keep their capacity.
struct MeshPool {
    std::vector<Mesh>* spare = nullptr;

    Mesh take() {
        if (spare == nullptr || spare->empty()) return Mesh{};
        Mesh m = std::move(spare->back());
        spare->pop_back();
        m.clear();
        // A reused mesh goes back to the atlas texture, because emit_clipped compares textures
        // when it groups shapes and emit_rectangle tests for the atlas.
        m.texture = atlas_texture;
        return m;
    }
    void give(Mesh&& m) {
        if (spare == nullptr) return;
        m.clear();
        spare->push_back(std::move(m));
    }
};

TextureId texture_needed(const Shape& shape) {
    if (const auto* m = std::get_if<Shape::Mesh>(&shape.value)) return m->mesh ? m->mesh->texture : atlas_texture;
    if (const auto* r = std::get_if<Shape::Rectangle>(&shape.value)) {
        if (r->fill_texture) return r->fill_texture->texture;
    }
    return atlas_texture;
}

// Adds a shape to the last output entry if that is a mesh with the same clip and texture, and
// starts a new entry otherwise. Earlier entries are not searched, since joining one would change
// what is painted over what. Three shapes with atlas, picture and atlas textures therefore give
// three meshes, even under one clip. Lists are unpacked here so that their members are grouped
// too.
void emit_clipped(Tessellator& tess, const Rect& clip, const Shape& shape, std::vector<ClippedMesh>& out,
                  MeshPool& pool) {
    if (!clip.is_positive()) return;
    if (const auto* list = std::get_if<Shape::List>(&shape.value)) {
        for (const Shape& s : list->shapes) emit_clipped(tess, clip, s, out, pool);
        return;
    }
    if (const auto* cb = std::get_if<Shape::Callback>(&shape.value)) {
        // A callback takes an entry of its own, so shapes after it start a new mesh and stay above
        // it.
        out.push_back({clip, cb->callback});
        return;
    }
    const TextureId texture = texture_needed(shape);
    Mesh* target = nullptr;
    if (!out.empty() && out.back().clip == clip) {
        auto* mesh = std::get_if<Mesh>(&out.back().content);
        if (mesh != nullptr && mesh->texture == texture) target = mesh;
    }
    if (target == nullptr) {
        // The entry is added before anything is drawn into it and stays empty if the shape is
        // culled. The frame functions remove such entries at the end.
        out.push_back({clip, pool.take()});
        target = &std::get<Mesh>(out.back().content);
    }
    // Must be set before emit_shape, whose culling tests read it.
    tess.clip_rect = clip;
    emit_shape(tess, shape, *target);
}

Shape::Rectangle outline_rectangle(const Rect& rect, std::uint8_t radius, float width, Srgba8 colour) {
    Shape::Rectangle r;
    r.rect = rect;
    r.corner_radii = Shape::CornerRadii::same(radius);
    r.stroke = {width, colour};
    r.stroke_placement = StrokePlacement::Outside;
    r.snapping = Shape::Snapping::FollowSetting;
    return r;
}

// Tessellates the shapes in order, applies the debug settings and then removes empty entries. The
// outlines of the clip rectangles must come before the step that ignores clips, because that step
// overwrites the very rectangles they show.
void tessellate_frame_into(Tessellator& tess, std::span<const ClippedShape> shapes, std::vector<ClippedMesh>& out,
                           MeshPool& pool) {
    for (const ClippedShape& s : shapes) emit_clipped(tess, s.clip, s.shape, out, pool);

    if (tess.settings.debug_show_clip_rects) {
        // The outlines lie outside their clip rectangles, so culling against the last shape's clip
        // could drop them.
        tess.clip_rect = Rect::everything();
        std::vector<ClippedMesh> with_outlines;
        with_outlines.reserve(out.size() * 2);
        for (ClippedMesh& entry : out) {
            const Rect clip = entry.clip;
            with_outlines.push_back(std::move(entry));
            Mesh mesh = pool.take();
            emit_shape(tess, outline_rectangle(clip, 0, 2.0f, {150, 255, 150, 255}), mesh);
            // Each outline directly follows its own entry, so later entries can paint over it.
            with_outlines.push_back({Rect::everything(), std::move(mesh)});
        }
        out = std::move(with_outlines);
    }
    if (tess.settings.debug_ignore_clip) {
        for (ClippedMesh& entry : out) entry.clip = Rect::everything();
    }

    // Drop entries that show nothing; the order of the others stays.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        ClippedMesh& entry = out[i];
        const Mesh* mesh = std::get_if<Mesh>(&entry.content);
        if (!entry.clip.is_positive() || (mesh != nullptr && mesh->is_empty())) {
            // The emptied mesh returns to the pool, so its capacity can serve a later frame.
            if (auto* m = std::get_if<Mesh>(&entry.content)) pool.give(std::move(*m));
            continue;
        }
        // Kept entries slide down over the removed ones. If entry 1 of five is empty, entries 2, 3
        // and 4 move to 1, 2 and 3. The test avoids moving an entry onto itself.
        if (kept != i) out[kept] = std::move(entry);
        ++kept;
    }
    out.resize(kept);
}

}  // namespace

// The feather is set in pixels but kept in points, the unit of the shapes: one pixel at 2 pixels
// per point is 0.5. When feathering is off the width is 0, which selects the hard-edged branches
// of the fill and stroke code.
Tessellator::Tessellator(float pixels_per_point_, const TessellationSettings& settings_,
                         std::array<std::size_t, 2> atlas_size_, std::vector<PreparedDisc> prepared_discs_)
    : pixels_per_point(pixels_per_point_),
      settings(settings_),
      atlas_size(atlas_size_),
      prepared_discs(std::move(prepared_discs_)),
      feather_width(settings_.feather_edges ? (1.0f / pixels_per_point_) * settings_.feather_width_px : 0.0f) {}

// Uses a pool without spare meshes, so new memory is allocated for the meshes of this frame.
std::vector<ClippedMesh> tessellate_frame(Tessellator& tess, std::vector<ClippedShape> shapes) {
    std::vector<ClippedMesh> out;
    MeshPool pool;
    tessellate_frame_into(tess, shapes, out, pool);
    return out;
}

// Reuses the mesh memory of the frame before. Its meshes are cleared and moved to the spare list
// before the output is emptied, or their capacity would be lost with it.
void tessellate_frame(Tessellator& tess, std::span<const ClippedShape> shapes, FrameMeshes& frame) {
    for (ClippedMesh& entry : frame.meshes) {
        if (auto* m = std::get_if<Mesh>(&entry.content)) {
            m->clear();
            frame.spare.push_back(std::move(*m));
        }
    }
    frame.meshes.clear();
    MeshPool pool{&frame.spare};
    tessellate_frame_into(tess, shapes, frame.meshes, pool);
}

// Appends one shape with the grouping of a full frame, but without the final clean-up, so a culled
// shape can leave an empty mesh at the end of out.
void emit_clipped_shape(Tessellator& tess, const ClippedShape& shape, std::vector<ClippedMesh>& out) {
    MeshPool pool;
    emit_clipped(tess, shape.clip, shape.shape, out, pool);
}

// Appends one shape's triangles to the given mesh, whatever kind it is. It relies on
// tess.clip_rect for culling and does not choose the mesh by texture: both are the work of
// emit_clipped.
void emit_shape(Tessellator& tess, const Shape& shape, Mesh& mesh) {
    struct Dispatch {
        Tessellator& tess;
        Mesh& mesh;

        void operator()(const Shape::Empty&) const {}
        void operator()(const Shape::List& list) const {
            for (const Shape& s : list.shapes) emit_shape(tess, s, mesh);
        }
        void operator()(const Shape::Circle& c) const { emit_circle(tess, c, mesh); }
        void operator()(const Shape::Ellipse& e) const { emit_ellipse(tess, e, mesh); }
        void operator()(const Shape::Segment& s) const { tessellate_segment(tess, s.points, s.stroke, mesh); }
        void operator()(const Shape::Path& p) const { tessellate_path_shape(tess, p, mesh); }
        void operator()(const Shape::Rectangle& r) const { emit_rectangle(tess, r, mesh); }
        void operator()(const Shape::Text& t) const {
            if (tess.settings.debug_show_text_rects) {
                // The frame goes in before the text, so the glyphs are drawn on top of it.
                emit_rectangle(tess, outline_rectangle(text_shape_rect(t), 2, 0.5f, {0, 255, 0, 255}), mesh);
            }
            emit_text(tess, t, mesh);
        }
        void operator()(const Shape::Mesh& m) const {
            if (!m.mesh) return;
            const paint::Mesh& src = *m.mesh;
            // One index beyond the vertices rejects the whole mesh, before any part of it is
            // merged. The size is checked first because the count is narrowed to 32 bits.
            if (tess.settings.validate_meshes) {
                if (src.vertices.size() > std::numeric_limits<std::uint32_t>::max()) return;
                const auto count = static_cast<std::uint32_t>(src.vertices.size());
                if (std::any_of(src.indices.begin(), src.indices.end(), [&](std::uint32_t i) { return i >= count; }))
                    return;
            }
            if (tess.settings.cull_to_clip) {
                Rect box = Rect::nothing();
                for (const Vertex& v : src.vertices) box.extend(v.pos);
                if (!box_touches_clip(box, tess.clip_rect)) return;
            }
            mesh.merge(src);
        }
        void operator()(const Shape::QuadCurve& c) const { emit_quad_curve(tess, c, mesh); }
        void operator()(const Shape::CubicCurve& c) const { emit_cubic_curve(tess, c, mesh); }
        // A callback has no triangles to add to a mesh. emit_clipped takes callbacks out before
        // this point, also those inside lists.
        void operator()(const Shape::Callback&) const { paint_fatal("Shape::Callback passed to Tessellator"); }
    };
    std::visit(Dispatch{tess, mesh}, shape.value);
}

// Draws a straight stroke, after moving it onto the pixel grid if that is switched on and the line
// is horizontal or vertical. Slanted lines keep their exact ends.
void tessellate_segment(Tessellator& tess, std::array<Point2, 2> points, const StrokeSpec& stroke, Mesh& mesh) {
    const float w = stroke.width;
    if (stroke.colour.is_transparent() || w <= 0.0f) return;
    auto [a, b] = points;
    if (tess.settings.cull_to_clip) {
        const Rect& clip = tess.clip_rect;
        // The margin is the full width, although the stroke reaches just half of it to either
        // side, which leaves room for the feather and for snapping.
        if (clip.max.y < std::min(a.y, b.y) - w || std::max(a.x, b.x) + w < clip.min.x ||
            clip.max.x < std::min(a.x, b.x) - w || std::max(a.y, b.y) + w < clip.min.y)
            return;
    }
    if (tess.settings.snap_segments) {
        const float ppp = tess.pixels_per_point;
        const float q = tess.feather_width / 4.0f;
        // Moves a coordinate to the middle of a pixel. At 2 pixels per point 3.3 is pixel position
        // 6.6, which becomes 6.5 and so 3.25 points.
        auto centre = [ppp](float v) { return (nearest(v * ppp - 0.5f) + 0.5f) / ppp; };
        // An odd number of pixels wide (or at most one) sits on pixel centres, an even one on edges.
        auto cross = [&](float v) {
            // A width of 3 pixels gives 1.75, whose fraction is above 0.5, so the line sits on a
            // pixel centre and covers whole pixels. A width of 2 gives 1.25, so it sits on an
            // edge.
            if (1.0f / ppp >= w || frac(ppp * w * 0.5f + 0.25f) > 0.5f) return centre(v);
            return nearest(v * ppp) / ppp;
        };
        // Both ends pulled in by a quarter feather, then onto pixel centres.
        auto ends = [&](float& s, float& e) {
            // The branch follows the direction of the line, so that both ends move inwards. From 0
            // to 10 with one pixel per point and feather 1, the ends become 0.5 and 9.5.
            if (e > s) {
                s = centre(s + q);
                e = centre(e - q);
            } else {
                s = centre(s - q);
                e = centre(e + q);
            }
        };
        if (a.x == b.x) {
            a.x = b.x = cross(a.x);
            ends(a.y, b.y);
        }
        if (a.y == b.y) {
            a.y = b.y = cross(a.y);
            ends(a.x, b.x);
        }
    }
    // The scratch path is shared between shapes and left altered by paint_polyline, so it is
    // cleared before each use.
    tess.scratch_path.clear();
    push_segment(tess.scratch_path, a, b);
    paint_polyline(tess.feather_width, tess.scratch_path, false, solid_outline(w, stroke.colour, StrokePlacement::Middle),
                   Srgba8{}, mesh);
}

// Builds the nodes for an open or closed path and paints them. The fill colour is passed on for
// closed paths only, as an open line has no inside.
void tessellate_path_shape(Tessellator& tess, const Shape::Path& path, Mesh& mesh) {
    // The polyline builders treat fewer than two points as fatal, so such a path is dropped here.
    if (path.points.size() < 2) return;
    if (tess.settings.cull_to_clip) {
        if (path.fill.is_transparent() && path.stroke.is_invisible()) return;
        Rect box = Rect::nothing();
        for (Point2 p : path.points) box.extend(p);
        box = box.expanded(path.stroke.width * 0.5f);
        const Rect& clip = tess.clip_rect;
        if (clip.max.x < box.min.x || box.max.x < clip.min.x || clip.max.y < box.min.y || box.max.y < clip.min.y)
            return;
    }
    tess.scratch_path.clear();
    if (path.closed) {
        push_closed_polyline(tess.scratch_path, path.points);
    } else {
        push_open_polyline(tess.scratch_path, path.points);
    }
    paint_polyline(tess.feather_width, tess.scratch_path, path.closed, path.stroke,
                   path.closed ? path.fill : Srgba8{}, mesh);
}

// Draws the disc from a prepared sprite if one is large enough and otherwise as a polygon. A
// sprite covers just the fill, so a visible stroke is still built as a ring around it.
void emit_circle(Tessellator& tess, const Shape::Circle& circle, Mesh& mesh) {
    const float radius = circle.radius;
    if (radius <= 0.0f) return;
    const Point2 c = circle.centre;
    if (tess.settings.cull_to_clip) {
        const float m = radius + circle.stroke.width;
        const Rect& clip = tess.clip_rect;
        // The test is written as a negated "inside", so a centre with a NaN coordinate is dropped
        // as well.
        if (!(c.y <= clip.max.y + m && c.y >= clip.min.y - m && c.x >= clip.min.x - m && c.x <= clip.max.x + m))
            return;
    }
    Srgba8 fill = circle.fill;
    if (tess.settings.use_disc_sprites && !fill.is_transparent()) {
        const float ppp = tess.pixels_per_point;
        // The list is searched in order and the first disc that reaches this size is taken. Radius
        // 10 at 2 pixels per point asks for an r of at least about 23.8.
        const float wanted = 1.1892071f * radius * ppp;  // the fourth root of 2
        const auto disc = std::find_if(tess.prepared_discs.begin(), tess.prepared_discs.end(),
                                       [&](const PreparedDisc& d) { return d.r >= wanted; });
        if (disc != tess.prepared_discs.end()) {
            // The pixel scale cancels out, so h is in points. Radius 10 with r = 24 and w = 52
            // gives about 10.83.
            const float h = (radius * ppp * disc->w) / (ppp * disc->r) * 0.5f;
            mesh.add_textured_rect({c - Vector2{h, h}, c + Vector2{h, h}}, disc->uv, fill);
            if (circle.stroke.is_invisible()) return;
            // The disc is already drawn, so the polygon below must add just the stroke.
            fill = Srgba8{};
        }
    }
    tess.scratch_path.clear();
    push_circle(tess.scratch_path, c, radius);
    paint_polyline(tess.feather_width, tess.scratch_path, true, round_shape_outline(circle.stroke), fill, mesh);
}

// Computes one quarter of the ellipse and mirrors it into the other three, which keeps the outline
// symmetrical. The points run clockwise from the right, so the normals point outwards.
void emit_ellipse(Tessellator& tess, const Shape::Ellipse& ellipse, Mesh& mesh) {
    const float rx = ellipse.radius.x, ry = ellipse.radius.y;
    if (rx <= 0.0f || ry <= 0.0f) return;
    const Point2 c = ellipse.centre;
    if (tess.settings.cull_to_clip) {
        const float mx = rx + ellipse.stroke.width, my = ry + ellipse.stroke.width;
        const Rect& clip = tess.clip_rect;
        if (!(c.y <= clip.max.y + my && c.y >= clip.min.y - my && c.x >= clip.min.x - mx && c.x <= clip.max.x + mx))
            return;
    }
    // The number of steps per quarter grows with the longer radius in pixels and is at least 8. A
    // radius of 200 pixels gives 12 steps, and so 48 points in total.
    std::uint32_t n = saturating_u32(std::fmax(rx, ry) * tess.pixels_per_point) / 16;
    if (n < 9) n = 8;

    // Quarter points crowd towards the end where the ellipse bends most sharply.
    const float k = std::min(1.0f, (ry / rx) * 0.5f);
    std::vector<Point2>& pts = tess.scratch_points;
    auto quarter = [&](std::uint32_t i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        // For a circle k is 0.5 and the steps are even. A wide ellipse has a small k, so t * t
        // dominates and the points gather at the right and left ends. A tall one reaches k = 1,
        // which gives 2t - t * t and gathers them at the top and bottom.
        const float theta = std::numbers::pi_v<float> * 0.5f * (t * t + 2.0f * k * (t - t * t));
        return Vector2{rx * std::cos(theta), ry * std::sin(theta)};
    };
    // The first quarter's inner points, then the outline mirrored from them in place.
    pts.resize(4 * static_cast<std::size_t>(n));
    // Starts at 1 because the axis points belong to two quarters at once, and because 4n - i would
    // lie beyond the end for i = 0. Two of the mirrored quarters are filled backwards, which keeps
    // the whole list clockwise.
    for (std::uint32_t i = 1; i < n; ++i) {
        const Vector2 q = quarter(i);
        pts[i] = {c.x + q.x, c.y + q.y};                 // right to bottom
        pts[2 * n - i] = {c.x - q.x, c.y + q.y};         // bottom to left
        pts[2 * n + i] = {c.x - q.x, c.y - q.y};         // left to top
        pts[4 * n - i] = {c.x + q.x, c.y - q.y};         // top to right
    }
    // The four axis points are set directly, so they do not carry the rounding of sine and cosine.
    pts[0] = {c.x + rx, c.y};
    pts[n] = {c.x, c.y + ry};
    pts[2 * n] = {c.x - rx, c.y};
    pts[3 * n] = {c.x, c.y - ry};

    tess.scratch_path.clear();
    push_closed_polyline(tess.scratch_path, pts);
    paint_polyline(tess.feather_width, tess.scratch_path, true, round_shape_outline(ellipse.stroke), ellipse.fill,
                   mesh);
}

namespace {

// The textured fill of a rectangle's outline, each vertex with uv from its own position.
void fill_textured_outline(Polyline& nodes, float feather, const Rect& rect, const Rect& uv, Srgba8 fill,
                           Mesh& mesh) {
    const std::size_t n = nodes.size();
    if (n < 3) return;
    // Maps the rectangle linearly onto the uv area. With x from 0 to 10 and u from 0 to 0.5, x = 5
    // gives 0.25. The outer feather vertices lie beyond the rectangle and so reach slightly past
    // the area: 10.5 gives 0.525.
    const auto uv_at = [&](Point2 p) {
        const float dx = (p.x - rect.min.x) / (rect.max.x - rect.min.x);
        const float dy = (p.y - rect.min.y) / (rect.max.y - rect.min.y);
        return Point2{(1.0f - dx) * uv.min.x + dx * uv.max.x, (1.0f - dy) * uv.min.y + dy * uv.max.y};
    };
    // Read before vertices are added. The mesh may already hold other shapes, so the indices must
    // start from this count.
    const std::uint32_t base = mesh.vertex_count_u32();
    const auto nn = static_cast<std::uint32_t>(n);
    if (feather > 0.0f) {
        double s = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const Point2 prev = nodes[i == 0 ? n - 1 : i - 1].pos;
            const Point2 cur = nodes[i].pos;
            s += static_cast<double>(prev.x) * cur.y - static_cast<double>(prev.y) * cur.x;
        }
        // The outline is turned the same way as in fix_orientation. The nodes stay turned, and a
        // stroke painted from them afterwards still finds its normals pointing outwards.
        if (s < 0.0) {
            std::reverse(nodes.begin(), nodes.end());
            for (PathNode& node : nodes) node.normal = -node.normal;
        }
        mesh.reserve_more(2 * n, 3 * (n - 2) + 6 * n);
        for (std::uint32_t k = 1; k + 1 < nn; ++k) mesh.add_triangle(base + 2 * k, base, base + 2 * k + 2);
        const float half = 0.5f * feather;
        for (std::uint32_t i = 0; i < nn; ++i) {
            const std::uint32_t prev = i == 0 ? nn - 1 : i - 1;
            const Point2 in = nodes[i].pos - nodes[i].normal * half;
            const Point2 out = nodes[i].pos + nodes[i].normal * half;
            mesh.vertices.push_back({in, uv_at(in), fill});
            mesh.vertices.push_back({out, uv_at(out), Srgba8{}});
            const std::uint32_t in_i = base + 2 * i, out_i = in_i + 1;
            const std::uint32_t in_prev = base + 2 * prev, out_prev = in_prev + 1;
            mesh.add_triangle(in_i, in_prev, out_prev);
            mesh.add_triangle(out_prev, out_i, in_i);
        }
    } else {
        mesh.reserve_more(n, 3 * (n - 2));
        for (const PathNode& node : nodes) mesh.vertices.push_back({node.pos, uv_at(node.pos), fill});
        for (std::uint32_t k = 1; k + 1 < nn; ++k) mesh.add_triangle(base, base + k, base + k + 1);
    }
}

}  // namespace

// Reduces a rectangle to a closed outline on the outer edge of its stroke and paints that. Before
// this, a stroke that leaves no hole turns into a fill, and a very thin rectangle turns into a
// line. Snapping comes before the growth by the stroke, so the given edges land on the pixel grid
// and not the grown ones.
void emit_rectangle(Tessellator& tess, const Shape::Rectangle& shape, Mesh& mesh) {
    const float f = tess.feather_width;
    const float ppp = tess.pixels_per_point;
    float w = shape.stroke.width;
    const Srgba8 c = shape.stroke.colour;
    const StrokePlacement placement = shape.stroke_placement;
    Srgba8 fill = shape.fill;
    Rect rect = shape.rect;

    if (tess.settings.cull_to_clip) {
        Rect box = Rect::nothing();
        if (!fill.is_transparent() || !(w <= 0.0f || c.is_transparent())) {
            // Half of the blur counts, because the blurred edge is centred on the outline and
            // spreads half its width outwards.
            box = rect.expanded(placement_growth(placement, w) + 0.5f * shape.blur_width);
        }
        if (!box_touches_clip(box, tess.clip_rect)) return;
    }

    constexpr float limit = 1.0e7f;
    // Brings infinite edges to finite values so that widths and centres can be computed. fmax and
    // fmin also replace a NaN edge by the limit.
    rect.min = {std::fmax(rect.min.x, -limit), std::fmax(rect.min.y, -limit)};
    rect.max = {std::fmin(rect.max.x, limit), std::fmin(rect.max.y, limit)};
    const bool snap = shape.snapping == Shape::Snapping::FollowSetting ? tess.settings.snap_rectangles
                                                                       : shape.snapping == Shape::Snapping::On;
    Srgba8 colour = w != 0.0f ? c : Srgba8{};
    bool has_stroke = w > 0.0f && !colour.is_transparent();

    // A stroke as thick as the rectangle fills it.
    if (has_stroke) {
        const Rect outer = rect.expanded(placement_growth(placement, w));
        // Take a 10 by 4 rectangle with an inside stroke of 2 and feather 1: 0.5 + 4 is at least
        // 4, so no hole would remain. The outer rectangle is then filled with the stroke colour,
        // and w = 0 prevents it from growing a second time below.
        if (0.5f * f + 2.0f * w >= std::min(outer.width(), outer.height())) {
            rect = outer;
            fill = colour;
            has_stroke = false;
            w = 0.0f;
            colour = Srgba8{};
        }
    }

    // A very thin rectangle is a line.
    if (!has_stroke && mesh.texture == atlas_texture) {
        // With a feather of 0.5, a rectangle up to 1 wide becomes a vertical stroke of that width
        // in the fill colour. The stroke code fades a narrow band by its width, whereas the inner
        // vertices of a feathered fill would cross once the rectangle is narrower than the
        // feather.
        if (rect.width() <= 2.0f * f) {
            const float x = rect.center().x;
            tessellate_segment(tess, {Point2{x, rect.min.y}, Point2{x, rect.max.y}}, {rect.width(), fill}, mesh);
            return;
        }
        if (rect.height() <= 2.0f * f) {
            const float y = rect.center().y;
            tessellate_segment(tess, {Point2{rect.min.x, y}, Point2{rect.max.x, y}}, {rect.height(), fill}, mesh);
            return;
        }
    }

    if (snap) {
        auto snap_rect = [&](auto fn) {
            rect = {{fn(rect.min.x), fn(rect.min.y)}, {fn(rect.max.x), fn(rect.max.y)}};
        };
        auto edge = [ppp](float v) { return nearest(v * ppp) / ppp; };
        auto centre = [ppp](float v) { return (nearest(v * ppp - 0.5f) + 0.5f) / ppp; };
        // Strokes inside or outside start at the edge itself, so the edge goes to a pixel
        // boundary. A stroke centred on the edge needs pixel centres when it is an odd number of
        // pixels wide, by the same test as in tessellate_segment.
        if (placement != StrokePlacement::Middle || w <= 0.0f) {
            snap_rect(edge);
        } else if (w <= 1.0f / ppp || frac(ppp * w * 0.5f + 0.25f) > 0.5f) {
            snap_rect(centre);
        } else {
            snap_rect(edge);
        }
    }

    std::array<float, 4> radii{static_cast<float>(shape.corner_radii.tl), static_cast<float>(shape.corner_radii.tr),
                               static_cast<float>(shape.corner_radii.bl), static_cast<float>(shape.corner_radii.br)};
    float feather = f;
    float blur = shape.blur_width;
    // A blur is drawn as a very wide feather. It is capped so that the inner vertices do not meet:
    // a 20 by 10 rectangle without stroke allows at most 9.9. The radii grow by half of the blur.
    if (blur > f) {
        blur = std::min(blur, std::min(rect.width(), rect.height()) - 0.1f - 2.0f * w);
        blur = std::max(blur, 0.0f);
        feather = std::max(f, blur);
        for (float& r : radii) r += 0.5f * blur;
    }

    const float e = placement_growth(placement, w);
    // Moves the outline out to the outer edge of the stroke, so the radii must grow by the same
    // amount.
    rect = rect.expanded(e);
    // Sharp corners stay sharp. The others are kept larger than the stroke width, so the inner
    // edge of the stroke still has a rounded corner. Radius 4 with an outside stroke of 2 becomes
    // 6.4.
    for (float& r : radii) r = r == 0.0f ? 0.0f : std::max(r + e + 0.4f, w + 0.1f);

    rounded_rect_points(tess.scratch_points, rect, radii);
    tess.scratch_path.clear();
    push_closed_polyline(tess.scratch_path, tess.scratch_points);
    // The outline already lies on the stroke's outer edge.
    const OutlineSpec stroke = solid_outline(has_stroke ? w : 0.0f, colour, StrokePlacement::Inside);

    if (!shape.fill_texture) {
        paint_polyline(feather, tess.scratch_path, true, stroke, fill, mesh);
        return;
    }
    const FillTexture& texture = *shape.fill_texture;
    // The area inside the stroke must not be empty. This also rules out a division by zero where
    // the texture coordinates are computed.
    if (rect.max.x - w > rect.min.x + w && rect.max.y - w > rect.min.y + w && !fill.is_transparent()) {
        // One mesh has one texture, so just an empty mesh can change to the one needed here.
        if (mesh.is_empty()) {
            mesh.texture = texture.texture;
        } else if (mesh.texture != texture.texture) {
            paint_fatal("Mixing different `texture_id` in the same ");
        }
        fill_textured_outline(tess.scratch_path, feather, rect, texture.uv, fill, mesh);
    }
    // Painted after the textured fill so that the stroke lies on top, with a transparent fill so
    // that it does not cover the texture.
    if (has_stroke) paint_polyline(feather, tess.scratch_path, true, stroke, Srgba8{}, mesh);
}

}  // namespace quorvane::paint
