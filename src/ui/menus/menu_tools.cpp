/*
 * Draws the tools menu, whose entries work on the program as a whole: each is enabled without a
 * repository and queues one action when pressed.
 */
#include "model/action.h"
#include "ui/kit/widgets.h"
#include "ui/menus/menus.h"

namespace quorvane::ui {

namespace {

// The Ferramentas menu's least width.
constexpr float kMenuWidth = 245;

}  // namespace

void draw_tools_menu(std::vector<Action>& actions) {
    auto style = apply_menu_style(kMenuWidth);
    add_menu_entry(actions, true, "Iniciar agente SSH…", "", [] { return Action::StartSshAgent{}; });
    // The only entry here that opens a dialog through the general dialog action; the others have
    // action types of their own.
    add_menu_entry(actions, true, "Criar ou importar chaves SSH", "",
                   [] { return open_dialog_action(Dialog{Dialog::SshKeys{}}); });
    show_menu_separator();
    add_menu_entry(actions, true, "Visualizador de processos…", "", [] { return Action::ShowProcessViewer{}; });
    show_menu_separator();
    add_menu_entry(actions, true, "Opções", "", [] { return Action::OpenOptions{}; });
}

}  // namespace quorvane::ui
