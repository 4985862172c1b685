#include "ui/views/text_button.h"

#include <imgui.h>

#include <string>

#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/kit/glyphs.h"

namespace quorvane::ui {

using namespace chrome_detail;

namespace {

constexpr float kTextButtonPadding = 16.0f;  // both sides of the label together

}  // namespace

float text_button_width(std::string_view label, const paint::FontSpec& font) {
    return text_width(label, font) + kTextButtonPadding;
}

TextButton show_text_button(const paint::Rect& rect, std::string_view id_text, std::string_view label, bool enabled,
                            std::optional<std::string_view> disabled_tooltip, const paint::FontSpec* font) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const paint::FontSpec body = font ? *font : text_style_font(TextStyle::Button);
    const Style& style = light_style();
    TextButton out;
    const Hit hit = interact(rect, id_of(id_text));
    out.hovered = hit.hovered;
    const WidgetVisuals& look = !enabled ? style.inactive
                                : hit.held ? style.active
                                : hit.hovered ? style.hovered
                                              : style.inactive;
    paint::Shape::Rectangle r;
    r.rect = rect;
    r.corner_radii = paint::Shape::CornerRadii::same(static_cast<std::uint8_t>(look.corner_radius));
    r.fill = look.fill;
    r.stroke = {look.outline_width, look.outline};
    shell::add_shape(list, paint::Shape{r});
    const float width = text_width(label, body);
    paint_text(list, rect.center().x - width / 2, rect.center().y, rect.width(), label, body,
               enabled ? kText : kTextDisabled);
    if (!enabled) {
        if (hit.hovered && disabled_tooltip) show_tooltip(*disabled_tooltip);
        return out;
    }
    out.clicked = hit.clicked;
    return out;
}

}  // namespace quorvane::ui
