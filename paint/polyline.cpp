// Polylines with mitre normals, circle and rounded-rectangle outlines, and the
// feathered fill and stroke of polylines.

#include <algorithm>
#include <cmath>

#include "paint/tessellator.h"

namespace quorvane::paint {

namespace {

// Unit vectors (cos, sin) of 2 pi k / N, k = 0 ... N; clockwise on screen from the right.
constexpr Vector2 circle_8[9] = {
    {1.0f, 0.0f}, {0.707107f, 0.707107f}, {0.0f, 1.0f}, {-0.707107f, 0.707107f}, {-1.0f, 0.0f},
    {-0.707107f, -0.707107f}, {0.0f, -1.0f}, {0.707107f, -0.707107f}, {1.0f, 0.0f},
};

// The last entry repeats the first, so an arc that ends at the full turn can read index N without
// wrapping. With 16 steps a quarter is 4 steps, and the fourth quarter reads entries 12 to 16.
constexpr Vector2 circle_16[17] = {
    {1.0f, 0.0f}, {0.92388f, 0.382683f}, {0.707107f, 0.707107f}, {0.382683f, 0.92388f}, {0.0f, 1.0f},
    {-0.382684f, 0.92388f}, {-0.707107f, 0.707107f}, {-0.92388f, 0.382683f}, {-1.0f, 0.0f},
    {-0.92388f, -0.382683f}, {-0.707107f, -0.707107f}, {-0.382684f, -0.92388f}, {0.0f, -1.0f},
    {0.382684f, -0.923879f}, {0.707107f, -0.707107f}, {0.92388f, -0.382683f}, {1.0f, 0.0f},
};

constexpr Vector2 circle_32[33] = {
    {1.0f, 0.0f}, {0.980785f, 0.19509f}, {0.92388f, 0.382683f}, {0.83147f, 0.55557f}, {0.707107f, 0.707107f},
    {0.55557f, 0.83147f}, {0.382683f, 0.92388f}, {0.19509f, 0.980785f}, {0.0f, 1.0f}, {-0.19509f, 0.980785f},
    {-0.382683f, 0.92388f}, {-0.55557f, 0.83147f}, {-0.707107f, 0.707107f}, {-0.83147f, 0.55557f},
    {-0.92388f, 0.382683f}, {-0.980785f, 0.19509f}, {-1.0f, 0.0f}, {-0.980785f, -0.19509f},
    {-0.92388f, -0.382683f}, {-0.83147f, -0.55557f}, {-0.707107f, -0.707107f}, {-0.55557f, -0.83147f},
    {-0.382683f, -0.92388f}, {-0.19509f, -0.980785f}, {0.0f, -1.0f}, {0.19509f, -0.980785f},
    {0.382683f, -0.92388f}, {0.55557f, -0.83147f}, {0.707107f, -0.707107f}, {0.83147f, -0.55557f},
    {0.92388f, -0.382683f}, {0.980785f, -0.19509f}, {1.0f, 0.0f},
};

constexpr Vector2 circle_64[65] = {
    {1.0f, 0.0f}, {0.995185f, 0.098017f}, {0.980785f, 0.19509f}, {0.95694f, 0.290285f}, {0.92388f, 0.382683f},
    {0.881921f, 0.471397f}, {0.83147f, 0.55557f}, {0.77301f, 0.634393f}, {0.707107f, 0.707107f},
    {0.634393f, 0.77301f}, {0.55557f, 0.83147f}, {0.471397f, 0.881921f}, {0.382683f, 0.92388f},
    {0.290285f, 0.95694f}, {0.19509f, 0.980785f}, {0.098017f, 0.995185f}, {0.0f, 1.0f},
    {-0.098017f, 0.995185f}, {-0.19509f, 0.980785f}, {-0.290285f, 0.95694f}, {-0.382683f, 0.92388f},
    {-0.471397f, 0.881921f}, {-0.55557f, 0.83147f}, {-0.634393f, 0.77301f}, {-0.707107f, 0.707107f},
    {-0.77301f, 0.634393f}, {-0.83147f, 0.55557f}, {-0.881921f, 0.471397f}, {-0.92388f, 0.382683f},
    {-0.95694f, 0.290285f}, {-0.980785f, 0.19509f}, {-0.995185f, 0.098017f}, {-1.0f, 0.0f},
    {-0.995185f, -0.098017f}, {-0.980785f, -0.19509f}, {-0.95694f, -0.290285f}, {-0.92388f, -0.382683f},
    {-0.881921f, -0.471397f}, {-0.83147f, -0.55557f}, {-0.77301f, -0.634393f}, {-0.707107f, -0.707107f},
    {-0.634393f, -0.77301f}, {-0.55557f, -0.83147f}, {-0.471397f, -0.881921f}, {-0.382683f, -0.92388f},
    {-0.290285f, -0.95694f}, {-0.19509f, -0.980785f}, {-0.098017f, -0.995185f}, {0.0f, -1.0f},
    {0.098017f, -0.995185f}, {0.19509f, -0.980785f}, {0.290285f, -0.95694f}, {0.382683f, -0.92388f},
    {0.471397f, -0.881921f}, {0.55557f, -0.83147f}, {0.634393f, -0.77301f}, {0.707107f, -0.707107f},
    {0.77301f, -0.634393f}, {0.83147f, -0.55557f}, {0.881921f, -0.471397f}, {0.92388f, -0.382683f},
    {0.95694f, -0.290285f}, {0.980785f, -0.19509f}, {0.995185f, -0.098017f}, {1.0f, 0.0f},
};

constexpr Vector2 circle_128[129] = {
    {1.0f, 0.0f}, {0.998795f, 0.049068f}, {0.995185f, 0.098017f}, {0.989177f, 0.14673f},
    {0.980785f, 0.19509f}, {0.970031f, 0.24298f}, {0.95694f, 0.290285f}, {0.941544f, 0.33689f},
    {0.92388f, 0.382683f}, {0.903989f, 0.427555f}, {0.881921f, 0.471397f}, {0.857729f, 0.514103f},
    {0.83147f, 0.55557f}, {0.803208f, 0.595699f}, {0.77301f, 0.634393f}, {0.740951f, 0.671559f},
    {0.707107f, 0.707107f}, {0.671559f, 0.740951f}, {0.634393f, 0.77301f}, {0.595699f, 0.803208f},
    {0.55557f, 0.83147f}, {0.514103f, 0.857729f}, {0.471397f, 0.881921f}, {0.427555f, 0.903989f},
    {0.382683f, 0.92388f}, {0.33689f, 0.941544f}, {0.290285f, 0.95694f}, {0.24298f, 0.970031f},
    {0.19509f, 0.980785f}, {0.14673f, 0.989177f}, {0.098017f, 0.995185f}, {0.049068f, 0.998795f},
    {0.0f, 1.0f}, {-0.049068f, 0.998795f}, {-0.098017f, 0.995185f}, {-0.14673f, 0.989177f},
    {-0.19509f, 0.980785f}, {-0.24298f, 0.970031f}, {-0.290285f, 0.95694f}, {-0.33689f, 0.941544f},
    {-0.382683f, 0.92388f}, {-0.427555f, 0.903989f}, {-0.471397f, 0.881921f}, {-0.514103f, 0.857729f},
    {-0.55557f, 0.83147f}, {-0.595699f, 0.803208f}, {-0.634393f, 0.77301f}, {-0.671559f, 0.740951f},
    {-0.707107f, 0.707107f}, {-0.740951f, 0.671559f}, {-0.77301f, 0.634393f}, {-0.803208f, 0.595699f},
    {-0.83147f, 0.55557f}, {-0.857729f, 0.514103f}, {-0.881921f, 0.471397f}, {-0.903989f, 0.427555f},
    {-0.92388f, 0.382683f}, {-0.941544f, 0.33689f}, {-0.95694f, 0.290285f}, {-0.970031f, 0.24298f},
    {-0.980785f, 0.19509f}, {-0.989177f, 0.14673f}, {-0.995185f, 0.098017f}, {-0.998795f, 0.049068f},
    {-1.0f, 0.0f}, {-0.998795f, -0.049068f}, {-0.995185f, -0.098017f}, {-0.989177f, -0.14673f},
    {-0.980785f, -0.19509f}, {-0.970031f, -0.24298f}, {-0.95694f, -0.290285f}, {-0.941544f, -0.33689f},
    {-0.92388f, -0.382683f}, {-0.903989f, -0.427555f}, {-0.881921f, -0.471397f}, {-0.857729f, -0.514103f},
    {-0.83147f, -0.55557f}, {-0.803208f, -0.595699f}, {-0.77301f, -0.634393f}, {-0.740951f, -0.671559f},
    {-0.707107f, -0.707107f}, {-0.671559f, -0.740951f}, {-0.634393f, -0.77301f}, {-0.595699f, -0.803208f},
    {-0.55557f, -0.83147f}, {-0.514103f, -0.857729f}, {-0.471397f, -0.881921f}, {-0.427555f, -0.903989f},
    {-0.382683f, -0.92388f}, {-0.33689f, -0.941544f}, {-0.290285f, -0.95694f}, {-0.24298f, -0.970031f},
    {-0.19509f, -0.980785f}, {-0.14673f, -0.989177f}, {-0.098017f, -0.995185f}, {-0.049068f, -0.998795f},
    {0.0f, -1.0f}, {0.049068f, -0.998795f}, {0.098017f, -0.995185f}, {0.14673f, -0.989177f},
    {0.19509f, -0.980785f}, {0.24298f, -0.970031f}, {0.290285f, -0.95694f}, {0.33689f, -0.941544f},
    {0.382683f, -0.92388f}, {0.427555f, -0.903989f}, {0.471397f, -0.881921f}, {0.514103f, -0.857729f},
    {0.55557f, -0.83147f}, {0.595699f, -0.803208f}, {0.634393f, -0.77301f}, {0.671559f, -0.740951f},
    {0.707107f, -0.707107f}, {0.740951f, -0.671559f}, {0.77301f, -0.634393f}, {0.803208f, -0.595699f},
    {0.83147f, -0.55557f}, {0.857729f, -0.514103f}, {0.881921f, -0.471397f}, {0.903989f, -0.427555f},
    {0.92388f, -0.382683f}, {0.941544f, -0.33689f}, {0.95694f, -0.290285f}, {0.970031f, -0.24298f},
    {0.980785f, -0.19509f}, {0.989177f, -0.14673f}, {0.995185f, -0.098017f}, {0.998795f, -0.049068f},
    {1.0f, 0.0f},
};

// n counts segments, so entries holds n + 1 vectors and entries[n] is valid. The five sizes divide
// by 4, which lets push_corner_arc cut a table into exact quarters.
struct CircleTable {
    const Vector2* entries;
    std::size_t n;
};

// Picks the step count from the radius, so a larger circle gets more segments. The first two
// bounds are inclusive and the next two exclusive: radius 5 gives 16 steps, 18 gives 64 and 50
// gives 128. Zero and negative radii fall in the first row.
CircleTable circle_table(float radius) {
    if (radius <= 2.0f) return {circle_8, 8};
    if (radius <= 5.0f) return {circle_16, 16};
    if (radius < 18.0f) return {circle_32, 32};
    if (radius < 50.0f) return {circle_64, 64};
    return {circle_128, 128};  // also NaN
}

// Points that coincide give the zero vector instead of a division by zero. The polyline builders
// test for that zero to spot a segment without length.
Vector2 direction(Point2 a, Point2 b) {
    const Vector2 d = b - a;
    const float len = length(d);
    return len > 0.0f ? d / len : d;
}

// With y down this turns the direction a quarter turn anticlockwise on screen: (1, 0) becomes (0,
// -1), which points up. On an outline that runs clockwise the normal therefore points outwards,
// and the fill and stroke code counts on that.
constexpr Vector2 rot_normal(Vector2 d) { return {d.y, -d.x}; }

Vector2 segment_normal(Point2 a, Point2 b) { return rot_normal(direction(a, b)); }

constexpr bool is_zero(Vector2 v) { return v.x == 0.0f && v.y == 0.0f; }

// Takes the mean of two unit normals, whose length is the cosine of half the turn, and gives it
// the inverse length. Moving a corner by d times the result then moves both adjoining edges by
// exactly d. Normals (0, -1) and (1, 0) have the mean (0.5, -0.5) with squared length 0.5, so the
// mitre is (1, -1).
Vector2 mitre(Vector2 m) { return m / length_sq(m); }

}  // namespace

// --- Polylines --------------------------------------------------------------------------

void push_segment(Polyline& out, Point2 a, Point2 b) {
    const Vector2 n = segment_normal(a, b);
    out.push_back({a, n});
    out.push_back({b, n});
}

// Appends nodes for a line with two loose ends. The end nodes take the plain normal of their own
// segment, and an inner point gives one mitred node or, at a sharp turn, two nodes at the same
// position. The result can therefore hold more nodes than there are points, and callers must count
// nodes instead of points.
void push_open_polyline(Polyline& out, std::span<const Point2> points) {
    const std::size_t n = points.size();
    // The code below reads points[1] and points[n - 2], so it needs at least two points.
    if (n < 2) paint_fatal("assertion failed: n >= 2");
    if (n == 2) {
        push_segment(out, points[0], points[1]);
        return;
    }
    // This is a lower bound, since sharp corners add a second node.
    out.reserve(out.size() + n);
    Vector2 n_prev = segment_normal(points[0], points[1]);
    out.push_back({points[0], n_prev});
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const Vector2 dir = direction(points[i], points[i + 1]);
        Vector2 n_next = rot_normal(dir);
        // A repeated point borrows its neighbour's normal instead of spoiling the corner.
        if (is_zero(n_prev)) {
            // n_prev is still zero here only while the segments so far had no length, because a
            // later zero is replaced by the normal before it.
            n_prev = n_next;
        } else if (is_zero(dir)) {
            n_next = n_prev;
        }
        // For unit normals q is the squared cosine of half the turn. It serves both as the test
        // for a sharp corner and as the divisor of the mitre.
        const Vector2 m = (n_prev + n_next) * 0.5f;
        const float q = length_sq(m);
        // A right angle gives q = 0.5 and still gets a single mitre of length 1.41. Beyond that
        // the spike would grow without bound, so the corner is cut. On a full reversal the two
        // normals cancel to zero, and the divisor 1 below keeps mid at zero instead of NaN.
        if (q < 0.5f) {
            // Sharper than 90 degrees: two nodes that each mitre half of the turn (a bevel).
            const Vector2 mid = m / (length(m) > 0.0f ? length(m) : 1.0f);
            // Take the normals (1, 0) and (-0.5, 0.866), a turn of 120 degrees. The mean has
            // length 0.5, so one mitre would be 2 long. Here mid is (0.5, 0.866), a is (0.75,
            // 0.433) with squared length 0.75, and its mitre (1, 0.577) is about 1.15 long.
            const Vector2 a = (n_prev + mid) * 0.5f;
            const Vector2 b = (n_next + mid) * 0.5f;
            out.push_back({points[i], mitre(a)});
            out.push_back({points[i], mitre(b)});
        } else {
            // The same result as mitre(m), with the squared length already at hand.
            out.push_back({points[i], m / q});
        }
        n_prev = n_next;
    }
    // The end node is not mitred, so the line is cut off square to its last segment.
    out.push_back({points[n - 1], segment_normal(points[n - 2], points[n - 1])});
}

