#pragma once
// Labels of the forms in the toolkit's own text: headings in the bold family, notes in a colour.
#include <imgui.h>

#include <string>
#include <string_view>

#include "shell/bridge.h"
#include "ui/kit/style.h"

namespace quorvane::ui {

inline void show_bold_label(std::string_view text, float size) {
    ImFont* font = shell::imgui_font(bold_font(size));
    if (font) ImGui::PushFont(font);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    if (font) ImGui::PopFont();
}

inline void show_coloured_label(std::string_view text, paint::Srgba8 colour) {
    ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(colour));
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopStyleColor();
}

}  // namespace quorvane::ui
