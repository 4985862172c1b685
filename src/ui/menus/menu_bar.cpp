#include <imgui.h>
#include <imgui_internal.h>

#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "ui/kit/style.h"
#include "ui/menus/menu_rects.h"
#include "ui/menus/menus.h"

namespace quorvane::ui {

namespace {

// Half of it pads each side of a title; the titles touch.
constexpr float kTitlePadding = 6.5f;
// Above and below a title.
constexpr float kTitlePaddingY = 4.0f;

}  // namespace

void draw_menu_bar(const RepoTab* tab, const Config& config, std::vector<Action>& actions) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 item_spacing = style.ItemSpacing, frame_padding = style.FramePadding;

    // The toolkit's menu-bar behaviour (the popup below the title, hovering another title while
    // one is open switches to it) without a window of its own: the free part of the row stays the
    // title bar's. The popups keep below the current clip rectangle's band.
    struct Saved {
        ImGuiLayoutType layout;
        bool appending;
        ImVec2 cursor, prev_line_cursor, line, prev_line;
        float base, prev_base;
    };
    const ImGuiWindowTempData& dc = window->DC;
    const Saved saved{dc.LayoutType,  dc.MenuBarAppending, dc.CursorPos,           dc.CursorPosPrevLine,
                      dc.CurrLineSize, dc.PrevLineSize,     dc.CurrLineTextBaseOffset, dc.PrevLineTextBaseOffset};
    window->DC.LayoutType = ImGuiLayoutType_Horizontal;
    window->DC.MenuBarAppending = true;
    // A title's highlight reaches one item spacing to each side of its text (see BeginMenu).
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {kTitlePadding, 0.0f});
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {kTitlePadding, kTitlePaddingY});
    const ImU32 active = toolkit_colour(kMenuTitleActive);
    ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(paint::Srgba8::white()));
    ImGui::PushStyleColor(ImGuiCol_Header, active);
    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, active);
    ImGui::PushStyleColor(ImGuiCol_HeaderActive, active);
    ImGui::AlignTextToFramePadding();

    const std::vector<std::function<void()>> contents = {
        [&] { draw_file_menu(actions); },
        [&] { draw_edit_menu(actions, tab); },
        [&] { draw_view_menu(actions, tab, config); },
        [&] { draw_repository_menu(actions, tab); },
        [&] { draw_actions_menu(actions, tab); },
        [&] { draw_tools_menu(actions); },
        [&] { draw_help_menu(actions); },
    };
    const auto& titles = menu_titles();
    std::vector<MenuRect> rects;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        const ImVec2 start = window->DC.CursorPos;
        const float height = window->DC.CurrLineSize.y > 0 ? window->DC.CurrLineSize.y : ImGui::GetFrameHeight();
        const bool open = ImGui::BeginMenu(titles[i].c_str());
        // BeginMenu has moved the row's cursor past the title before it opened the popup.
        rects.push_back({start, {window->DC.CursorPos.x, start.y + height}});
        if (!open) continue;
        // The menu's own look: the theme's text and spacing, then the menu style.
        ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(kText));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, item_spacing);
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, frame_padding);
        contents[i]();
        ImGui::PopStyleVar(2);
        ImGui::PopStyleColor();
        ImGui::EndMenu();
    }
    store_menu_rects(rects);

    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(2);
    // The row leaves the window's layout as it found it.
    window->DC.LayoutType = saved.layout;
    window->DC.MenuBarAppending = saved.appending;
    window->DC.CursorPos = saved.cursor;
    window->DC.CursorPosPrevLine = saved.prev_line_cursor;
    window->DC.CurrLineSize = saved.line;
    window->DC.PrevLineSize = saved.prev_line;
    window->DC.CurrLineTextBaseOffset = saved.base;
    window->DC.PrevLineTextBaseOffset = saved.prev_base;
}

}  // namespace quorvane::ui