// Appends exactly one node per point, in the order given, and the last point joins back to the
// first by itself. Sharp corners are not split here, so node i belongs to point i. A clockwise
// outline on screen gets outward normals.
void push_closed_polyline(Polyline& out, std::span<const Point2> points) {
    const std::size_t n = points.size();
    if (n < 2) paint_fatal("assertion failed: n >= 2");
    out.reserve(out.size() + n);
    // Starting with the closing segment lets the first corner be mitred by the same loop body as
    // the others.
    Vector2 n_prev = segment_normal(points[n - 1], points[0]);
    for (std::size_t i = 0; i < n; ++i) {
        // The modulus joins the last point to the first. If the list already repeats its first
        // point at the end, this direction is zero and the node takes the normal of the segment
        // before it.
        const Vector2 dir = direction(points[i], points[(i + 1) % n]);
        Vector2 n_next = rot_normal(dir);
        if (is_zero(n_prev)) {
            n_prev = n_next;
        } else if (is_zero(dir)) {
            n_next = n_prev;
        }
        out.push_back({points[i], mitre((n_prev + n_next) * 0.5f)});
        n_prev = n_next;
    }
}

// --- Circles and rounded rectangles -------------------------------------------------------

std::size_t circle_segments(float radius) { return circle_table(radius).n; }

