/*
 * Draws the help menu, whose entries need no repository and are therefore enabled at all times.
 * Two of them queue a dialog and the last queues a web address to open.
 */
#include "model/action.h"
#include "ui/kit/widgets.h"
#include "ui/menus/menus.h"

namespace quorvane::ui {

namespace {

// The Ajuda menu's least width.
constexpr float kMenuWidth = 250;

constexpr const char* kGitDocumentation = "https://git-scm.com/doc";

}  // namespace

// The adjacent literals join into one string; each step but the last ends in a line break.
std::string getting_started_text() {
    return "1. Abra uma aba nova (+).\n"
           "2. Use Adicionar, Clonar ou Criar.\n"
           "3. Em Remoto, adicione sua conta para ver seus repositórios.\n"
           "4. Em Status dos arquivos, prepare os arquivos e faça o commit.\n"
           "5. Use Enviar e Puxar para falar com o servidor.";
}

void draw_help_menu(std::vector<Action>& actions) {
    auto style = apply_menu_style(kMenuWidth);
    add_menu_entry(actions, true, "Sobre o Quorvane", "", [] { return open_dialog_action(Dialog{Dialog::About{}}); });
    show_menu_separator();
    // The callback captures nothing, and the text is built only when the entry is pressed, not on
    // each frame.
    add_menu_entry(actions, true, "Primeiros passos", "", [] {
        return open_dialog_action(Dialog{Dialog::TextViewer{"Primeiros passos", getting_started_text()}});
    });
    add_menu_entry(actions, true, "Aprender Git (na web)", "", [] { return Action::OpenUrl{kGitDocumentation}; });
}

}  // namespace quorvane::ui
