/*
 * Draws the spinner straight into the toolkit's draw list, but passes outlines through the shell
 * bridge as painting-layer shapes.
 */
#include "ui/kit/shapes.h"

#include <imgui_internal.h>

#include <cmath>
#include <cstdint>

#include "shell/bridge.h"
#include "ui/kit/style.h"

namespace quorvane::ui {


void paint_spinner(ImDrawList* list, ImVec2 centre, float size, paint::Srgba8 colour, float width) {
    // The stroke straddles the path: size 16 and width 2 give radius 6 and an outer edge at 7.
    const float radius = size * 0.5f - width;
    const float start = static_cast<float>(std::fmod(ImGui::GetTime(), 1.0) * 2.0 * IM_PI);
    list->PathArcTo(centre, radius, start, start + 1.5f * IM_PI, 20);
    list->PathStroke(toolkit_colour(colour), 0, width);
}

void stroke_rect(ImDrawList* list, const paint::Rect& rect, float width, paint::Srgba8 colour, float radius) {
    paint::Shape::Rectangle r;
    r.rect = rect;
    // Drops the fraction, 2.7 becoming 2; the radius must lie in 0 to 255.
    r.corner_radii = paint::Shape::CornerRadii::same(static_cast<std::uint8_t>(radius));
    r.stroke = {width, colour};
    shell::add_shape(list, paint::Shape{r});
}

}  // namespace quorvane::ui
