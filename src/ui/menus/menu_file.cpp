#include "model/action.h"
#include "ui/kit/widgets.h"
#include "ui/menus/menus.h"

namespace quorvane::ui {

void draw_file_menu(std::vector<Action>& actions) {
    auto style = apply_menu_style(270);
    add_menu_entry(actions, true, "Clonar ou criar…", "Ctrl+N", [] { return Action::NewTab{NewTabSection::Clonar}; });
    add_menu_entry(actions, true, "Abrir…", "Ctrl+O", [] { return Action::BrowseForRepository{}; });
    add_menu_entry(actions, true, "Fechar aba", "Ctrl+W", [] { return Action::CloseTab{}; });
    show_menu_separator();
    add_menu_entry(actions, true, "Sair do Quorvane", "Alt+F4", [] { return Action::Quit{}; });
}

}  // namespace quorvane::ui
