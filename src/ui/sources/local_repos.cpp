/*
 * Draws the local repositories page: a heading, a top bar with search, folder creation and import,
 * then the bookmark list or a welcome. The top bar runs before the list, so a search text or
 * folder entered in this frame already counts below it. A new folder is written straight into the
 * configuration and followed by a save action, while browsing and importing are only queued as
 * actions for the caller.
 */
#include "ui/sources/local_repos.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <system_error>

#include "base/text.h"
#include "model/bookmarks.h"
#include "platform/known_folders.h"
#include "shell/bridge.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/kit/glyphs.h"
#include "ui/sources/bookmark_list.h"

namespace quorvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr float kMarkSide = 72.0f;
constexpr float kWelcomeTextSize = 18.0f;
constexpr float kOpenButtonWidth = 150.0f;
constexpr float kWelcomeGap = 34.0f;  // between the top bar and the welcome
// The search field takes the row less the room of the buttons after it, within limits.
constexpr float kTopBarButtonsRoom = 330.0f;
constexpr float kMinSearchWidth = 220.0f;
constexpr float kMaxSearchWidth = 770.0f;
constexpr float kFolderNameWidth = 200.0f;

void show_welcome(std::vector<Action>& actions) {
    const float width = ImGui::GetContentRegionAvail().x;
    const float left = ImGui::GetCursorPosX();
    // Centres an item of width w from the starting cursor: in a region 400 wide, the 72 mark is
    // moved 164 to the right. An item wider than the region starts at the left edge instead of
    // going negative.
    const auto centre = [&](float w) { ImGui::SetCursorPosX(left + std::max(0.f, (width - w) / 2)); };

    centre(kMarkSide);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy({kMarkSide, kMarkSide});
    ShapeList mark;
    paint_app_mark(mark, {{at.x, at.y}, {at.x + kMarkSide, at.y + kMarkSide}}, true);
    add_shapes(ImGui::GetWindowDrawList(), mark);

    const char* title = "Bem-vindo ao Quorvane";
    // Without a font the title is left out. The width is measured after the push, because
    // CalcTextSize uses the current font.
    if (ImFont* font = shell::imgui_font(paint::FontSpec{kWelcomeTextSize, paint::FontFamily::proportional()})) {
        ImGui::PushFont(font);
        centre(ImGui::CalcTextSize(title).x);
        ImGui::TextUnformatted(title);
        ImGui::PopFont();
    }
    const char* text = "Abra, clone ou crie um repositório para começar. Você também pode soltar uma pasta aqui.";
    centre(ImGui::CalcTextSize(text).x);
    ImGui::PushStyleColor(ImGuiCol_Text, toolkit_colour(kTextMuted));
    ImGui::TextUnformatted(text);
    ImGui::PopStyleColor();
    centre(kOpenButtonWidth);
    if (show_secondary_button("Abrir uma pasta…", kOpenButtonWidth).clicked) actions.push_back(Action::BrowseForRepository{});
}

void show_bookmarks_top_bar(NewTabPage& page, Config& config, std::vector<Action>& actions) {
    // A region of 800 gives a field of 470, one of 500 gives the minimum of 220, and one of 1200
    // gives the maximum of 770.
    const float w = std::clamp(ImGui::GetContentRegionAvail().x - kTopBarButtonsRoom, kMinSearchWidth, kMaxSearchWidth);
    show_page_search_field(page.search_text, "Pesquisar", w);
    ImGui::SameLine();
    if (ImGui::Button("Nova pasta ⏷")) ImGui::OpenPopup("new-folder");
    if (ImGui::BeginPopup("new-folder")) {
        show_new_folder_menu(page.new_folder_name, config, actions);
        ImGui::EndPopup();
    }
    if (sourcetree_lists_present()) {
        ImGui::SameLine();
        if (ImGui::Button("Importar do SourceTree")) actions.push_back(Action::ImportSourceTree{});
        if (ImGui::IsItemHovered())
            show_tooltip("Copia para esta lista os repositórios que você usa no SourceTree. Nada é alterado lá.");
    }
}

}  // namespace

bool sourcetree_lists_present() {
    const auto local = platform::local_app_data_folder();
    if (!local) return false;
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link with this name counts as absent. With
    // the error code, a missing or unreadable path gives false instead of an exception.
    return fs::is_regular_file(fs::symlink_status(*local / "Atlassian" / "SourceTree" / "opentabs.xml", ec));
}

void show_new_folder_menu(std::string& new_folder_name, Config& config, std::vector<Action>& actions) {
    ImGui::SetNextItemWidth(kFolderNameWidth);
    ImGui::InputTextWithHint("##new-folder-name", "Nome da pasta", &new_folder_name);
    // Checked after the input field, so the button follows the text as typed in this same frame.
    const bool enabled = can_create_bookmark_folder(new_folder_name, config.folders);
    ImGui::BeginDisabled(!enabled);
    const bool create = ImGui::Button("Criar pasta");
    ImGui::EndDisabled();
    // The name is cleared, the save queued and the menu closed only when the folder was really
    // added; otherwise the typed name stays for another try.
    if (create && add_bookmark_folder(config, new_folder_name)) {
        new_folder_name.clear();
        actions.push_back(Action::SaveConfig{});
        ImGui::CloseCurrentPopup();
    }
}

void show_local_repos_page(NewTabPage& page, Config& config, const std::vector<fs::path>& open_repo_paths,
                           const OverviewMap& overviews, std::vector<Action>& actions) {
    show_page_heading("Repositórios locais");
    show_bookmarks_top_bar(page, config, actions);
    // Folders alone are enough for the list, so creating the first folder in the top bar replaces
    // the welcome within the same frame.
    if (!config.bookmarks.empty() || !config.folders.empty()) {
        const BookmarkRowContext context{open_repo_paths, overviews};
        show_bookmark_list("local-repos", page.search_text, page.local_list, context, config, actions);
    } else {
        add_page_space(kWelcomeGap);
        show_welcome(actions);
    }
}

}  // namespace quorvane::ui
