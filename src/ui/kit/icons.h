#pragma once
// The interface's pictograms: twenty thin vector outlines designed on a 20 x 20 grid centred on
// the point where they are drawn, at any size and colour.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "paint/shape.h"
#include "paint/types.h"

struct ImDrawList;

namespace quorvane::ui {

// The same list type as the marks' painters use.
using ShapeList = std::vector<paint::Shape>;

enum class IconKind : std::uint8_t {
    Commit = 0,
    Pull = 1,
    Push = 2,
    Fetch = 3,
    Branch = 4,
    Merge = 5,
    Stash = 6,
    Discard = 7,
    Tag = 8,
    GitFlow = 9,
    Globe = 10,
    Terminal = 11,
    Folder = 12,
    Gear = 13,
    Monitor = 14,
    Cloud = 15,
    Submodule = 16,
    Search = 17,
    Plus = 18,
    Worktrees = 19,
};

inline constexpr std::size_t icon_kind_count = 20;

// Adds the icon's shapes, centred on (x, y) and filling a size x size square, in drawing order.
// Outlines are max(1.35 * size / 20, 1) points wide; nothing is filled but Discard's red dot.
void paint_icon(ShapeList& out, IconKind kind, float x, float y, float size, paint::Srgba8 colour);

// The same into a toolkit draw list, at its current clip rectangle.
void paint_icon(ImDrawList* list, IconKind kind, float x, float y, float size, paint::Srgba8 colour);

// The 25 points of an arc of radius r (grid units) around (cx, cy) on the grid of an icon centred
// on (x, y) with unit u, from angle a0 to a1 in degrees (clockwise on screen).
std::vector<paint::Point2> icon_arc_points(float x, float y, float u, float cx, float cy, float r, float a0,
                                           float a1);

// 11 points on a circle of radius 5 points around centre, from angle a0 to a1 in radians.
std::vector<paint::Point2> small_arc_points(paint::Point2 centre, float a0, float a1);

}  // namespace quorvane::ui
