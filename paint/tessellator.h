#pragma once
// Shapes to feathered triangle meshes: polylines with mitre normals, fill and stroke,
// circle and rounded-rectangle outlines, curve flattening and the frame entry.
//
// Outlines run clockwise on screen (y down) and segment normals are (d.y, -d.x),
// pointing outward. Every edge gets a feather band in which opacity falls to zero.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "paint/mesh.h"
#include "paint/shape.h"
#include "paint/texture_atlas.h"
#include "paint/types.h"

namespace quorvane::paint {

struct TessellationSettings {
    float feather_width_px = 1.0f;    // feather band in physical pixels
    float curve_tolerance = 0.1f;     // Bezier flattening
    float curve_epsilon = 1.0e-5f;    // Bezier flattening
    bool feather_edges = true;
    bool cull_to_clip = true;         // skip shapes whose bounds miss the clip rect
    bool use_disc_sprites = true;     // small filled circles from the atlas's discs
    bool snap_text = true;
    bool snap_segments = true;
    bool snap_rectangles = true;
    bool debug_show_clip_rects = false;
    bool debug_show_text_rects = false;
    bool debug_ignore_clip = false;
    bool validate_meshes = false;     // skip meshes whose indices point past their vertices
};

// A position and the direction outward offsets move it; the normal's length holds the mitre.
struct PathNode {
    Point2 pos{};
    Vector2 normal{};
};

// Open or closed is passed along with it.
using Polyline = std::vector<PathNode>;

// --- Polylines --------------------------------------------------------------------------

// Two nodes sharing the segment normal (zero for a zero-length segment).
void push_segment(Polyline& out, Point2 a, Point2 b);
// One node per point, two at corners sharper than 90 degrees; at least two points.
void push_open_polyline(Polyline& out, std::span<const Point2> points);
// Exactly one node per point, the closing segment included; at least two points.
void push_closed_polyline(Polyline& out, std::span<const Point2> points);

// --- Circles and rounded rectangles -------------------------------------------------------

// Segments of the unit-vector table chosen for a radius: 8, 16, 32, 64 or 128.
std::size_t circle_segments(float radius);
// N + 1 nodes of a whole circle from the fixed tables, the last repeating the first.
void push_circle(Polyline& out, Point2 centre, float radius);
// One quarter arc (0: right to bottom, 1: bottom to left, 2: left to top, 3: top to right).
void push_corner_arc(std::vector<Point2>& out, Point2 centre, float radius, int quarter);
// Replaces points with the clockwise outline of the rounded rectangle;
// radii are top-left, top-right, bottom-left, bottom-right.
void rounded_rect_points(std::vector<Point2>& points, const Rect& rect, std::array<float, 4> radii);

// --- Fill and stroke ----------------------------------------------------------------------

// Each channel to trunc(clamp(c * f + 0.5, 0, 255)).
Srgba8 scale_colour(Srgba8 c, float f);
// Fills a convex closed outline; the polyline may be reordered.
void fill_convex_polyline(float feather, Polyline& nodes, Srgba8 fill, Mesh& mesh);
// Fills (closed outlines only) and strokes in one pass; the polyline may be changed.
void paint_polyline(float feather, Polyline& nodes, bool closed, const OutlineSpec& outline, Srgba8 fill,
                    Mesh& mesh);

// --- Curves -------------------------------------------------------------------------------

struct QuadFlattening {
    float count = 0.0f;
    float integral_from = 0.0f;
    float integral_step = 0.0f;
    float inv_integral_from = 0.0f;
    float inv_integral_scale = 0.0f;
    bool is_point = false;
};

Point2 quad_point(const std::array<Point2, 3>& p, float t);
Point2 cubic_point(const std::array<Point2, 4>& p, float t);
Rect quad_bounds(const std::array<Point2, 3>& p);
Rect cubic_bounds(const std::array<Point2, 4>& p);
QuadFlattening plan_quad_flattening(const std::array<Point2, 3>& p, float tolerance);
// Points within tolerance of the curve, starting with the start point.
std::vector<Point2> flatten_quad_curve(const std::array<Point2, 3>& p, std::optional<float> tolerance = {});
// One list, or two when a closed curve crosses its chord and is split there.
std::vector<std::vector<Point2>> flatten_cubic_curve(const Shape::CubicCurve& curve,
                                                     std::optional<float> tolerance = {},
                                                     std::optional<float> epsilon = {});
// Where the cubic crosses the straight line from its start to its end, strictly inside.
std::optional<float> find_chord_crossing(const std::array<Point2, 4>& p, float epsilon);
// The part between t0 and t1 as a cubic of its own (closed, fill and stroke kept).
Shape::CubicCurve cubic_sub_curve(const Shape::CubicCurve& curve, float t0, float t1);

// --- Frame --------------------------------------------------------------------------------

// Built once per frame by the toolkit.
struct Tessellator {
    float pixels_per_point = 1.0f;
    TessellationSettings settings{};
    std::array<std::size_t, 2> atlas_size{0, 0};  // texels; text uv are divided by it
    std::vector<PreparedDisc> prepared_discs{};     // smallest first
    float feather_width = 0.0f;                   // points
    Rect clip_rect = Rect::everything();
    std::vector<Point2> scratch_points{};
    std::vector<Point2> scratch_split{};  // the second outline of a closed cubic split at its chord
    Polyline scratch_path{};

