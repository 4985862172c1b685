#include "ui/kit/glyphs.h"

#include <imgui.h>
#include <imgui_internal.h>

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

namespace {

// The size the toolkit gives a tooltip around contents of `size`.
void size_next_tooltip(ImVec2 size) {
    const ImVec2 padding = ImGui::GetStyle().WindowPadding;
    ImGui::SetNextWindowSize({std::floor(size.x) + padding.x * 2.0f, std::floor(size.y) + padding.y * 2.0f});
}

}  // namespace

void show_tooltip(std::string_view text) {
    const char* end = text.data() + text.size();
    size_next_tooltip(ImGui::CalcTextSize(text.data(), end, false));
    // As the toolkit's own text tooltip: it replaces one begun earlier in the frame.
    ImGui::BeginTooltipEx(ImGuiWindowFlags_None, ImGuiTooltipFlags_OverridePreviousTooltip);
    ImGui::TextUnformatted(text.data(), end);
    ImGui::EndTooltip();
}

void show_painted_tooltip(std::string_view text) {
    constexpr float kWrapWidth = 400.0f;
    auto laid = shell::fonts().layout_job(
        paint::TextJob::simple(std::string(text), text_style_font(TextStyle::Body), kText, kWrapWidth));
    const ImVec2 size{std::ceil(laid->rect.width()), std::ceil(laid->rect.height())};
    size_next_tooltip(size);
    ImGui::BeginTooltip();
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(size);
    paint::Shape::Text shape;
    shape.pos = {std::round(at.x), std::round(at.y)};
    shape.text = std::move(laid);
    shape.fallback_colour = kText;
    shell::add_shape(paint::Shape{std::move(shape)});
    ImGui::EndTooltip();
}

}  // namespace quorvane::ui
