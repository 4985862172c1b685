// Quadratic and cubic Bezier curves: bounds, flattening within a tolerance, and their
// tessellation. Quadratics are flattened by the parabola-integral method; cubics are
// cut into pieces that are each replaced by one quadratic.

#include <algorithm>
#include <cmath>
#include <limits>

#include "paint/tessellator.h"

namespace quorvane::paint {

namespace {

// Approximate arc integral of the unit parabola, and its inverse.
float approx_integral(float x) { return x / (0.32999998f + std::sqrt(std::sqrt(0.20151123f + 0.25f * x * x))); }
float approx_inverse(float x) { return x * (0.61f + std::sqrt(0.15209998f + 0.25f * x * x)); }

std::uint32_t saturating_u32(float v) {
    // Written as a negation so that NaN gives 0 too. Values above the largest float below 2^32 are
    // caught next, as casting them would be undefined.
    if (!(v > 0.0f)) return 0;
    if (v > 4294967040.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

// The quadratic's parameter of walked point i of a plan.
float walk_t(const QuadFlattening& plan, std::uint32_t i) {
    // Points are spaced evenly in the integral, not in t, which puts them closer together where
    // the curve bends more. The next line maps the result to the curve's own range: i = 0 gives 0
    // and i = count gives about 1.
    const float u = approx_inverse(plan.integral_from + plan.integral_step * static_cast<float>(i));
    return (u - plan.inv_integral_from) * plan.inv_integral_scale;
}

float quad_axis(float p0, float p1, float p2, float t) {
    const float mt = 1.0f - t;
    return mt * mt * p0 + 2.0f * t * mt * p1 + t * t * p2;
}

float cubic_axis(float p0, float c1, float c2, float p3, float t) {
    const float mt = 1.0f - t;
    return mt * mt * mt * p0 + 3.0f * t * mt * mt * c1 + 3.0f * t * t * mt * c2 + t * t * t * p3;
}

void widen(float& lo, float& hi, float v) {
    lo = std::fmin(lo, v);
    hi = std::fmax(hi, v);
}

// Per axis: the range of the ends and of the curve at the derivative's roots in [0, 1].
void cubic_axis_bounds(float p0, float c1, float c2, float p3, float& lo, float& hi) {
    lo = std::fmin(p0, p3);
    hi = std::fmax(p0, p3);
    // The derivative on this axis is a*t^2 + b*t + c, and at its roots the curve may turn back
    // beyond its ends. For 0, 4, 4, 0 this gives a = 0, b = -24 and c = 12, so the linear case
    // finds t = 0.5 and raises the upper bound from 0 to 3.
    const float a = 3.0f * (3.0f * (c1 - c2) + p3 - p0);
    const float b = 6.0f * (p0 - 2.0f * c1 + c2);
    const float c = 3.0f * (c1 - p0);
    auto candidate = [&](float t) {
        if (t >= 0.0f && t <= 1.0f) widen(lo, hi, cubic_axis(p0, c1, c2, p3, t));
    };
    if (a != 0.0f) {
        const float disc = b * b - 4.0f * a * c;
        // Without a real root the axis runs one way from end to end, so the ends already bound it.
        if (disc < 0.0f) return;
        if (disc != 0.0f) {
            const float root = std::sqrt(disc);
            candidate((-b - root) / (2.0f * a));
            candidate((root - b) / (2.0f * a));
        } else {
            candidate(-b / (2.0f * a));
        }
    } else if (b != 0.0f) {
        candidate(-c / b);
    }
}

}  // namespace

Point2 quad_point(const std::array<Point2, 3>& p, float t) {
    return {quad_axis(p[0].x, p[1].x, p[2].x, t), quad_axis(p[0].y, p[1].y, p[2].y, t)};
}

Point2 cubic_point(const std::array<Point2, 4>& p, float t) {
    return {cubic_axis(p[0].x, p[1].x, p[2].x, p[3].x, t), cubic_axis(p[0].y, p[1].y, p[2].y, p[3].y, t)};
}

Rect quad_bounds(const std::array<Point2, 3>& p) {
    Rect r{{std::fmin(p[0].x, p[2].x), std::fmin(p[0].y, p[2].y)}, {std::fmax(p[0].x, p[2].x), std::fmax(p[0].y, p[2].y)}};
    auto axis = [](float p0, float p1, float p2, float& lo, float& hi) {
        const float d = p2 - 2.0f * p1 + p0;
        if (d == 0.0f) return;
        // Values 0, 2, 0 give d = -4 and t = 0.5, where the curve reaches 1: the bounds are
        // tighter than the control point at 2.
        const float t = (p0 - p1) / d;
        if (t > 0.0f && t < 1.0f) widen(lo, hi, quad_axis(p0, p1, p2, t));
    };
    axis(p[0].x, p[1].x, p[2].x, r.min.x, r.max.x);
    axis(p[0].y, p[1].y, p[2].y, r.min.y, r.max.y);
    return r;
}

Rect cubic_bounds(const std::array<Point2, 4>& p) {
    Rect r;
    cubic_axis_bounds(p[0].x, p[1].x, p[2].x, p[3].x, r.min.x, r.max.x);
    cubic_axis_bounds(p[0].y, p[1].y, p[2].y, p[3].y, r.min.y, r.max.y);
    return r;
}

QuadFlattening plan_quad_flattening(const std::array<Point2, 3>& p, float tolerance) {
    const Vector2 dd = 2.0f * p[1].to_vec() - p[0].to_vec() - p[2].to_vec();
    const float cross = (p[2].x - p[0].x) * dd.y - (p[2].y - p[0].y) * dd.x;
    // The curve is taken as a piece of a unit parabola between from and to, enlarged by scale. For
    // (0, 0), (1, 1), (2, 0) cross is 4, from 0.5, to -0.5 and scale 2. At a tolerance of 0.02 the
    // halved integral is about 0.478 and the square root 10, so count is ceil(4.78) = 5.
    const float from = dot(p[1] - p[0], dd) / cross;
    const float to = dot(p[2] - p[1], dd) / cross;
    const float scale = std::abs(cross) / (std::abs(to - from) * length(dd));
    const float a0 = approx_integral(from);
    const float a2 = approx_integral(to);
    QuadFlattening plan;
    plan.count = std::ceil(0.5f * std::abs(a2 - a0) * std::sqrt(scale / tolerance));
    // Points on one line make cross 0, and the divisions above then end in NaN. The walk fields
    // set below are of no use with a count of 0, since integral_step divides by it.
    if (!std::isfinite(plan.count)) {
        // Straight or a point.
        plan.count = 0.0f;
        plan.is_point = tolerance * tolerance > length(p[2] - p[0]);
    }
    plan.integral_from = a0;
    plan.integral_step = (a2 - a0) / plan.count;
    plan.inv_integral_from = approx_inverse(a0);
    plan.inv_integral_scale = 1.0f / (approx_inverse(a2) - plan.inv_integral_from);
    return plan;
}

namespace {

// Replaces out with the flattened quadratic.
void flatten_quad_into(const std::array<Point2, 3>& p, float tol, std::vector<Point2>& out) {
    out.clear();
    out.push_back(p[0]);
    const QuadFlattening plan = plan_quad_flattening(p, tol);
    if (plan.is_point) return;
    const std::uint32_t count = saturating_u32(plan.count);
    if (count >= 2) {
        out.reserve(count + 1);
        for (std::uint32_t i = 1; i < count; ++i) out.push_back(quad_point(p, walk_t(plan, i)));
    }
    // The end is evaluated at exactly 1 instead of being walked to, so rounding in walk_t can't
    // shift it.
    out.push_back(quad_point(p, 1.0f));
}

}  // namespace

std::vector<Point2> flatten_quad_curve(const std::array<Point2, 3>& p, std::optional<float> tolerance) {
    std::vector<Point2> out;
    flatten_quad_into(p, tolerance.value_or(std::abs(p[0].x - p[2].x) * 0.001f), out);
    return out;
}

std::optional<float> find_chord_crossing(const std::array<Point2, 4>& pts, float epsilon) {
    const Vector2 p0 = pts[0].to_vec(), c1 = pts[1].to_vec(), c2 = pts[2].to_vec(), p3 = pts[3].to_vec();
    const Vector2 d = p3 - p0;
    auto cr = [d](Vector2 v) { return v.x * d.y - v.y * d.x; };
    // cr gives the distance from the line through the ends, up to a factor, so a crossing is a
    // root of a*t^3 + b*t^2 + c*t + e. The ends lie on that line, so 0 and 1 are roots too, and e
    // comes to 0 apart from rounding.
    const float a = cr(p3 - 3.0f * c2 + 3.0f * c1 - p0);
    const float b = cr(3.0f * c2 - 6.0f * c1 + 3.0f * p0);
    const float c = cr(3.0f * c1 - 3.0f * p0);
    const float e = (p0.y - p3.y) * p0.x + (d.y * p0.x - d.x * p0.y) + d.x * p0.y;

    // Shifting t by -b / (3a) removes the square term and leaves s^3 + p*s + q, whose roots are
    // then found with cosines. For (0, 0), (1, 1), (2, -1), (3, 0) p is -0.25 and q is 0, and the
    // candidates come out as 1, 0 and 0.5.
    const float p = (3.0f * a * c - b * b) / (3.0f * a * a);
    if (p > 0.0f) return std::nullopt;
    const float third = p / 3.0f;
    const float m = std::sqrt(-(third * third * third));
    const float q = (27.0f * a * a * e - 9.0f * a * b * c + 2.0f * b * b * b) / (27.0f * a * a * a);
    const float phi = std::acos(-q / (2.0f * m));
    const float r = 2.0f * std::cbrt(m);
    const float shift = -b / (3.0f * a);
    const float candidates[3] = {r * std::cos(phi / 3.0f) + shift, r * std::cos(phi / 3.0f + 2.0943952f) + shift,
                                 r * std::cos(phi / 3.0f + 4.1887903f) + shift};
    for (float t : candidates) {
        // A vanishing a, or an acos argument pushed outside -1 to 1 by rounding, shows up here as
        // NaN and counts as no crossing.
        if (std::isnan(t)) return std::nullopt;
    }
    for (float t : candidates) {
        // The margin drops the roots at the two ends, where the curve meets its chord anyway.
        if (t > epsilon && t < 1.0f - epsilon) return t;
    }
    return std::nullopt;
}

Shape::CubicCurve cubic_sub_curve(const Shape::CubicCurve& curve, float t0, float t1) {
    const auto& p = curve.points;
    auto third_derivative = [&](float t) {
        // This is the first derivative divided by three, the offset from an end to its
        // neighbouring control point over a unit range; the factor t1 - t0 below shortens it to
        // the piece. With t0 = 0 and t1 = 1 the original control points come back.
        const float mt = 1.0f - t;
        return mt * mt * (p[1] - p[0]) + 2.0f * t * mt * (p[2] - p[1]) + t * t * (p[3] - p[2]);
    };
    const Point2 start = cubic_point(p, t0);
    const Point2 end = cubic_point(p, t1);
    Shape::CubicCurve out = curve;
    out.points = {start, start + (t1 - t0) * third_derivative(t0), end - (t1 - t0) * third_derivative(t1), end};
    return out;
}

namespace {

// Replaces first and second with the flattened cubic; second stays empty without a split.
void flatten_cubic_into(const Shape::CubicCurve& curve, float tol, float eps, std::vector<Point2>& first,
                        std::vector<Point2>& second) {
    const auto& p = curve.points;
    first.clear();
    second.clear();
    first.push_back(p[0]);
    // Only a closed curve is split: its outline runs back along the chord, so crossing the chord
    // makes two areas, which are painted as separate paths.
    const std::optional<float> crossing = curve.closed ? find_chord_crossing(p, eps) : std::nullopt;
    const bool split = crossing.has_value();
    const float crossing_t = crossing.value_or(0.0f);
    bool past_crossing = false;
    auto add = [&](Point2 point, float t) {
        if (!split || (!past_crossing && t < crossing_t)) {
            first.push_back(point);
            return;
        }
        if (!past_crossing) {
            // The crossing point ends first and starts second, so both halves meet there. It goes
            // in ahead of the first point at or past it, which is why points must arrive in rising
            // order of t.
            const Point2 at = cubic_point(p, crossing_t);
            first.push_back(at);
            second.push_back(at);
            past_crossing = true;
        }
        second.push_back(point);
    };

    const Vector2 v = p[0].to_vec() - 3.0f * p[1].to_vec() + 3.0f * p[2].to_vec() - p[3].to_vec();
    const float err = 0.2f * tol;
    // Replacing a cubic by one quadratic errs by up to |v| / sqrt(432), and n pieces divide that
    // by n^3. A fifth of the tolerance is spent here, the rest on flattening the quadratics. With
    // tol = 0.1 and |v| = 60, err is 0.02 and n is ceil(5.25) = 6.
    const float pieces = std::ceil(std::pow(length_sq(v) / (432.0f * err * err), 1.0f / 6.0f));
    const std::uint32_t n = std::max<std::uint32_t>(1, saturating_u32(pieces));
    const float step = 1.0f / static_cast<float>(n);

    float t0 = 0.0f;
    for (std::uint32_t piece = 0; piece < n; ++piece) {
        const float t1 = piece + 1 == n ? 1.0f : t0 + step;
        const Shape::CubicCurve sub = cubic_sub_curve(curve, t0, t1);
        const auto& s = sub.points;
        // Each end of the piece suggests a control point and the two are averaged; they agree when
        // the piece is already a quadratic.
        const Vector2 control =
            ((3.0f * s[2].to_vec() - s[3].to_vec()) * 0.5f + (3.0f * s[1].to_vec() - s[0].to_vec()) * 0.5f) * 0.5f;
        const std::array<Point2, 3> quad{s[0], to_pos(control), s[3]};
        const QuadFlattening plan = plan_quad_flattening(quad, 0.8f * tol);
        if (!plan.is_point) {
            const std::uint32_t count = saturating_u32(plan.count);
            for (std::uint32_t i = 1; i < count; ++i) {
                const float t = walk_t(plan, i);
                // The quadratic's parameter is mapped back to the whole curve's, in which
                // crossing_t is measured.
                add(quad_point(quad, t), t0 + t * step);
            }
            add(quad_point(quad, 1.0f), t1);
        }
        t0 = t1;
    }
}

}  // namespace

std::vector<std::vector<Point2>> flatten_cubic_curve(const Shape::CubicCurve& curve, std::optional<float> tolerance,
                                                     std::optional<float> epsilon) {
    const auto& p = curve.points;
    std::vector<std::vector<Point2>> lists(2);
    flatten_cubic_into(curve, tolerance.value_or(std::abs(p[0].x - p[3].x) * 0.001f), epsilon.value_or(1.0e-5f),
                       lists[0], lists[1]);
    if (lists[1].empty()) lists.pop_back();
    return lists;
}

namespace {

template <typename Curve, typename Bounds>
bool curve_visible(const Tessellator& tess, const Curve& curve, Bounds bounds) {
    if (!tess.settings.cull_to_clip) return true;
    Rect box = Rect::nothing();
    if (!curve.fill.is_transparent() || !curve.stroke.is_invisible()) {
        // The stroke reaches half its width beyond the curve, so a curve just outside the clip may
        // still show.
        box = bounds(curve.points).expanded(0.5f * curve.stroke.width);
    }
    const Rect& clip = tess.clip_rect;
    return clip.max.x >= box.min.x && clip.min.x <= box.max.x && clip.max.y >= box.min.y && clip.min.y <= box.max.y;
}

template <typename Curve>
void paint_flattened(Tessellator& tess, const Curve& curve, std::span<const Point2> points, Mesh& mesh) {
    if (points.size() <= 1) return;
    tess.scratch_path.clear();
    if (curve.closed) {
        push_closed_polyline(tess.scratch_path, points);
        paint_polyline(tess.feather_width, tess.scratch_path, true, curve.stroke, curve.fill, mesh);
    } else {
        push_open_polyline(tess.scratch_path, points);
        paint_polyline(tess.feather_width, tess.scratch_path, false, curve.stroke, Srgba8{}, mesh);
    }
}

}  // namespace

void emit_quad_curve(Tessellator& tess, const Shape::QuadCurve& curve, Mesh& mesh) {
    if (!curve_visible(tess, curve, quad_bounds)) return;
    flatten_quad_into(curve.points, tess.settings.curve_tolerance, tess.scratch_points);
    paint_flattened(tess, curve, tess.scratch_points, mesh);
}

void emit_cubic_curve(Tessellator& tess, const Shape::CubicCurve& curve, Mesh& mesh) {
    if (!curve_visible(tess, curve, cubic_bounds)) return;
    flatten_cubic_into(curve, tess.settings.curve_tolerance, tess.settings.curve_epsilon, tess.scratch_points,
                       tess.scratch_split);
    paint_flattened(tess, curve, tess.scratch_points, mesh);
    // The second list is empty unless the curve was split, and then this paints nothing.
    paint_flattened(tess, curve, tess.scratch_split, mesh);
}

}  // namespace quorvane::paint
