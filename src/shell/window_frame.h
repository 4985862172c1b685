#pragma once
// Geometry of the undecorated window's own frame: which edge a point lies on, and the window
// rectangle while the user resizes it from one edge or corner.
#include <optional>

#include "shell/shell.h"

namespace quorvane::shell {

// Width of the invisible resize border, in points.
inline constexpr float kResizeBorder = 4.0f;

// The resize direction of a point (x, y) in a window of w × h, all in the same unit, or none when
// the point is farther than `border` from every edge.
std::optional<ResizeDirection> edge_at(float x, float y, float w, float h, float border);

struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowRect&) const = default;
};

// The window rectangle after the pointer moved by (dx, dy) since a resize in `direction` began
// with the window at `start`; the edges opposite to the moved ones stay put, and the size never
// falls below min_w × min_h.
WindowRect resized_window(const WindowRect& start, ResizeDirection direction, int dx, int dy, int min_w,
                          int min_h);

}  // namespace quorvane::shell
