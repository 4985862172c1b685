#include "model/action.h"
#include "ui/kit/widgets.h"
#include "ui/menus/menus.h"

namespace quorvane::ui {

namespace {

// The Arquivo menu's least width.
constexpr float kMenuWidth = 270;

}  // namespace

void draw_file_menu(std::vector<Action>& actions) {
    auto style = apply_menu_style(kMenuWidth);
    const ShortcutContext none;
    add_shortcut_entry(actions, "Clonar ou criar…", ShortcutId::NewTab, none);
    add_shortcut_entry(actions, "Abrir…", ShortcutId::Open, none);
    add_shortcut_entry(actions, "Fechar aba", ShortcutId::CloseTab, none);
    show_menu_separator();
    // The window system's own close key: no shortcut of the program.
    add_menu_entry(actions, true, "Sair do Quorvane", "Alt+F4", [] { return Action::Quit{}; });
}

}  // namespace quorvane::ui
