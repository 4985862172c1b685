#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "ui/kit/widgets.h"
#include "ui/menus/menus.h"

namespace quorvane::ui {

namespace {

// A check mark, or four spaces in its place, then one space and the text.
std::string toggle_label(bool on, std::string_view text) {
    return std::string(on ? "✔" : "    ") + " " + std::string(text);
}

}  // namespace

void draw_view_menu(std::vector<Action>& actions, const RepoTab* tab, const Config& config) {
    auto style = apply_menu_style(300);
    add_menu_entry(actions, tab, "Atualizar", "F5", [](const RepoTab&) { return Action::Refresh{}; });
    show_menu_separator();
    add_menu_entry(actions, true, "Próxima aba", "Ctrl+Tab", [] { return Action::CycleTab{1}; });
    add_menu_entry(actions, true, "Aba anterior", "Ctrl+Shift+Tab", [] { return Action::CycleTab{-1}; });
    show_menu_separator();
    add_menu_entry(actions, tab, "Status dos arquivos", "Ctrl+1",
                   [](const RepoTab&) { return Action::ShowView{ViewMode::Status}; });
    add_menu_entry(actions, tab, "Histórico", "Ctrl+2", [](const RepoTab&) { return Action::ShowView{ViewMode::History}; });
    add_menu_entry(actions, tab, "Pesquisa", "Ctrl+3", [](const RepoTab&) { return Action::ShowView{ViewMode::Search}; });
    show_menu_separator();
    add_menu_entry(actions, true, "Mostrar ou esconder favoritos", "Ctrl+B", [] { return Action::ToggleBookmarks{}; });
    show_menu_separator();
    // The label toggles need a repository tab, not a loaded one.
    add_menu_entry(actions, tab != nullptr, toggle_label(config.show_branch_labels, "Mostrar etiquetas de ramos"), "",
                   [] { return Action::ToggleRefLabels{Action::RefLabels::Branches}; });
    add_menu_entry(actions, tab != nullptr, toggle_label(config.show_tag_labels, "Mostrar etiquetas (tags)"), "",
                   [] { return Action::ToggleRefLabels{Action::RefLabels::Tags}; });
}

}  // namespace quorvane::ui
