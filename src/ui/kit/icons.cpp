/*
 * Builds icons from stroked outlines on a grid of 20 units whose origin is the icon's centre.
 * paint_icon picks the strokes for a kind, and IconPainter scales them to the wanted size and
 * appends them to a shape list, so later shapes lie over earlier ones. The second overload
 * collects the same shapes and passes them on to a draw list. On the grid y grows downwards, so
 * angles start at the right and turn clockwise on screen.
 */
#include "ui/kit/icons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "shell/bridge.h"
#include "ui/kit/style.h"

namespace quorvane::ui {

namespace {

using paint::Point2;
using paint::Shape;
using paint::Srgba8;

// Multiplying an angle in degrees by this gives radians.
constexpr float degrees = std::numbers::pi_v<float> / 180.0f;

// A point in grid units, before IconPainter::at places it.
struct G {
    float x, y;
};

// Point j of the closed gear outline: eight flat-topped teeth.
std::array<G, 32> make_gear_points() {
    std::array<G, 32> points{};
    for (int j = 0; j < 32; ++j) {
        // The 32 points are 11.25 degrees apart, four to a tooth. Points 0 and 1, at -5 and 6.25
        // degrees, lie on the outer radius 9.3; points 2 and 3, at 17.5 and 28.75, lie on the
        // inner radius 7.
        const float a = (11.25f * static_cast<float>(j) - 5.0f) * degrees;
        const float r = j % 4 < 2 ? 9.3f : 7.0f;
        points[j] = {r * std::cos(a), r * std::sin(a)};
    }
    return points;
}

// The globe's meridian: an ellipse 4 across and 9 down, in 15 degree steps.
std::array<G, 24> make_meridian_points() {
    std::array<G, 24> points{};
    for (int j = 0; j < 24; ++j) {
        const float a = 15.0f * static_cast<float>(j) * degrees;
        points[j] = {4.0f * std::cos(a), 9.0f * std::sin(a)};
    }
    return points;
}

// Adds the shapes of one icon; grid points map to (x + gx * u, y + gy * u).
class IconPainter {
public:
    // A size of 20 makes one unit one point and the stroke 1.35 wide; at 14 the stroke would be
    // 0.945 and is held at 1. The painter keeps a reference to the list, which must outlive it.
    IconPainter(ShapeList& out, float x, float y, float size, Srgba8 colour)
        : out_(out), x_(x), y_(y), u_(size / 20.0f), width_(std::max(1.35f * size / 20.0f, 1.0f)), colour_(colour) {}

    // With the centre at (100, 50) and size 40, a unit is 2 points and (9, -8) lands on (118, 34).
    Point2 at(G g) const { return {x_ + g.x * u_, y_ + g.y * u_}; }

    void circle(G c, float r) {
        out_.push_back(Shape{Shape::Circle{at(c), r * u_, Srgba8::transparent(), {width_, colour_}}});
    }
    void line(G a, G b) { out_.push_back(Shape{Shape::Segment{{at(a), at(b)}, {width_, colour_}}}); }
    void polyline(std::initializer_list<G> points) { path(points.begin(), points.end(), false); }
    void polygon(std::initializer_list<G> points) { path(points.begin(), points.end(), true); }
    template <class It>
    void path(It first, It last, bool closed) {
        std::vector<Point2> points;
        for (It it = first; it != last; ++it) points.push_back(at(*it));
        add_path(std::move(points), closed);
    }
    // The first corner is the upper left, the second the lower right. The corner radius is passed
    // as it is and does not grow with the icon.
    void box(G a, G b) {
        Shape::Rectangle r;
        r.rect = paint::Rect{at(a), at(b)};
        r.corner_radii = Shape::CornerRadii::same(1);
        r.stroke = {width_, colour_};
        r.stroke_placement = paint::StrokePlacement::Middle;
        out_.push_back(Shape{r});
    }
    // Hands over grid values unscaled, because icon_arc_points does the mapping; going through
    // at() would scale them twice.
    void arc(G c, float r, float a0, float a1) {
        add_path(icon_arc_points(x_, y_, u_, c.x, c.y, r, a0, a1), false);
    }
    // Filled and without a stroke, in a colour of its own instead of the icon's.
    void disc(G c, float r, Srgba8 fill) { out_.push_back(Shape{Shape::Circle{at(c), r * u_, fill, {}}}); }

private:
    void add_path(std::vector<Point2> points, bool closed) {
        Shape::Path p;
        p.points = std::move(points);
        p.closed = closed;
        p.stroke.width = width_;
        p.stroke.colour = colour_;
        p.stroke.placement = paint::StrokePlacement::Middle;
        out_.push_back(Shape{std::move(p)});
    }

