#pragma once
// A rectangle in points as whole physical pixels inside the framebuffer, with its vertical
// position also counted from the bottom edge as GL wants it.
#include <array>
#include <cstdint>

#include "paint/types.h"

namespace quorvane::paint {

// p × v rounded half away from zero to a signed 32-bit integer, saturating; NaN gives 0.
std::int32_t round_to_pixel(float p, float v);

struct PixelViewport {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t from_bottom = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend constexpr bool operator==(const PixelViewport&, const PixelViewport&) = default;

    // Cut at the screen's edges; never a negative size.
    static PixelViewport from_points(const Rect& rect, float pixels_per_point,
                                     std::array<std::uint32_t, 2> screen_size);
};

}  // namespace quorvane::paint
