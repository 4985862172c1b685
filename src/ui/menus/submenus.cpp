/*
 * Draws the contents of the conflicts, Git LFS and Git Flow submenus. Each function applies the
 * menu style, works out what is enabled and adds entries whose callbacks build the Action when
 * activated. Entries given the tab itself are enabled once it has loaded, and their callback
 * receives it; the conflict entries are given a condition worked out here.
 */
#include "engine/args.h"
#include "model/action.h"
#include "model/dialog_constructors.h"
#include "model/repo_tab.h"
#include "ui/kit/widgets.h"
#include "ui/menus/menus.h"

namespace quorvane::ui {

namespace {

// The submenus' least widths.
constexpr float kConflictsMenuWidth = 280, kLfsMenuWidth = 250, kGitFlowMenuWidth = 250;

}  // namespace

void draw_conflicts_menu(std::vector<Action>& actions, const std::optional<StatusEntry>& selected, const RepoTab* tab,
                         std::optional<OperationState> operation) {
    // The returned style is kept in a variable so that it lasts until the function returns and
    // covers all the entries below.
    auto style = apply_menu_style(kConflictsMenuWidth);
    // This condition also guards the callbacks below: they dereference tab and selected without a
    // check, which holds because a disabled entry never calls them.
    const bool resolvable = tab && selected && is_conflicted(*selected);
    // The last argument picks the side: false keeps the user's version, true in the next entry
    // takes the other one.
    add_menu_entry(actions, resolvable, "Resolver com a minha versão", "",
                   [&] { return make_resolve_conflict_action(tab->path, selected->path, false); });
    add_menu_entry(actions, resolvable, "Resolver com a versão deles", "",
                   [&] { return make_resolve_conflict_action(tab->path, selected->path, true); });
    show_menu_separator();
    // Staging a conflicted path is how Git records that it is resolved; the file's content is left
    // as the user edited it.
    add_menu_entry(actions, resolvable, "Marcar como resolvido", "",
                   [&] { return Action::StagePaths{{selected->path}, true}; });
    show_menu_separator();
    // Only a merge can be cancelled here. With no operation, or a different one such as a rebase,
    // the comparison is false and the entry is grey.
    add_menu_entry(actions, tab && operation == OperationState::Merge, "Cancelar a mesclagem", "", [&] {
        return confirm_action("Cancelar a mesclagem", "Voltar ao estado anterior à mesclagem?", "Cancelar a mesclagem",
                              make_run_git_action(tab->path, "Cancelando a mesclagem",
                                                  build_operation_step_args("merge", true)));
    });
}

void draw_lfs_menu(std::vector<Action>& actions, const RepoTab* tab) {
    auto style = apply_menu_style(kLfsMenuWidth);
    // The plain LFS entries differ only in label and command, so they share this helper. The
    // command is captured by value, and the path comes from the tab handed to the callback.
    auto lfs = [&](std::string_view label, LfsCommand command) {
        add_menu_entry(actions, tab, label, "",
                       [command](const RepoTab& t) { return make_run_git_action(t.path, "Git LFS", build_lfs_args(command)); });
    };
    lfs("Ativar neste repositório", LfsCommand::Install);
    add_unavailable_entry("Editar o que é rastreado…", kNotAvailableNote);
    show_menu_separator();
    lfs("Puxar arquivos grandes", LfsCommand::Pull);
    lfs("Buscar arquivos grandes", LfsCommand::Fetch);
    lfs("Checkout", LfsCommand::Checkout);
    show_menu_separator();
    // Pruning deletes local files, so unlike the other LFS commands it is wrapped in a
    // confirmation.
    add_menu_entry(actions, tab, "Limpar arquivos antigos", "", [](const RepoTab& t) {
        return confirm_action("Limpar arquivos antigos",
                              "As versões antigas dos arquivos grandes que já estão no servidor são apagadas deste "
                              "computador. O Git LFS as baixa de novo quando precisar.",
                              "Limpar", make_run_git_action(t.path, "Git LFS", build_lfs_args(LfsCommand::Prune)));
    });
}

void draw_git_flow_menu(std::vector<Action>& actions, const RepoTab* tab) {
    auto style = apply_menu_style(kGitFlowMenuWidth);
    add_menu_entry(actions, tab, "Inicializar ou ver o estado…", "",
                   [](const RepoTab& t) { return open_dialog_action(new_git_flow_dialog(t)); });
    // Each kind adds a separator and two entries, one per verb. The verb appears only in the
    // label, and the dialog receives just the kind.
    for (const GitFlowKind kind : kGitFlowKinds) {
        show_menu_separator();
        // Starting and finishing open the same dialog with the kind preset.
        for (const char* verb : {"Começar", "Terminar"}) {
            const std::string label = std::string(verb) + " " + std::string(git_flow_kind_name(kind)) + "…";
            add_menu_entry(actions, tab, label, "", [kind](const RepoTab& t) {
                return open_dialog_action(new_git_flow_dialog_with_kind(t, kind));
            });
        }
    }
}

}  // namespace quorvane::ui