// Appends a clockwise ring whose normals are the table vectors themselves, so no mitre is needed
// and an offset of the ring is again a circle. The ring is closed by a repeated first node: a
// radius of 10 uses 32 segments and appends 33 nodes.
void push_circle(Polyline& out, Point2 centre, float radius) {
    const CircleTable table = circle_table(radius);
    out.reserve(out.size() + table.n + 1);
    for (std::size_t k = 0; k <= table.n; ++k) {
        const Vector2 u = table.entries[k];
        out.push_back({centre + u * radius, u});
    }
}

// Appends a quarter circle, clockwise on screen. Quarter 0 runs from right to bottom, 1 from
// bottom to left, 2 from left to top and 3 from top to right, and other values would read outside
// the table. A radius of 4 uses 16 steps, so quarter 2 reads entries 8 to 12 and appends five
// points, both ends included.
void push_corner_arc(std::vector<Point2>& out, Point2 centre, float radius, int quarter) {
    // A sharp corner is a single point. With radius 0 the caller's centre lies exactly on the
    // corner of the rectangle.
    if (radius <= 0.0f) {
        out.push_back(centre);
        return;
    }
    const CircleTable table = circle_table(radius);
    const std::size_t q = table.n / 4;
    const std::size_t first = static_cast<std::size_t>(quarter) * q;
    out.reserve(out.size() + q + 1);
    for (std::size_t k = first; k <= first + q; ++k) out.push_back(centre + table.entries[k] * radius);
}