    ShapeList& out_;
    float x_, y_, u_, width_;
    Srgba8 colour_;
};

void paint_three_dot_box(IconPainter& p) {
    p.box({-9.5f, -8}, {9.5f, 8});
    p.circle({0, -3}, 2);
    p.circle({-4, 3}, 2);
    p.circle({4, 3}, 2);
}

}  // namespace

std::vector<paint::Point2> icon_arc_points(float x, float y, float u, float cx, float cy, float r, float a0,
                                           float a1) {
    constexpr int n = 24;
    std::vector<Point2> points;
    points.reserve(n + 1);
    // Both ends are included, so 24 steps give 25 points. An arc from 20 to 290 degrees advances
    // 11.25 per step.
    for (int i = 0; i <= n; ++i) {
        const float a = (a0 + static_cast<float>(i) * (a1 - a0) / n) * degrees;
        points.push_back({x + (cx + r * std::cos(a)) * u, y + (cy + r * std::sin(a)) * u});
    }
    return points;
}

// Unlike icon_arc_points, this takes radians and a centre in final coordinates, and its radius is
// fixed at 5.
std::vector<paint::Point2> small_arc_points(paint::Point2 centre, float a0, float a1) {
    constexpr int n = 10;
    std::vector<Point2> points;
    points.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        const float a = a0 + static_cast<float>(i) * (a1 - a0) / n;
        points.push_back({centre.x + 5.0f * std::cos(a), centre.y + 5.0f * std::sin(a)});
    }
    return points;
}

