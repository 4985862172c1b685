#pragma once
// Helpers for the working-copy views' tests: status records, and where a painted text or the open
// popup is on screen.
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/status.h"
#include "model/repo_tab.h"
#include "fixtures/frame_driver.h"

namespace quorvane::ui::testing {

using quorvane::testing::FrameDriver;
using quorvane::testing::text_of;

inline StatusEntry entry(std::string path, char32_t x, char32_t y, std::optional<std::string> orig = std::nullopt) {
    StatusEntry e;
    e.path = std::move(path);
    e.index_status = x;
    e.worktree_status = y;
    e.orig_path = std::move(orig);
    return e;
}

// A tab with a snapshot holding these entries, in git's order.
inline RepoTab tab_with(std::vector<StatusEntry> status, std::filesystem::path folder = "/no/such/repo") {
    RepoTab tab = new_repo_tab(folder);
    tab.snapshot.emplace();
    tab.snapshot->status = std::move(status);
    return tab;
}

// The centre of the first painted text that reads exactly `text`.
inline std::optional<ImVec2> text_centre(const std::vector<paint::Shape>& shapes, const std::string& text) {
    for (const auto& s : shapes) {
        const auto* t = std::get_if<paint::Shape::Text>(&s.value);
        if (!t || text_of(s) != text) continue;
        const auto c = t->text->rect.center();
        return ImVec2{t->pos.x + c.x, t->pos.y + c.y};
    }
    return std::nullopt;
}

inline bool has_text(const std::vector<paint::Shape>& shapes, const std::string& text) {
    return text_centre(shapes, text).has_value();
}

// The innermost open popup's window, or none.
inline ImGuiWindow* open_popup_window() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.OpenPopupStack.Size == 0) return nullptr;
    return g.OpenPopupStack.back().Window;
}

// The centre of entry `index` of an open menu made of 21-point entries and 7-point separators
// (an empty label in `labels`).
inline ImVec2 menu_entry_centre(const std::vector<std::string>& labels, std::size_t index) {
    ImGuiWindow* w = open_popup_window();
    float y = w->Pos.y + w->WindowPadding.y;
    for (std::size_t i = 0; i < index; ++i) y += labels[i].empty() ? 7.0f : 21.0f;
    return {w->Pos.x + 40, y + 10.5f};
}

}  // namespace quorvane::ui::testing
