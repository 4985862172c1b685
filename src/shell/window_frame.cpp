/*
 * Tells which edge or corner of a window a point grips, and what rectangle a drag from there
 * gives. No state is kept between calls, and a corner is handled as two independent sides.
 */
#include "shell/window_frame.h"

#include <algorithm>

namespace quorvane::shell {

std::optional<ResizeDirection> edge_at(float x, float y, float w, float h, float border) {
    // The comparisons are strict: with w 100 and border 4, x from 4 to 96 is on neither side,
    // while a point outside the window still counts.
    bool left = x < border, right = x > w - border;
    bool top = y < border, bottom = y > h - border;
    if (left && top) return ResizeDirection::NorthWest;
    if (left && bottom) return ResizeDirection::SouthWest;
    if (left) return ResizeDirection::West;
    if (!right) {
        if (top) return ResizeDirection::North;
        if (bottom) return ResizeDirection::South;
        return std::nullopt;
    }
    if (top) return ResizeDirection::NorthEast;
    if (bottom) return ResizeDirection::SouthEast;
    return ResizeDirection::East;
}

WindowRect resized_window(const WindowRect& s, ResizeDirection d, int dx, int dy, int min_w, int min_h) {
    bool west = d == ResizeDirection::West || d == ResizeDirection::NorthWest || d == ResizeDirection::SouthWest;
    bool east = d == ResizeDirection::East || d == ResizeDirection::NorthEast || d == ResizeDirection::SouthEast;
    bool north = d == ResizeDirection::North || d == ResizeDirection::NorthWest || d == ResizeDirection::NorthEast;
    bool south = d == ResizeDirection::South || d == ResizeDirection::SouthWest || d == ResizeDirection::SouthEast;
    int left = s.x, top = s.y, right = s.x + s.w, bottom = s.y + s.h;
    // The edge is clamped rather than the width: x 100, w 1000, dx 150 and min_w 900 give left =
    // min(250, 200) = 200, width 900.
    if (west) left = std::min(left + dx, right - min_w);
    if (east) right = std::max(right + dx, left + min_w);
    if (north) top = std::min(top + dy, bottom - min_h);
    if (south) bottom = std::max(bottom + dy, top + min_h);
    return {left, top, right - left, bottom - top};
}

}  // namespace quorvane::shell
