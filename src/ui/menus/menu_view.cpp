#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "ui/kit/widgets.h"
#include "ui/menus/menus.h"

namespace quorvane::ui {

namespace {

// The Visualizar menu's least width.
constexpr float kMenuWidth = 300;

// A check mark, or four spaces in its place, then one space and the text.
std::string toggle_label(bool on, std::string_view text) {
    return std::string(on ? "✔" : "    ") + " " + std::string(text);
}

}  // namespace

void draw_view_menu(std::vector<Action>& actions, const RepoTab* tab, const Config& config) {
    auto style = apply_menu_style(kMenuWidth);
    const ShortcutContext context = shortcut_context(tab);
    add_shortcut_entry(actions, "Atualizar", ShortcutId::Refresh, context);
    show_menu_separator();
    add_shortcut_entry(actions, "Próxima aba", ShortcutId::NextTab, context);
    add_shortcut_entry(actions, "Aba anterior", ShortcutId::PreviousTab, context);
    show_menu_separator();
    add_shortcut_entry(actions, "Status dos arquivos", ShortcutId::StatusView, context);
    add_shortcut_entry(actions, "Histórico", ShortcutId::HistoryView, context);
    add_shortcut_entry(actions, "Pesquisa", ShortcutId::SearchView, context);
    show_menu_separator();
    add_shortcut_entry(actions, "Mostrar ou esconder favoritos", ShortcutId::Bookmarks, context);
    show_menu_separator();
    // The label toggles need a repository tab, not a loaded one.
    add_menu_entry(actions, tab != nullptr, toggle_label(config.show_branch_labels, "Mostrar etiquetas de ramos"), "",
                   [] { return Action::ToggleRefLabels{Action::RefLabels::Branches}; });
    add_menu_entry(actions, tab != nullptr, toggle_label(config.show_tag_labels, "Mostrar etiquetas (tags)"), "",
                   [] { return Action::ToggleRefLabels{Action::RefLabels::Tags}; });
}

}  // namespace quorvane::ui