    // One pixel per point, default settings, no atlas.
    Tessellator() : Tessellator(1.0f, TessellationSettings{}, {0, 0}, {}) {}
    Tessellator(float pixels_per_point, const TessellationSettings& settings,
                std::array<std::size_t, 2> atlas_size, std::vector<PreparedDisc> prepared_discs);
};

// Output buffers kept between frames, so that a steady frame allocates nothing.
struct FrameMeshes {
    std::vector<ClippedMesh> meshes{};  // the result, in paint order
    std::vector<Mesh> spare{};          // emptied meshes that keep their capacity
};

// The frame's shapes, in paint order, to clipped meshes in paint order.
std::vector<ClippedMesh> tessellate_frame(Tessellator& tess, std::vector<ClippedShape> shapes);
// The same, reusing out's buffers from the previous frame.
void tessellate_frame(Tessellator& tess, std::span<const ClippedShape> shapes, FrameMeshes& out);

// One shape onto the growing result: into the last mesh when clip and texture match.
void emit_clipped_shape(Tessellator& tess, const ClippedShape& shape, std::vector<ClippedMesh>& out);
// One shape into mesh, culled against tess.clip_rect. Never a Shape::Callback.
void emit_shape(Tessellator& tess, const Shape& shape, Mesh& mesh);

void emit_rectangle(Tessellator& tess, const Shape::Rectangle& rect, Mesh& mesh);
void emit_circle(Tessellator& tess, const Shape::Circle& circle, Mesh& mesh);
void emit_ellipse(Tessellator& tess, const Shape::Ellipse& ellipse, Mesh& mesh);
// The two points may be moved by snapping.
void tessellate_segment(Tessellator& tess, std::array<Point2, 2> points, const StrokeSpec& stroke, Mesh& mesh);
void tessellate_path_shape(Tessellator& tess, const Shape::Path& path, Mesh& mesh);
void emit_quad_curve(Tessellator& tess, const Shape::QuadCurve& curve, Mesh& mesh);
void emit_cubic_curve(Tessellator& tess, const Shape::CubicCurve& curve, Mesh& mesh);

// The text case, defined with text layout: the laid-out text's rect moved by the
// shape's position, and the row meshes copied into mesh (whose texture is the atlas).
Rect text_shape_rect(const Shape::Text& text);
void emit_text(Tessellator& tess, const Shape::Text& text, Mesh& mesh);

}  // namespace quorvane::paint