// Replaces the contents of points with a clockwise outline that does not repeat its first point,
// as push_closed_polyline expects. The radii come as top-left, top-right, bottom-left,
// bottom-right, and they are a copy, so limiting them does not reach the caller.
void rounded_rect_points(std::vector<Point2>& points, const Rect& rect, std::array<float, 4> radii) {
    points.clear();
    const float w = rect.width();
    const float h = rect.height();
    // No radius may pass half of the shorter side, so that two corners on one side cannot overlap.
    // In a 10 by 4 rectangle a radius of 8 becomes 2.
    const float half = std::min(w * 0.5f, h * 0.5f);
    for (float& r : radii) r = std::fmin(std::fmax(r, 0.0f), half);  // fmin/fmax ignore a NaN bound
    auto [tl, tr, bl, br] = radii;
    // Tested after the limits, so negative radii count as sharp too. This outline starts at the
    // top-left and the rounded one at the right-hand side, but both run clockwise.
    if (tl == 0.0f && tr == 0.0f && bl == 0.0f && br == 0.0f) {
        points.insert(points.end(), {rect.min, {rect.max.x, rect.min.y}, rect.max, {rect.min.x, rect.max.y}});
        return;
    }
    // One float rounding step relative to the longer side, so that arcs which meet up to rounding
    // still count as meeting.
    const float eps = std::max(w, h) * 1.1920929e-7f;
    // When two corner radii use up the side between them, one arc ends where the next begins. The
    // repeated point is removed, as it would make a segment without length.
    auto drop_last_if = [&](bool joined) {
        if (joined && !points.empty()) points.pop_back();
    };
    push_corner_arc(points, {rect.max.x - br, rect.max.y - br}, br, 0);
    drop_last_if(w <= bl + br + eps);
    push_corner_arc(points, {rect.min.x + bl, rect.max.y - bl}, bl, 1);
    drop_last_if(h <= bl + tl + eps);
    push_corner_arc(points, {rect.min.x + tl, rect.min.y + tl}, tl, 2);
    drop_last_if(w <= tl + tr + eps);
    push_corner_arc(points, {rect.max.x - tr, rect.min.y + tr}, tr, 3);
    // Here the last arc is checked against the first point of the list, across the right side. A
    // 10 by 4 rectangle with radii 2 has four arcs of three points. Its left and right sides are
    // used up, so two points are dropped and ten remain.
    drop_last_if(h <= br + tr + eps);
}

