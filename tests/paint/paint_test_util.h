/*
 * Lets failed checks print points, vectors, colours and rectangles readably, and compares points
 * or vectors per axis within a tolerance.
 */
#pragma once
// Small helpers of the painting-layer tests.

#include <gtest/gtest.h>

#include <ostream>

#include "paint/types.h"

namespace quorvane::paint {

inline std::ostream& operator<<(std::ostream& os, Point2 p) { return os << "(" << p.x << ", " << p.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, Vector2 v) { return os << "<" << v.x << ", " << v.y << ">"; }
inline std::ostream& operator<<(std::ostream& os, Srgba8 c) {
    // Without the casts the 8-bit channels would be printed as characters.
    return os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
inline std::ostream& operator<<(std::ostream& os, const Rect& r) { return os << "[" << r.min << " - " << r.max << "]"; }

inline ::testing::AssertionResult near(Point2 a, Point2 b, float tol = 1e-4f) {
    // A NaN coordinate makes its comparison false, so it is reported as a failure and never passes
    // as near.
    if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " is not near " << b;
}
inline ::testing::AssertionResult near(Vector2 a, Vector2 b, float tol = 1e-4f) {
    return near(to_pos(a), to_pos(b), tol);
}

}  // namespace quorvane::paint
