#include <imgui.h>

#include <algorithm>
#include <string>

#include "model/action.h"
#include "model/repo_tab.h"
#include "shell/bridge.h"
#include "ui/kit/widgets.h"
#include "ui/menus/menus.h"
#include "ui/kit/probe.h"
#include "ui/kit/glyphs.h"

namespace quorvane::ui {

namespace {

// The padding of entries left and right (MenuStyleScope's button padding).
constexpr float kEntryPadding = 32.0f;
// The least space between a label and its shortcut text.
constexpr float kShortcutGap = 24.0f;

// A button across the menu with the label at the left; true when activated.
bool entry_button(std::string_view label, std::string_view shortcut) {
    const std::string text(label);
    shell::ensure_glyphs(text);
    const float label_width = ImGui::CalcTextSize(text.c_str(), nullptr, true).x;
    const float shortcut_width = shortcut.empty() ? 0.0f : ImGui::CalcTextSize(std::string(shortcut).c_str()).x;
    const float needed = label_width + shortcut_width + 2 * kEntryPadding + (shortcut.empty() ? 0.0f : kShortcutGap);
    const float width = std::max(ImGui::GetContentRegionAvail().x, needed);
    ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, {0.0f, 0.5f});
    const bool pressed = ImGui::Button(text.c_str(), {width, 0.0f});
    ImGui::PopStyleVar();
    probe_item("entry/" + text);
    if (!shortcut.empty()) {
        const ImVec2 max = ImGui::GetItemRectMax(), min = ImGui::GetItemRectMin();
        const std::string s(shortcut);
        const float y = min.y + (max.y - min.y - ImGui::GetTextLineHeight()) / 2;
        const ImVec2 at{max.x - kEntryPadding - shortcut_width, y};
        ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_TextDisabled), s.c_str());
        probe_rect("shortcut/" + text + "/" + s, at, {at.x + shortcut_width, y + ImGui::GetTextLineHeight()});
    }
    return pressed;
}

}  // namespace

bool is_loaded(const RepoTab* tab) { return tab && tab->snapshot; }

void add_menu_entry(std::vector<Action>& actions, bool enabled, std::string_view label, std::string_view shortcut,
                    const std::function<Action()>& make) {
    ImGui::BeginDisabled(!enabled);
    const bool pressed = entry_button(label, shortcut);
    ImGui::EndDisabled();
    if (!pressed || !enabled) return;
    actions.push_back(make());
    ImGui::CloseCurrentPopup();  // a menu opened from a menu closes its parents too
}

void add_menu_entry(std::vector<Action>& actions, const RepoTab* tab, std::string_view label,
                    std::string_view shortcut, const std::function<Action(const RepoTab&)>& make) {
    add_menu_entry(actions, is_loaded(tab), label, shortcut, [&] { return make(*tab); });
}

void add_shortcut_entry(std::vector<Action>& actions, std::string_view label, ShortcutId id,
                        const ShortcutContext& context) {
    const Shortcut& shortcut = find_shortcut(id);
    add_menu_entry(actions, entry_enabled(shortcut, context), label, shortcut.text,
                   [&] { return shortcut.make(context); });
}

void add_unavailable_entry(std::string_view label, std::string_view note) {
    ImGui::BeginDisabled(true);
    entry_button(label, {});
    ImGui::EndDisabled();
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        shell::ensure_glyphs(note);
        show_tooltip(note);
    }
}

void add_submenu(std::string_view label, const std::function<void()>& contents) {
    const std::string text(label);
    shell::ensure_glyphs(text);
    // The toolkit's submenu button pads its highlight by half the item spacing on each side: with
    // the cursor moved in by the entries' padding, its label lines up with theirs and its
    // highlight spans the menu.
    const float line = ImGui::GetTextLineHeight();
    const float extra_y = std::max(menu_entry_height - line, 0.0f);
    ImGui::SetCursorPos({ImGui::GetCursorPosX() + kEntryPadding, ImGui::GetCursorPosY() + extra_y / 2});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {2 * kEntryPadding, extra_y});
    const bool open = ImGui::BeginMenu(text.c_str());
    probe_item("submenu/" + text);
    if (open) {
        contents();
        ImGui::EndMenu();
    }
    ImGui::PopStyleVar();
    // The next row starts at the left edge again; take back the half gap below the button.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - extra_y / 2);
}

}  // namespace quorvane::ui