// --- Fill and stroke ----------------------------------------------------------------------

Srgba8 scale_colour(Srgba8 c, float f) {
    auto ch = [f](std::uint8_t v) {
        const float x = static_cast<float>(v) * f + 0.5f;
        // Converting NaN or an out-of-range float to an integer is undefined in C++, so both are
        // dealt with before the cast.
        return static_cast<std::uint8_t>(std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 255.0f));
    };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

namespace {

// Clockwise on screen (y down) is positive; anticlockwise outlines are turned round.
void fix_orientation(Polyline& nodes) {
    const std::size_t n = nodes.size();
    if (n == 0) return;
    double s = 0.0;
    Point2 p = nodes[n - 1].pos;
    for (std::size_t i = 0; i < n; ++i) {
        const Point2 q = nodes[i].pos;
        s += static_cast<double>(p.x * q.y - p.y * q.x);
        p = q;
    }
    if (s < 0.0) {
        std::reverse(nodes.begin(), nodes.end());
        for (PathNode& node : nodes) node.normal = -node.normal;
    }
}

// Moves the edges by the given distance, outwards if positive. Corners travel further because
// their normals are mitred. The normals stay unchanged, so later shifts and offsets simply add up.
void shift_nodes(Polyline& nodes, float by) {
    if (by == 0.0f) return;
    for (PathNode& node : nodes) node.pos += node.normal * by;
}

// The colour of stroke vertices: solid, or asked of a function per position.
struct StrokePaint {
    Srgba8 solid;
    const ColourAtPoint* per_point = nullptr;
    Rect bounds = Rect::nothing();

