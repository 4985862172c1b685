#pragma once
// What the toolkit asks to be drawn: shapes with their clip rectangles, and the
// clipped meshes the tessellator turns them into.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "paint/mesh.h"
#include "paint/types.h"

namespace quorvane::paint {

struct LaidOutText;  // paint/text/text_layout_types.h

// A plain stroke; invisible when width <= 0 or the colour is all zero.
struct StrokeSpec {
    float width = 0.0f;
    Srgba8 colour{};

    bool is_invisible() const { return !(width > 0.0f) || colour.is_transparent(); }
};

// Where a stroke lies relative to the outline.
enum class StrokePlacement : std::uint8_t { Inside = 0, Middle = 1, Outside = 2 };

// Colour of a stroke vertex from the bounds of the stroked points and the vertex position.
using ColourAtPoint = std::function<Srgba8(const Rect& bounds, Point2 pos)>;
// Solid (Srgba8) or PerPoint (a shared function).
using StrokeColour = std::variant<Srgba8, std::shared_ptr<const ColourAtPoint>>;

// The stroke of paths and curves.
struct OutlineSpec {
    float width = 0.0f;
    StrokeColour colour = Srgba8{};
    StrokePlacement placement = StrokePlacement::Middle;

    // Invisible when width <= 0, or the colour is solid and all zero.
    bool is_invisible() const {
        if (!(width > 0.0f)) return true;
        const Srgba8* solid = std::get_if<Srgba8>(&colour);
        return solid != nullptr && solid->is_transparent();
    }
};

// Texture fill of a rectangle: the uv part of the texture that spans it.
struct FillTexture {
    TextureId texture{};
    Rect uv{{0.0f, 0.0f}, {1.0f, 1.0f}};
};

// Opaque paint work that only the painter knows how to run.
struct PaintCallback {
    virtual ~PaintCallback() = default;
};

// A paint callback over rect (points).
struct RenderCallback {
    Rect rect{};
    std::shared_ptr<PaintCallback> callback{};
};

// Scale then translate: p -> scale * p + translation.
struct ShapeTransform {
    float scale = 1.0f;
    Vector2 translation{};

    Point2 apply(Point2 p) const { return {scale * p.x + translation.x, scale * p.y + translation.y}; }
};

// A fill colour of all zeros means no fill.
struct Shape {
    struct Empty {};
    struct List {
        std::vector<Shape> shapes{};
    };
    struct Circle {
        Point2 centre{};
        float radius = 0.0f;
        Srgba8 fill{};
        StrokeSpec stroke{};
    };
    struct Ellipse {
        Point2 centre{};
        Vector2 radius{};  // half width, half height
        Srgba8 fill{};
        StrokeSpec stroke{};
    };
    struct Segment {
        std::array<Point2, 2> points{};
        StrokeSpec stroke{};
    };
    struct Path {
        std::vector<Point2> points{};
        bool closed = false;
        Srgba8 fill{};
        OutlineSpec stroke{};
    };
    // Corner radii in points: top-left, top-right, bottom-left, bottom-right.
    struct CornerRadii {
        std::uint8_t tl = 0, tr = 0, bl = 0, br = 0;
        friend constexpr bool operator==(const CornerRadii&, const CornerRadii&) = default;
        static constexpr CornerRadii same(std::uint8_t r) { return {r, r, r, r}; }
    };
    // Pixel snapping of a rectangle.
    enum class Snapping : std::uint8_t { Off = 0, On = 1, FollowSetting = 2 };
    struct Rectangle {
        Rect rect{};
        CornerRadii corner_radii{};
        Srgba8 fill{};
        StrokeSpec stroke{};
        StrokePlacement stroke_placement = StrokePlacement::Inside;
        Snapping snapping = Snapping::FollowSetting;
        float blur_width = 0.0f;  // points, 0 = sharp
        std::shared_ptr<const FillTexture> fill_texture{};
    };
    struct Text {
        Point2 pos{};  // where the laid-out text's origin goes
        std::shared_ptr<const LaidOutText> text{};
        StrokeSpec underline{};
        Srgba8 fallback_colour{};
        float opacity = 1.0f;
        float angle = 0.0f;  // radians, clockwise on screen, about pos
        std::optional<Srgba8> override_colour{};
    };
    struct Mesh {
        std::shared_ptr<const paint::Mesh> mesh{};
    };
    struct QuadCurve {
        std::array<Point2, 3> points{};  // start, control, end
        bool closed = false;
        Srgba8 fill{};
        OutlineSpec stroke{};
    };
    struct CubicCurve {
        std::array<Point2, 4> points{};  // start, two controls, end
        bool closed = false;
        Srgba8 fill{};
        OutlineSpec stroke{};
    };
    struct Callback {
        RenderCallback callback{};
    };

    using Variant = std::variant<Empty, List, Circle, Ellipse, Segment, Path, Rectangle, Text, Mesh,
                                 QuadCurve, CubicCurve, Callback>;
    Variant value{};

    Shape() = default;
    template <typename T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, Shape> && std::is_constructible_v<Variant, T &&>)
    Shape(T&& v) : value(std::forward<T>(v)) {}

    // Moves and zooms the shape in place (the toolkit's layer transform).
    void scale_and_translate(const ShapeTransform& t);
};

// The text case of Shape::scale_and_translate: moves the position and scales a
// private copy of the laid-out text. Defined with text layout.
void scale_and_translate_text(Shape::Text& text, const ShapeTransform& t);

// A shape and the clip rectangle (points) it is drawn in.
struct ClippedShape {
    Rect clip{};
    Shape shape{};
};

// A mesh or a paint callback, with its clip rectangle.
struct ClippedMesh {
    Rect clip{};
    std::variant<paint::Mesh, RenderCallback> content{};
};

}  // namespace quorvane::paint