void paint_icon(ShapeList& out, IconKind kind, float x, float y, float size, paint::Srgba8 colour) {
    IconPainter p(out, x, y, size, colour);
    // A kind without a case here would add no shapes.
    switch (kind) {
        case IconKind::Commit:
            p.circle({0, 0}, 9);
            p.line({-4.5f, 0}, {4.5f, 0});
            p.line({0, -4.5f}, {0, 4.5f});
            break;
        case IconKind::Pull:
            p.circle({0, 0}, 9);
            p.line({0, -4.5f}, {0, 4.5f});
            p.polyline({{-3.5f, 1}, {0, 4.5f}, {3.5f, 1}});
            break;
        case IconKind::Push:
            p.circle({0, 0}, 9);
            p.line({0, 4.5f}, {0, -4.5f});
            p.polyline({{-3.5f, -1}, {0, -4.5f}, {3.5f, -1}});
            break;
        case IconKind::Fetch:
            // A dashed ring: ten dashes of 22 degrees with gaps of 14, from 0 to 22, 36 to 58 and
            // so on up to 346.
            for (int k = 0; k < 10; ++k) p.arc({0, 0}, 9, 36.0f * k, 36.0f * k + 22.0f);
            p.line({0, -4.5f}, {0, 4.5f});
            p.polyline({{-3.5f, 1}, {0, 4.5f}, {3.5f, 1}});
            break;
        case IconKind::Branch:
            p.circle({-4, -7}, 2.2f);
            p.circle({-4, 7}, 2.2f);
            p.circle({5, -3.5f}, 2.2f);
            // The line stops at the rims of the circles: -7 + 2.2 = -4.8 above and 7 - 2.2 = 4.8
            // below. The merge and flow icons use the same ends.
            p.line({-4, -4.8f}, {-4, 4.8f});
            p.polyline({{5, -1.3f}, {4, 1.5f}, {-4, 4.8f}});
            break;
        case IconKind::Merge:
            p.circle({-4, -7}, 2.2f);
            p.circle({-4, 7}, 2.2f);
            p.circle({5, 7}, 2.2f);
            p.line({-4, -4.8f}, {-4, 4.8f});
            p.polyline({{-4, -4.8f}, {-2, -1.5f}, {3, 1}, {5, 4.8f}});
            break;
        case IconKind::Stash:
        case IconKind::Submodule: paint_three_dot_box(p); break;
        case IconKind::Discard:
            // The arc leaves a quarter open, from 290 round to 20 degrees, where the disc sits.
            // Its start is at about (7.5, 3.2), the tip of the arrowhead, so moving one means
            // moving the other.
            p.arc({0, 0.5f}, 8, 20, 290);
            p.polyline({{8.6f, 8.2f}, {7.5f, 3.2f}, {2.8f, 4.8f}});
            p.disc({6.2f, -6.6f}, 2.4f, kDanger);  // red whatever the colour
            break;
        case IconKind::Tag:
            p.polygon({{-9, -8}, {0, -8}, {9, 1}, {1, 9}, {-9, -1}});
            p.circle({-4.5f, -3.5f}, 1.4f);
            break;
        case IconKind::GitFlow:
            p.circle({-5, -7}, 2.2f);
            p.circle({-5, 7}, 2.2f);
            p.circle({5, -7}, 2.2f);
            p.circle({5, 7}, 2.2f);
            p.line({-5, -4.8f}, {-5, 4.8f});
            p.line({5, -4.8f}, {-5, 3});
            p.line({5, 4.8f}, {5, 0.5f});
            break;
        case IconKind::Globe: {
            // Computed on first use and kept, as the grid points do not depend on size or colour.
            static const std::array<G, 24> meridian = make_meridian_points();
            p.circle({0, 0}, 9);
            p.line({-9, 0}, {9, 0});
            p.path(meridian.begin(), meridian.end(), true);
            break;
        }
        case IconKind::Terminal:
            p.box({-9.5f, -8}, {9.5f, 8});
            p.polyline({{-6, -3.5f}, {-2.5f, 0}, {-6, 3.5f}});
            p.line({0, 3.5f}, {5, 3.5f});
            break;
        case IconKind::Folder:
            p.polygon({{-9.5f, -7.5f}, {-3, -7.5f}, {-1, -5}, {9.5f, -5}, {9.5f, 8}, {-9.5f, 8}});
            p.line({-9.5f, -1.5f}, {9.5f, -1.5f});
            break;
        case IconKind::Gear: {
            static const std::array<G, 32> gear = make_gear_points();
            p.path(gear.begin(), gear.end(), true);
            p.circle({0, 0}, 3);
            break;
        }
        case IconKind::Monitor:
            p.box({-9.5f, -8}, {9.5f, 4.5f});
            p.line({-3, 8}, {3, 8});
            p.line({0, 4.5f}, {0, 8});
            break;
        case IconKind::Cloud:
            p.arc({-4.5f, 2}, 4.5f, 90, 260);
            p.arc({0.5f, -0.5f}, 5.8f, 195, 345);
            // Ends at 450 and not at 90, so that it runs over the right side to (5.5, 6.5). From
            // 275 to 90 it would turn back over the left side. The line below joins that end to
            // the start of the first arc at (-4.5, 6.5).
            p.arc({5.5f, 2.5f}, 4, 275, 450);
            p.line({-4.5f, 6.5f}, {5.5f, 6.5f});
            break;
        case IconKind::Search:
            p.circle({-2, -2}, 6);
            // Starts just outside the rim, which crosses this diagonal at about (2.24, 2.24).
            p.line({2.5f, 2.5f}, {8, 8});
            break;
        case IconKind::Plus:
            p.line({-7, 0}, {7, 0});
            p.line({0, -7}, {0, 7});
            break;
        case IconKind::Worktrees:
            p.polygon({{-9.5f, -3}, {-4.5f, -3}, {-3, -1}, {4, -1}, {4, 8.5f}, {-9.5f, 8.5f}});
            // The rear folder is left open where the front one covers it, as the outlines have no
            // fill to hide lines behind them.
            p.polyline({{-4.5f, -5.5f}, {-4.5f, -8}, {0.5f, -8}, {2, -6}, {9.5f, -6}, {9.5f, 4}, {6.5f, 4}});
            break;
    }
}

void paint_icon(ImDrawList* list, IconKind kind, float x, float y, float size, paint::Srgba8 colour) {
    ShapeList shapes;
    paint_icon(shapes, kind, x, y, size, colour);
    // Passed on in list order, which keeps the layering of the icon.
    for (auto& shape : shapes) shell::add_shape(list, std::move(shape));
}

}  // namespace quorvane::ui