    Srgba8 at(Point2 p) const { return per_point ? (*per_point)(bounds, p) : solid; }
};

}  // namespace

// Fills with a triangle fan from the first node, which is why the outline must be convex. With a
// feather there are two vertices per node, the even one half a feather inside in full colour and
// the odd one half a feather outside and transparent, so the edge fades across the outline. The
// nodes may come back reversed, with their normals negated.
void fill_convex_polyline(float feather, Polyline& nodes, Srgba8 fill, Mesh& mesh) {
    const std::size_t n = nodes.size();
    if (fill.is_transparent() || n < 3) return;
    const auto nn = static_cast<std::uint32_t>(n);
    if (feather > 0.0f) {
        fix_orientation(nodes);
        // Room for n - 2 fan triangles and two edge triangles per node. A square takes 8 vertices
        // and 6 + 24 = 30 indices.
        MeshAppender out(mesh, 2 * n, 3 * (n - 2) + 6 * n);
        // The fan uses the even, full-coloured vertices. The indices may be written before the
        // vertices because each node's place is known in advance.
        for (std::uint32_t i = 2; i < nn; ++i) out.triangle(2 * (i - 1), 0, 2 * i);
        const float half = feather * 0.5f;
        for (std::uint32_t i = 0; i < nn; ++i) {
            // Node 0 joins back to the last node, which closes the fading edge.
            const std::uint32_t j = i == 0 ? nn - 1 : i - 1;
            const PathNode& node = nodes[i];
            out.vertex(node.pos - node.normal * half, fill);
            out.vertex(node.pos + node.normal * half, Srgba8{});
            out.triangle(2 * i, 2 * j, 2 * j + 1);
            out.triangle(2 * j + 1, 2 * i + 1, 2 * i);
        }
    } else {
        // Without a feather the normals are not used, so the direction of the outline does not
        // matter and no turning is needed.
        MeshAppender out(mesh, n, 3 * (n - 2));
        for (const PathNode& node : nodes) out.vertex(node.pos, fill);
        for (std::uint32_t i = 2; i < nn; ++i) out.triangle(0, i - 1, i);
    }
}

namespace {

// The band between ring j and ring i of a thick stroke (four vertices per ring).
[[gnu::always_inline]] inline void thick_band(MeshAppender& out, std::uint32_t j, std::uint32_t i) {
    const std::uint32_t a = 4 * j, b = 4 * i;
    out.triangle(a, a + 1, b);
    out.triangle(a + 1, b, b + 1);
    out.triangle(a + 1, a + 2, b + 1);
    out.triangle(a + 2, b + 1, b + 2);
    out.triangle(a + 2, a + 3, b + 2);
    out.triangle(a + 3, b + 2, b + 3);
}

}  // namespace

