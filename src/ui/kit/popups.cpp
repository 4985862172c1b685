#include "ui/kit/popups.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace quorvane::ui {

void close_popups_on_escape() {
    if (!ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return;
    ImGuiContext& g = *ImGui::GetCurrentContext();
    int keep = 0;  // the levels up to the topmost modal stay
    for (int level = g.OpenPopupStack.Size - 1; level >= 0; --level) {
        const ImGuiWindow* window = g.OpenPopupStack[level].Window;
        if (window && (window->Flags & ImGuiWindowFlags_Modal)) {
            keep = level + 1;
            break;
        }
    }
    if (keep < g.OpenPopupStack.Size) ImGui::ClosePopupToLevel(keep, true);
}

void place_popup_below(const paint::Rect& anchor, ImGuiID popup_id) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* window = nullptr;
    bool open = false;
    for (const ImGuiPopupData& popup : g.OpenPopupStack) {
        if (popup.PopupId != popup_id) continue;
        open = true;
        window = popup.Window;
    }
    if (!open) return;
    // The size it takes when begun: its contents of the frame before (the frame it opened in is
    // drawn hidden, to measure them).
    const ImVec2 size = window ? ImGui::CalcWindowNextAutoFitSize(window) : ImVec2{0, 0};
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float left = viewport->Pos.x, top = viewport->Pos.y;
    const float right = left + viewport->Size.x, bottom = top + viewport->Size.y;
    // Whole points (the toolkit floors window positions): the popup stays off the anchor.
    const float x = std::floor(std::max(left, std::min(anchor.min.x, right - size.x)));
    float y = std::ceil(anchor.max.y);
    if (y + size.y > bottom && anchor.min.y - size.y >= top) y = std::floor(anchor.min.y - size.y);
    ImGui::SetNextWindowPos({x, y}, ImGuiCond_Always);
}

}  // namespace quorvane::ui
