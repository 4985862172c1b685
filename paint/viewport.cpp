/*
 * Converts a rectangle in points to whole pixels clamped to the screen.
 */
#include "paint/viewport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane::paint {

std::int32_t round_to_pixel(float p, float v) {
    float x = std::round(p * v);
    if (std::isnan(x)) return 0;
    // The float 2147483648 is one above the largest int32; casting it would be undefined, so it
    // saturates here.
    if (x >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (x <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(x);
}

PixelViewport PixelViewport::from_points(const Rect& rect, float p, std::array<std::uint32_t, 2> screen) {
    auto w = static_cast<std::int32_t>(screen[0]);
    auto h = static_cast<std::int32_t>(screen[1]);
    std::int32_t l = std::clamp(round_to_pixel(p, rect.min.x), 0, w);
    // Using l as the lower bound keeps the width from going negative, even for an inverted or
    // off-screen rectangle.
    std::int32_t r = std::clamp(round_to_pixel(p, rect.max.x), l, w);
    std::int32_t t = std::clamp(round_to_pixel(p, rect.min.y), 0, h);
    std::int32_t b = std::clamp(round_to_pixel(p, rect.max.y), t, h);
    return {l, t, h - b, r - l, b - t};
}

}  // namespace quorvane::paint
