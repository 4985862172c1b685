#include "ui/kit/glyphs.h"

#include <imgui.h>

#include <cmath>
#include <string>

#include "paint/text/text_layout_types.h"
#include "shell/bridge.h"
#include "ui/kit/style.h"

namespace quorvane::ui {

void ensure_interface_glyphs() { shell::ensure_glyphs(kInterfaceCharacters); }

std::string_view shown_by_toolkit(std::string_view text) {
    // Plain ASCII is always there; only other text needs the look-up.
    for (unsigned char c : text)
        if (c >= 0x80) {
            shell::ensure_glyphs(text);
            break;
        }
    return text;
}

void show_painted_tooltip(std::string_view text) {
    constexpr float kWrapWidth = 400.0f;
    auto laid = shell::fonts().layout_job(
        paint::TextJob::simple(std::string(text), text_style_font(TextStyle::Body), kText, kWrapWidth));
    ImGui::BeginTooltip();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy({std::ceil(laid->rect.width()), std::ceil(laid->rect.height())});
    paint::Shape::Text shape;
    shape.pos = {std::round(at.x), std::round(at.y)};
    shape.text = std::move(laid);
    shape.fallback_colour = kText;
    shell::add_shape(paint::Shape{std::move(shape)});
    ImGui::EndTooltip();
}

}  // namespace quorvane::ui
