/*
 * Paints the panel's background and left rule, then opens an inset child window holding the title,
 * the search field and either the bookmark list or a hint. The search field runs before the list,
 * so text typed in this frame already filters it. The caller owns the search text and list state
 * between frames.
 */
#include "ui/sources/bookmarks_panel.h"

#include <imgui.h>

#include "model/bookmarks.h"
#include "shell/bridge.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"

namespace quorvane::ui {

using namespace chrome_detail;

namespace {

constexpr float kPanelInset = 8.0f;
constexpr float kTitleTextSize = 13.0f;
// The two insets take 16 and 10 more stay free: a panel 300 wide gives a child of 284 and a field
// of 274.
constexpr float kSearchFieldCut = 26.0f;

}  // namespace

void show_bookmarks_panel(const paint::Rect& rect, std::string& search_text, BookmarkListState& state,
                          const std::vector<std::filesystem::path>& open_repo_paths, const OverviewMap& overviews,
                          Config& config, std::vector<Action>& actions) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    fill_rect(list, rect, kContentBackground);
    line(list, rect.min, {rect.min.x, rect.max.y}, 1.0f, kRule);
    ImGui::SetCursorScreenPos({rect.min.x + kPanelInset, rect.min.y + kPanelInset});
    // ImGui takes a zero or negative child size as relative to the space left, so a tiny panel is
    // held at 1.
    const ImVec2 size{std::max(rect.width() - 2 * kPanelInset, 1.f), std::max(rect.height() - 2 * kPanelInset, 1.f)};
    if (ImGui::BeginChild("bookmarks-panel", size, false, ImGuiWindowFlags_NoBackground)) {
        if (ImFont* bold = shell::imgui_font(bold_font(kTitleTextSize))) ImGui::PushFont(bold);
        ImGui::TextUnformatted("Favoritos");
        if (shell::imgui_font(bold_font(kTitleTextSize))) ImGui::PopFont();
        show_search_field(search_text, "Pesquisar", rect.width() - kSearchFieldCut);
        if (!config.bookmarks.empty()) {
            const BookmarkRowContext context{open_repo_paths, overviews};
            show_bookmark_list("bookmark-side", search_text, state, context, config, actions);
        } else {
            ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(kTextMuted));
            ImGui::TextWrapped("Os repositórios que você abrir aparecem aqui.");
            ImGui::PopStyleColor();
        }
    }
    ImGui::EndChild();
}

}  // namespace quorvane::ui