// Paints the fill and stroke of one polyline and uses nodes as working space: they may be reversed
// and shifted, so the caller must rebuild them before using them again. A stroke of zero width or
// without colour leaves just the fill. Otherwise the nodes move to the stroke's centre line, and
// the band is built with three vertices per node if thin, four if thick, and two if there is no
// feather.
void paint_polyline(float feather, Polyline& nodes, bool closed, const OutlineSpec& outline, Srgba8 fill,
                    Mesh& mesh) {
    const std::size_t n = nodes.size();
    if (n < 2) return;
    const float w = outline.width;
    if (w == 0.0f) {
        fill_convex_polyline(feather, nodes, fill, mesh);
        return;
    }
    const bool has_fill = !fill.is_transparent();
    // This must come before the shifts, which take the side of the normals as the outside and the
    // other side as the fill.
    if (has_fill) fix_orientation(nodes);

    // Null when the colour comes from a function. Such a stroke is not tested for transparency.
    const Srgba8* solid = std::get_if<Srgba8>(&outline.colour);
    if (solid != nullptr && solid->is_transparent()) {
        // No visible stroke: the fill ends where the stroke's inner edge would be.
        switch (outline.placement) {
            case StrokePlacement::Inside: shift_nodes(nodes, -w); break;
            case StrokePlacement::Middle: shift_nodes(nodes, -w * 0.5f); break;
            case StrokePlacement::Outside: break;
        }
        fill_convex_polyline(feather, nodes, fill, mesh);
        return;
    }

    // From here on every node lies on the centre line of the stroke.
    switch (outline.placement) {
        // A stroke of width 4 placed inside moves its nodes in by 2, so it covers the 4 units
        // inwards from the outline.
        case StrokePlacement::Inside: shift_nodes(nodes, -w * 0.5f); break;
        case StrokePlacement::Middle: break;
        case StrokePlacement::Outside: shift_nodes(nodes, w * 0.5f); break;
    }

    StrokePaint paint;
    if (solid != nullptr) {
        paint.solid = *solid;
    } else {
        const auto& fn = std::get<std::shared_ptr<const ColourAtPoint>>(outline.colour);
        if (fn && *fn) {
            paint.per_point = fn.get();
            for (const PathNode& node : nodes) paint.bounds.extend(node.pos);
            // Measured after the shift, so the bounds follow the stroke's centre line before they
            // grow by half the width and a feather.
            paint.bounds = paint.bounds.expanded(w * 0.5f + feather);
        }
    }

    // The innermost stroke vertices take the fill colour, so stroke and fill blend without a gap.
    // Without a fill they fade to nothing.
    const Srgba8 fill_edge = has_fill ? fill : Srgba8{};
    const auto nn = static_cast<std::uint32_t>(n);
    // Serves as the reserved index count and, below, as the flag that a fan must be drawn.
    const std::size_t fan = has_fill && n > 2 ? 3 * (n - 2) : 0;

    // A fill needs its full colour to begin (w + feather) / 2 inside the centre line, as with a
    // thick stroke, but the inner vertices here lie a whole feather inside. The shift makes up the
    // difference. With feather 1 and width 0.5 the nodes move out by 0.25, and the inner vertices
    // end at 0.75.
    if (feather > 0.0f && w <= 0.9f * feather) {
        // Thin band: drawn one feather wide each side and faded by its width.
        if (has_fill && w < feather) shift_nodes(nodes, (feather - w) * 0.5f);
        // The colour rises to this factor on the centre line and falls to nothing a feather away
        // on both sides. Summed across the band, that is as much colour as a solid stroke of width
        // w.
        const float factor = w / feather;
        MeshAppender out(mesh, 3 * n, 12 * (closed ? n : n - 1) + fan);
        for (std::uint32_t i = 0; i < nn; ++i) {
            const std::uint32_t j = i == 0 ? nn - 1 : i - 1;
            const PathNode& node = nodes[i];
            out.vertex(node.pos + node.normal * feather, Srgba8{});
            out.vertex(node.pos, scale_colour(paint.at(node.pos), factor));
            out.vertex(node.pos - node.normal * feather, fill_edge);
            // On an open line the band at node 0 would join the end back to the start, so it is
            // left out. The index count above allows for one band fewer.
            if (i > 0 || closed) {
                const std::uint32_t a = 3 * j, b = 3 * i;
                out.triangle(a, a + 1, b);
                out.triangle(a + 1, b, b + 1);
                out.triangle(a + 1, a + 2, b + 1);
                out.triangle(a + 2, b + 1, b + 2);
            }
        }
        if (fan != 0) {
            // The fan runs over the inner vertices, those with index 3k + 2. Four nodes give the
            // triangles 5, 2, 8 and 8, 2, 11.
            for (std::uint32_t k = 0; k + 2 < nn; ++k) out.triangle(3 * (k + 1) + 2, 2, 3 * (k + 2) + 2);
        }
        return;
    }

    if (feather > 0.0f) {
        // The fade is centred on the true edge of the stroke. With width 3 and feather 1 the solid
        // core reaches 1 from the centre line and the fade ends at 2, on both sides of the edge at
        // 1.5.
        const float outer = (w + feather) * 0.5f;
        const float inner = (w - feather) * 0.5f;
        // Adds four vertices from the outer to the inner side, in the order thick_band expects.
        // The extra offset moves just the two faded ones, which is how the caps are formed, and a
        // colour function is asked at the position of the solid vertex itself.
        auto ring = [&](MeshAppender& out, const PathNode& node, Vector2 along, Srgba8 last) {
            const Point2 b = node.pos + node.normal * inner;
            const Point2 c = node.pos - node.normal * inner;
            out.vertex(node.pos + node.normal * outer + along, Srgba8{});
            out.vertex(b, paint.at(b));
            out.vertex(c, paint.at(c));
            out.vertex(node.pos - node.normal * outer + along, last);
        };
        if (closed) {
            // Thick band around a closed outline; the D ring blends into the fill.
            MeshAppender out(mesh, 4 * n, 18 * n + fan);
            for (std::uint32_t i = 0; i < nn; ++i) {
                ring(out, nodes[i], {}, fill_edge);
                thick_band(out, i == 0 ? nn - 1 : i - 1, i);
            }
            if (fan != 0) {
                // The fill reuses the innermost vertex of each ring, index 4k + 3, which already
                // has the fill colour.
                for (std::uint32_t k = 0; k + 2 < nn; ++k) out.triangle(4 * (k + 1) + 3, 3, 4 * (k + 2) + 3);
            }
        } else {
            // Thick open line with feathered caps at both ends.
            MeshAppender out(mesh, 4 * n, 18 * n - 6);
            const PathNode& first = nodes[0];
            // This offset points backwards along the line, one feather beyond its start. It draws
            // the faded corners out, so that the four vertices of the ring span an area and the
            // two triangles below can cover it as a fading cap.
            ring(out, first, Vector2{first.normal.y, -first.normal.x} * feather, Srgba8{});
            out.triangle(0, 1, 2);
            out.triangle(0, 2, 3);
            for (std::uint32_t i = 1; i + 1 < nn; ++i) {
                ring(out, nodes[i], {}, Srgba8{});
                thick_band(out, i - 1, i);
            }
            const std::uint32_t i = nn - 1;
            const PathNode& last = nodes[i];
            // The opposite turn of the normal points forwards, beyond the end of the line.
            ring(out, last, Vector2{-last.normal.y, last.normal.x} * feather, Srgba8{});
            thick_band(out, i - 1, i);
            out.triangle(4 * i, 4 * i + 1, 4 * i + 2);
            out.triangle(4 * i, 4 * i + 2, 4 * i + 3);
        }
        return;
    }

    // Hard band: no feathering.
    {
        const std::uint32_t k = closed ? nn : nn - 1;
        MeshAppender out(mesh, 2 * n, 6 * static_cast<std::size_t>(k));
        const std::uint32_t wrap = 2 * nn;
        for (std::uint32_t i = 0; i < k; ++i) {
            // Node i owns vertices 2i and 2i + 1, one on either side. The modulus matters for the
            // closing piece: with four nodes, i = 3 gives 6, 7, 0 and 0, 7, 1. An open line has
            // one piece fewer and does not reach the wrap.
            out.triangle((2 * i) % wrap, (2 * i + 1) % wrap, (2 * i + 2) % wrap);
            out.triangle((2 * i + 2) % wrap, (2 * i + 1) % wrap, (2 * i + 3) % wrap);
        }
        const bool faded = w <= feather;
        const float r = faded ? feather * 0.5f : w * 0.5f;
        const float factor = faded ? w / feather : 1.0f;
        for (const PathNode& node : nodes) {
            const Point2 a = node.pos + node.normal * r;
            const Point2 b = node.pos - node.normal * r;
            out.vertex(a, faded ? scale_colour(paint.at(a), factor) : paint.at(a));
            out.vertex(b, faded ? scale_colour(paint.at(b), factor) : paint.at(b));
        }
    }
    if (has_fill) {
        // From the centre line the nodes move to the inner edge of the stroke, so the fill, which
        // is added after the stroke, does not cover it.
        shift_nodes(nodes, -w * 0.5f);
        fill_convex_polyline(feather, nodes, fill, mesh);
    }
}

}  // namespace quorvane::paint
