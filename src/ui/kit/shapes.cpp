#include "ui/kit/shapes.h"

#include <cmath>
#include <cstdint>

#include "shell/bridge.h"
#include "ui/kit/style.h"

namespace quorvane::ui {


void paint_spinner(ImDrawList* list, ImVec2 centre, float size) {
    const float radius = size * 0.5f - 2.f;
    const double time = ImGui::GetTime();
    const float start = static_cast<float>(std::fmod(time * 6.283185307179586, 6.283185307179586));
    list->PathArcTo(centre, radius, start, start + 4.1887902f, 20);
    list->PathStroke(toolkit_colour(kText), 0, 2.f);
}

void stroke_rect(ImDrawList* list, const paint::Rect& rect, float width, paint::Srgba8 colour, float radius) {
    paint::Shape::Rectangle r;
    r.rect = rect;
    r.corner_radii = paint::Shape::CornerRadii::same(static_cast<std::uint8_t>(radius));
    r.stroke = {width, colour};
    shell::add_shape(list, paint::Shape{r});
}

}  // namespace quorvane::ui
