#pragma once
// Plain painters of several screens: the turning spinner and rectangle outlines.
#include <imgui.h>

#include "paint/shape.h"
#include "paint/types.h"

namespace quorvane::ui {

// The one spinner: three quarters of a ring `width` points thick inside a square of `size` points
// centred on `centre`, turning once a second.
void paint_spinner(ImDrawList* list, ImVec2 centre, float size, paint::Srgba8 colour, float width = 2.f);

// A rectangle's outline, `width` points wide, inside the rectangle.
void stroke_rect(ImDrawList* list, const paint::Rect& rect, float width, paint::Srgba8 colour, float radius = 0.f);

}  // namespace quorvane::ui
