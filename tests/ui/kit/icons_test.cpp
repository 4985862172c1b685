/*
 * Pins the exact geometry and order of the shapes that paint_icon appends for each icon kind. Most
 * tests call it on a plain ShapeList, with no frame running, and take shapes out by position, so
 * the order in which an icon adds its shapes is part of what is fixed here. One helper reduces a
 * drawing to a string of shape letters and another to a string of coordinates, so whole drawings
 * can be compared at once. The last test goes through a real frame to tie the draw-list form to
 * the plain one.
 */
#include "ui/kit/icons.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "fixtures/frame_driver.h"

namespace quorvane::ui {
namespace {

using paint::Point2;
using paint::Shape;
using paint::Srgba8;

// Differs from the fixed red of the discard dot, so finding it in a stroke shows that the argument
// was used.
constexpr Srgba8 blue{0x00, 0x52, 0xcc, 0xff};

// One letter per shape: Circle, Segment, open path (Polyline), closed path (polYgon), Box.
std::string signature(const ShapeList& shapes) {
    std::string s;
    for (const Shape& shape : shapes) {
        // A shape of another kind becomes '?', which no expected string contains, so it fails the
        // comparison instead of dropping out of it.
        if (std::holds_alternative<Shape::Circle>(shape.value)) s += 'C';
        else if (std::holds_alternative<Shape::Segment>(shape.value)) s += 'S';
        else if (const auto* p = std::get_if<Shape::Path>(&shape.value)) s += p->closed ? 'Y' : 'P';
        else if (std::holds_alternative<Shape::Rectangle>(shape.value)) s += 'B';
        else s += '?';
    }
    return s;
}

// Each call starts from an empty list, so index 0 is the icon's first shape. At the default size
// of 20 around the origin one grid unit is one point, and expected values can be read as grid
// coordinates.
ShapeList icon(IconKind kind, float x = 0, float y = 0, float size = 20, Srgba8 colour = blue) {
    ShapeList shapes;
    paint_icon(shapes, kind, x, y, size, colour);
    return shapes;
}

// Every point and width of a drawing, to compare two drawings.
std::string describe(const ShapeList& shapes) {
    // Colours and fills are not written, so drawings that differ only in those compare equal.
    // Numbers carry the stream's default six significant digits.
    std::ostringstream out;
    for (const Shape& shape : shapes) {
        if (const auto* c = std::get_if<Shape::Circle>(&shape.value))
            out << "C" << c->centre.x << "," << c->centre.y << "," << c->radius << "," << c->stroke.width << ";";
        else if (const auto* s = std::get_if<Shape::Segment>(&shape.value))
            out << "S" << s->points[0].x << "," << s->points[0].y << "," << s->points[1].x << "," << s->points[1].y << ";";
        else if (const auto* p = std::get_if<Shape::Path>(&shape.value)) {
            // The closed flag separates an outline from an open line through the same points.
            out << "P" << p->closed;
            for (Point2 q : p->points) out << q.x << "," << q.y << " ";
            out << ";";
        } else if (const auto* r = std::get_if<Shape::Rectangle>(&shape.value))
            out << "B" << r->rect.min.x << "," << r->rect.min.y << "," << r->rect.max.x << "," << r->rect.max.y << ";";
    }
    return out.str();
}

TEST(Icons, EachKindDrawsItsShapesInOrder) {
    struct Case {
        IconKind kind;
        std::string shapes;
    };
    // A row spells the shapes in painting order: Fetch is ten dashes, then one segment and one
    // open path.
    const Case cases[] = {
        {IconKind::Commit, "CSS"},
        {IconKind::Pull, "CSP"},
        {IconKind::Push, "CSP"},
        {IconKind::Fetch, "PPPPPPPPPPSP"},
        {IconKind::Branch, "CCCSP"},
        {IconKind::Merge, "CCCSP"},
        {IconKind::Stash, "BCCC"},
        {IconKind::Discard, "PPC"},
        {IconKind::Tag, "YC"},
        {IconKind::GitFlow, "CCCCSSS"},
        {IconKind::Globe, "CSY"},
        {IconKind::Terminal, "BPS"},
        {IconKind::Folder, "YS"},
        {IconKind::Gear, "YC"},
        {IconKind::Monitor, "BSS"},
        {IconKind::Cloud, "PPPS"},
        {IconKind::Submodule, "BCCC"},
        {IconKind::Search, "CS"},
        {IconKind::Plus, "SS"},
        {IconKind::Worktrees, "YP"},
    };
    // A new kind without a row here stops the test. Only the number of rows is compared, so a kind
    // listed twice in place of another would still pass this line.
    ASSERT_EQ(std::size(cases), icon_kind_count);
    for (const Case& c : cases) EXPECT_EQ(signature(icon(c.kind)), c.shapes) << static_cast<int>(c.kind);
}

TEST(Icons, GridMapsToTheSquareAroundTheCentre) {
    // Size 40 around (100, 50): one grid unit is 2 points.
    const ShapeList shapes = icon(IconKind::Commit, 100, 50, 40);
    // std::get throws if the shape at this index has another type, so a changed order fails the
    // test rather than comparing the wrong shape. The radius is 9 grid units, 18 points at this
    // size.
    const auto& ring = std::get<Shape::Circle>(shapes[0].value);
    EXPECT_EQ(ring.centre, (Point2{100, 50}));
    EXPECT_FLOAT_EQ(ring.radius, 18);
    EXPECT_TRUE(ring.fill.is_transparent());
    EXPECT_EQ(ring.stroke.colour, blue);
    // Both bars reach 4.5 units, or 9 points, from the centre: 100 - 9 = 91 across and 50 - 9 = 41
    // down.
    const auto& bar = std::get<Shape::Segment>(shapes[1].value);
    EXPECT_EQ(bar.points[0], (Point2{91, 50}));
    EXPECT_EQ(bar.points[1], (Point2{109, 50}));
    const auto& upright = std::get<Shape::Segment>(shapes[2].value);
    EXPECT_EQ(upright.points[0], (Point2{100, 41}));
    EXPECT_EQ(upright.points[1], (Point2{100, 59}));
}

TEST(Icons, StrokeWidthFollowsTheSizeDownToOnePoint) {
    struct Case {
        float size, width;
    };
    // The widths fit 0.0675 of the size with a floor of 1: 16 gives 1.08, while 14.8 would give
    // 0.999 and 11 would give 0.7425, so both are raised to 1.
    const Case cases[] = {{20, 1.35f}, {40, 2.7f}, {14.8f, 1.0f}, {11, 1.0f}, {16, 1.08f}};
    for (const Case& c : cases) {
        // Pull has one circle, one segment and one path, so a single icon covers the stroke of all
        // three shape types.
        const ShapeList shapes = icon(IconKind::Pull, 0, 0, c.size);
        EXPECT_FLOAT_EQ(std::get<Shape::Circle>(shapes[0].value).stroke.width, c.width) << c.size;
        EXPECT_FLOAT_EQ(std::get<Shape::Segment>(shapes[1].value).stroke.width, c.width) << c.size;
        const auto& head = std::get<Shape::Path>(shapes[2].value);
        EXPECT_FLOAT_EQ(head.stroke.width, c.width) << c.size;
        EXPECT_EQ(head.stroke.placement, paint::StrokePlacement::Middle);
        EXPECT_TRUE(head.fill.is_transparent());
    }
}

TEST(Icons, BoxCornersStayOnePointAtEverySize) {
    for (float size : {11.f, 20.f, 60.f}) {
        const ShapeList shapes = icon(IconKind::Terminal, 0, 0, size);
        const auto& box = std::get<Shape::Rectangle>(shapes[0].value);
        EXPECT_EQ(box.corner_radii, Shape::CornerRadii::same(1)) << size;
        EXPECT_TRUE(box.fill.is_transparent());
        EXPECT_EQ(box.stroke_placement, paint::StrokePlacement::Middle);
        // The rectangle scales although its corner radius does not: at size 60 a unit is 3 points,
        // which puts the left edge at -28.5 and the bottom at 24.
        const float u = size / 20;
        EXPECT_FLOAT_EQ(box.rect.min.x, -9.5f * u);
        EXPECT_FLOAT_EQ(box.rect.max.y, 8 * u);
    }
}

TEST(Icons, SubmoduleIsDrawnExactlyLikeStash) {
    // A place off the origin and a size other than 20 bring the offset and the scale into the
    // comparison.
    EXPECT_EQ(describe(icon(IconKind::Submodule, 30, 40, 16)), describe(icon(IconKind::Stash, 30, 40, 16)));
}

TEST(Icons, DiscardDotIsRedWhateverTheColour) {
    // The transparent case shows that the dot stays opaque even when the colour passed in is
    // invisible.
    for (Srgba8 colour : {Srgba8{0xad, 0xad, 0xad, 0xff}, blue, Srgba8::transparent()}) {
        const ShapeList shapes = icon(IconKind::Discard, 0, 0, 20, colour);
        // The dot is the last shape, painted over the two paths.
        const auto& dot = std::get<Shape::Circle>(shapes.back().value);
        EXPECT_EQ(dot.fill, (Srgba8{0xde, 0x35, 0x0b, 0xff}));
        EXPECT_TRUE(dot.stroke.is_invisible());
        EXPECT_EQ(dot.centre, (Point2{6.2f, -6.6f}));
        EXPECT_FLOAT_EQ(dot.radius, 2.4f);
    }
}

TEST(Icons, PushIsPullMirroredTopToBottom) {
    const ShapeList pull = icon(IconKind::Pull), push = icon(IconKind::Push);
    const auto& pull_shaft = std::get<Shape::Segment>(pull[1].value);
    const auto& push_shaft = std::get<Shape::Segment>(push[1].value);
    // y grows downwards, so the shaft of Push starts at the bottom, 4.5, and ends at the top,
    // -4.5.
    EXPECT_EQ(push_shaft.points[0], (Point2{0, 4.5f}));
    EXPECT_EQ(push_shaft.points[1], (Point2{0, -4.5f}));
    EXPECT_EQ(pull_shaft.points[0], (Point2{0, -4.5f}));
    const auto& pull_head = std::get<Shape::Path>(pull[2].value).points;
    const auto& push_head = std::get<Shape::Path>(push[2].value).points;
    ASSERT_EQ(pull_head.size(), 3u);
    ASSERT_EQ(push_head.size(), 3u);
    // Mirroring negates y only and keeps the order of the points, so index 1 is the tip in both
    // heads.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(push_head[i], (Point2{pull_head[i].x, -pull_head[i].y}));
    EXPECT_FLOAT_EQ(push_head[1].y, -4.5f);  // the head points up
}

TEST(Icons, ArcsGearAndMeridianPoints) {
    constexpr float deg = std::numbers::pi_v<float> / 180;
    // Fetch: ten dashes of 25 points on radius 9, the first from 0 to 22 degrees.
    const ShapeList fetch = icon(IconKind::Fetch, 10, 20, 40);
    const auto& dash = std::get<Shape::Path>(fetch[0].value);
    ASSERT_EQ(dash.points.size(), 25u);
    EXPECT_FALSE(dash.closed);
    EXPECT_NEAR(dash.points[0].x, 10 + 18, 1e-4);
    EXPECT_NEAR(dash.points[0].y, 20, 1e-4);
    EXPECT_NEAR(dash.points[24].x, 10 + 18 * std::cos(22 * deg), 1e-4);
    EXPECT_NEAR(dash.points[24].y, 20 + 18 * std::sin(22 * deg), 1e-4);  // clockwise on screen
    const auto& last_dash = std::get<Shape::Path>(fetch[9].value);
    // Ten dashes spread over 360 degrees start 36 apart, so the tenth starts at 9 * 36 = 324.
    EXPECT_NEAR(last_dash.points[0].x, 10 + 18 * std::cos(324 * deg), 1e-4);

    // Gear: 32 points, teeth on radius 9.3 for j mod 4 in {0, 1}, the root on 7.
    const ShapeList gear_shapes = icon(IconKind::Gear);
    const auto& gear = std::get<Shape::Path>(gear_shapes[0].value);
    ASSERT_EQ(gear.points.size(), 32u);
    EXPECT_TRUE(gear.closed);
    for (std::size_t j = 0; j < 32; ++j) {
        // Points are 360 / 32 = 11.25 degrees apart, turned back by 5. Four points make one of
        // eight teeth: -5 and 6.25 degrees lie on the tip, 17.5 and 28.75 on the root.
        const float r = j % 4 < 2 ? 9.3f : 7.0f;
        const float a = (11.25f * j - 5) * deg;
        EXPECT_NEAR(gear.points[j].x, r * std::cos(a), 1e-4) << j;
        EXPECT_NEAR(gear.points[j].y, r * std::sin(a), 1e-4) << j;
    }

    // Meridian: 24 points of an ellipse 4 across and 9 down.
    const ShapeList globe = icon(IconKind::Globe);
    const auto& meridian = std::get<Shape::Path>(globe[2].value);
    ASSERT_EQ(meridian.points.size(), 24u);
    EXPECT_TRUE(meridian.closed);
    EXPECT_NEAR(meridian.points[0].x, 4, 1e-5);
    // With 24 points a step is 15 degrees, so index 6 is at 90 degrees, the lowest point of the
    // ellipse.
    EXPECT_NEAR(meridian.points[6].y, 9, 1e-5);
    EXPECT_NEAR(meridian.points[6].x, 0, 1e-5);

    // The cloud's last arc runs from 275 past a full turn to 450 degrees.
    const ShapeList cloud = icon(IconKind::Cloud);
    const auto& right = std::get<Shape::Path>(cloud[2].value);
    // 450 degrees points the same way as 90, straight down, so the arc ends 4 units below its
    // centre at (5.5, 2.5).
    EXPECT_NEAR(right.points[24].x, 5.5f, 1e-4);
    EXPECT_NEAR(right.points[24].y, 2.5f + 4, 1e-4);
}

TEST(Icons, SmallArcHasElevenPointsOnRadiusFive) {
    const auto points = small_arc_points({50, 60}, 0, std::numbers::pi_v<float>);
    // Eleven points make ten steps of 18 degrees over this half turn, both ends included, so index
    // 5 lies straight below the centre. The angles are passed in radians.
    ASSERT_EQ(points.size(), 11u);
    EXPECT_NEAR(points[0].x, 55, 1e-4);
    EXPECT_NEAR(points[5].y, 65, 1e-4);
    EXPECT_NEAR(points[10].x, 45, 1e-4);
    for (Point2 p : points) EXPECT_NEAR(std::hypot(p.x - 50, p.y - 60), 5, 1e-4);
}

TEST(Icons, DrawListFormAddsEveryShapeInOrder) {
    quorvane::testing::FrameDriver frames{300, 200};
    // GetWindowDrawList needs a current window, hence the frame. Equal descriptions also mean that
    // the frame contributed no shapes of its own and that the position was not shifted.
    const ShapeList own = frames.frame([] { paint_icon(ImGui::GetWindowDrawList(), IconKind::Branch, 40, 40, 20, blue); });
    EXPECT_EQ(describe(own), describe(icon(IconKind::Branch, 40, 40, 20)));
}

}  // namespace
}  // namespace quorvane::ui
