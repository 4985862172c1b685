/*
 * Draws check and radio boxes with the toolkit's internal item functions. box_item reserves the
 * space, handles the mouse and draws the label, then check_box or radio_box paints its own shape
 * into the square it returned. The caller owns the state: check_box flips it, radio_box only
 * reports the click. A clipped item is neither painted nor pressed.
 */
#include "ui/kit/check_box.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ui/kit/style.h"

namespace quorvane::ui {

namespace {

// box is the square alone, while the three flags describe the square and its label together.
struct BoxItem {
    ImRect box;
    bool hovered = false;
    bool held = false;
    bool pressed = false;
};

// Lays out and interacts with a box and its label; none when the item is clipped away.
bool box_item(const char* label, BoxItem& item) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImGuiID id = window->GetID(label);
    // The last argument hides what follows "##", so "##send" has no width and gets no gap for a
    // label.
    const ImVec2 label_size = ImGui::CalcTextSize(label, nullptr, true);
    const float side = light_style().check_box_size;
    const float height = std::max(ImGui::GetFrameHeight(), side);
    const ImVec2 pos = window->DC.CursorPos;
    const float label_width = label_size.x > 0.0f ? style.ItemInnerSpacing.x + label_size.x : 0.0f;
    const ImRect total(pos, ImVec2(pos.x + side + label_width, pos.y + height));
    // Comes before the clipping test, so rows scrolled out of view still take up their space.
    ImGui::ItemSize(total, style.FramePadding.y);
    if (!ImGui::ItemAdd(total, id)) return false;
    item.pressed = ImGui::ButtonBehavior(total, id, &item.hovered, &item.held);
    // Rounded down to keep the square on whole pixels: a height of 20 and a side of 13 give 3.5,
    // so 3.
    const float top = std::floor(pos.y + (height - side) / 2.0f);
    item.box = ImRect(ImVec2(pos.x, top), ImVec2(pos.x + side, top + side));
    ImGui::RenderNavHighlight(total, id);
    if (label_size.x > 0.0f)
        ImGui::RenderText(ImVec2(item.box.Max.x + style.ItemInnerSpacing.x, pos.y + (height - label_size.y) / 2.0f),
                          label);
    if (item.pressed) ImGui::MarkItemEdited(id);
    return true;
}

ImU32 box_fill(const BoxItem& item) {
    return ImGui::GetColorU32(item.held && item.hovered ? ImGuiCol_FrameBgActive
                              : item.hovered            ? ImGuiCol_FrameBgHovered
                                                        : ImGuiCol_FrameBg);
}

}  // namespace

bool check_box(const char* label, bool* value) {
    BoxItem item;
    if (!box_item(label, item)) return false;
    // Flipped before painting, so the mark shows the new value in the frame of the click.
    if (item.pressed) *value = !*value;
    ImGui::RenderFrame(item.box.Min, item.box.Max, box_fill(item), true, ImGui::GetStyle().FrameRounding);
    if (*value) {
        const float mark = light_style().check_box_inner_size;
        const float inset = (item.box.GetWidth() - mark) / 2.0f;
        ImGui::RenderCheckMark(ImGui::GetWindowDrawList(), ImVec2(item.box.Min.x + inset, item.box.Min.y + inset),
                               ImGui::GetColorU32(ImGuiCol_CheckMark), mark);
    }
    return item.pressed;
}

bool radio_box(const char* label, bool active) {
    BoxItem item;
    if (!box_item(label, item)) return false;
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 centre = item.box.GetCenter();
    const float radius = item.box.GetWidth() / 2.0f;
    list->AddCircleFilled(centre, radius, box_fill(item), 16);
    const ImGuiStyle& style = ImGui::GetStyle();
    if (style.FrameBorderSize > 0.0f)
        list->AddCircle(centre, radius - 0.5f, ImGui::GetColorU32(ImGuiCol_Border), 16, style.FrameBorderSize);
    if (active)
        list->AddCircleFilled(centre, light_style().check_box_inner_size / 2.0f, ImGui::GetColorU32(ImGuiCol_CheckMark),
                              16);
    return item.pressed;
}

}  // namespace quorvane::ui
