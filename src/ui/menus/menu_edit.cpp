#include "base/paths.h"
#include "model/action.h"
#include "model/repo_tab.h"
#include "ui/kit/widgets.h"
#include "ui/menus/menus.h"

namespace quorvane::ui {

namespace {

// The Editar menu's least width.
constexpr float kMenuWidth = 280;

}  // namespace

void draw_edit_menu(std::vector<Action>& actions, const RepoTab* tab) {
    auto style = apply_menu_style(kMenuWidth);
    // Text fields handle these keys themselves; the entries only point to them.
    add_unavailable_entry("Desfazer", kTextEditingNote);
    add_unavailable_entry("Refazer", kTextEditingNote);
    show_menu_separator();
    add_unavailable_entry("Recortar", kTextEditingNote);
    add_unavailable_entry("Copiar", kTextEditingNote);
    add_unavailable_entry("Colar", kTextEditingNote);
    add_unavailable_entry("Selecionar tudo", kTextEditingNote);
    show_menu_separator();
    // Needs only a selected commit, not a loaded tab.
    const std::string* commit = tab ? tab->selection.commit_id() : nullptr;
    add_menu_entry(actions, commit != nullptr, "Copiar SHA do commit", "",
                   [&] { return Action::CopyText{commit ? *commit : std::string()}; });
    add_menu_entry(actions, tab, "Copiar caminho do repositório", "",
                   [](const RepoTab& t) { return Action::CopyText{path_lossy_text(t.path)}; });
}

}  // namespace quorvane::ui
