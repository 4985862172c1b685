/*
 * Checks the conversion of a rectangle in points to whole pixels, clipped to the screen and with
 * its distance from the bottom edge.
 */
#include "paint/viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvane::paint {
namespace {

TEST(PixelViewport, RoundsAndCutsAtTheScreenEdges) {
    struct Case {
        Rect rect;
        float ppp;
        std::array<std::uint32_t, 2> screen;
        PixelViewport want;  // left, top, from_bottom, width, height
    };
    // In the first case, scaling by 1.5 gives 15 to 45 across and 30 to 75 down, so from_bottom is
    // 100 - 75 = 25. Rectangles off the screen or turned inside out get a zero extent, since the
    // unsigned fields cannot go negative.
    const Case cases[] = {
        {{{10, 20}, {30, 50}}, 1.5f, {200, 100}, {15, 30, 25, 30, 45}},
        {{{150, 80}, {400, 300}}, 1.0f, {200, 100}, {150, 80, 0, 50, 20}},
        {{{-50, 10}, {-10, 20}}, 1.0f, {200, 100}, {0, 10, 80, 0, 10}},
        {{{30, 30}, {10, 10}}, 1.0f, {200, 100}, {30, 30, 70, 0, 0}},
        {{{2.5f, 0}, {10, 10}}, 1.0f, {200, 100}, {3, 0, 90, 7, 10}},
        {Rect::everything(), 1.0f, {200, 100}, {0, 0, 0, 200, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(PixelViewport::from_points(c.rect, c.ppp, c.screen), c.want);
}

TEST(PixelViewport, RoundsHalfAwayFromZeroAndSaturates) {
    // Halves go away from zero on both sides, NaN becomes 0, and values beyond int32 stop at its
    // limits.
    EXPECT_EQ(round_to_pixel(1.0f, 2.5f), 3);
    EXPECT_EQ(round_to_pixel(1.0f, -2.5f), -3);
    EXPECT_EQ(round_to_pixel(1.0f, std::nanf("")), 0);
    EXPECT_EQ(round_to_pixel(1.0f, 1e20f), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(round_to_pixel(1.0f, -1e20f), std::numeric_limits<std::int32_t>::min());
}

}  // namespace
}  // namespace quorvane::paint
