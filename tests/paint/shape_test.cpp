/*
 * Checks that scaling and moving a shape reaches what it contains. Positions are scaled and then
 * moved, while lengths such as radii and stroke widths are only scaled. Lists pass the transform
 * on to their children, and a mesh shared between shapes must not change for its other holders.
 */
#include "paint/shape.h"

#include <gtest/gtest.h>

namespace quorvane::paint {
namespace {

TEST(ShapeTransform, RectangleRadiiAreClampedAndTruncated) {
    struct Case {
        std::uint8_t radius;
        float scale;
        std::uint8_t expected;
    };
    // Radii are stored in 8 bits: 400 is held at 255, 1.5 is cut to 1, and a negative result
    // becomes 0 instead of wrapping round.
    for (const Case& c : {Case{200, 2.0f, 255}, Case{3, 0.5f, 1}, Case{10, 0.0f, 0}, Case{10, -1.0f, 0},
                          Case{7, 1.0f, 7}}) {
        Shape s = Shape::Rectangle{.rect = {{1, 2}, {3, 4}}, .corner_radii = Shape::CornerRadii::same(c.radius)};
        s.scale_and_translate({c.scale, {0, 0}});
        EXPECT_EQ(std::get<Shape::Rectangle>(s.value).corner_radii, Shape::CornerRadii::same(c.expected))
            << int(c.radius) << " x " << c.scale;
    }
}

TEST(ShapeTransform, MovesPointsAndScalesLengthsAtEveryDepth) {
    Shape inner = Shape::List{{Shape::Circle{{1, 1}, 2, Srgba8::white(), {1, Srgba8::white()}}}};
    Shape s = Shape::List{{inner, Shape::Segment{{{{0, 0}, {1, 2}}}, {0.5f, Srgba8::black()}}}};
    s.scale_and_translate({2.0f, {10, 20}});
    const auto& outer = std::get<Shape::List>(s.value).shapes;
    const auto& circle = std::get<Shape::Circle>(std::get<Shape::List>(outer[0].value).shapes[0].value);
    // The centre (1, 1) goes to 1 * 2 + 10 = 12 and 1 * 2 + 20 = 22, once only, although it sits
    // two lists deep.
    EXPECT_EQ(circle.centre, (Point2{12, 22}));
    EXPECT_EQ(circle.radius, 4.0f);
    EXPECT_EQ(circle.stroke.width, 2.0f);
    const auto& seg = std::get<Shape::Segment>(outer[1].value);
    EXPECT_EQ(seg.points[1], (Point2{12, 24}));
    EXPECT_EQ(seg.stroke.width, 1.0f);
}

TEST(ShapeTransform, SharedMeshIsCopiedBeforeMoving) {
    auto mesh = std::make_shared<Mesh>();
    mesh->add_vertex({1, 1}, Srgba8::white());
    Shape a = Shape::Mesh{mesh};
    Shape b = a;
    // The local pointer, a and b all refer to one mesh here, so a has to get its own copy before
    // its vertices move.
    a.scale_and_translate({1.0f, {5, 0}});
    EXPECT_EQ(std::get<Shape::Mesh>(a.value).mesh->vertices[0].pos, (Point2{6, 1}));
    EXPECT_EQ(std::get<Shape::Mesh>(b.value).mesh->vertices[0].pos, (Point2{1, 1}));
    EXPECT_EQ(mesh->vertices[0].pos, (Point2{1, 1}));
}

}  // namespace
}  // namespace quorvane::paint
