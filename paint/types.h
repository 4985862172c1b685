#pragma once
// Geometry and colour of the painting layer: positions in points, y grows downwards.

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvane::paint {

// An offset or a size.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    friend constexpr bool operator==(Vector2, Vector2) = default;
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
constexpr Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

// Euclidean length, without overflow for large coordinates (squares summed in double).
inline float length(Vector2 v) {
    const double x = v.x, y = v.y;
    return static_cast<float>(std::sqrt(x * x + y * y));
}
constexpr float length_sq(Vector2 v) { return v.x * v.x + v.y * v.y; }

// A position.
struct Point2 {
    float x = 0.0f;
    float y = 0.0f;

    friend constexpr bool operator==(Point2, Point2) = default;
    constexpr Vector2 to_vec() const { return {x, y}; }
    constexpr Point2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Point2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
};

constexpr Point2 to_pos(Vector2 v) { return {v.x, v.y}; }
constexpr Point2 operator+(Point2 p, Vector2 v) { return {p.x + v.x, p.y + v.y}; }
constexpr Point2 operator-(Point2 p, Vector2 v) { return {p.x - v.x, p.y - v.y}; }
constexpr Vector2 operator-(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }

// An axis-aligned rectangle; max is not inside an empty one.
struct Rect {
    Point2 min{};
    Point2 max{};

    friend constexpr bool operator==(const Rect&, const Rect&) = default;

    // min at -inf, max at +inf: nothing is clipped.
    static constexpr Rect everything() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {{-inf, -inf}, {inf, inf}};
    }
    // min at +inf, max at -inf: the start of a bounding box.
    static constexpr Rect nothing() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {{inf, inf}, {-inf, -inf}};
    }
    static constexpr Rect from_min_size(Point2 min, Vector2 size) { return {min, min + size}; }
    static constexpr Rect from_center_size(Point2 c, Vector2 size) {
        return {c - size * 0.5f, c + size * 0.5f};
    }

    constexpr float width() const { return max.x - min.x; }
    constexpr float height() const { return max.y - min.y; }
    constexpr Vector2 size() const { return max - min; }
    constexpr Point2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    // Both sides strictly positive (false for NaN).
    constexpr bool is_positive() const { return min.x < max.x && min.y < max.y; }
    constexpr bool contains(Point2 p) const {
        return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
    }
    constexpr bool intersects(const Rect& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
    }
    constexpr Rect expanded(float by) const { return {{min.x - by, min.y - by}, {max.x + by, max.y + by}}; }
    constexpr Rect translated(Vector2 d) const { return {min + d, max + d}; }
    // Grows the box to hold p; a NaN coordinate is ignored.
    constexpr void extend(Point2 p) {
        if (p.x < min.x) min.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
    }
};

// sRGB colour with premultiplied alpha.
struct Srgba8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    friend constexpr bool operator==(Srgba8, Srgba8) = default;
    static constexpr Srgba8 transparent() { return {0, 0, 0, 0}; }
    static constexpr Srgba8 white() { return {255, 255, 255, 255}; }
    static constexpr Srgba8 black() { return {0, 0, 0, 255}; }
    // All four channels zero.
    constexpr bool is_transparent() const { return r == 0 && g == 0 && b == 0 && a == 0; }
};

}  // namespace quorvane::paint
