/*
 * Draws the actions menu for the files selected in the active tab and queues an Action for the
 * entry the user picks. The selection is first reduced to a few facts: how many files, whether
 * there is exactly one, and whether they are all untracked or all tracked. Those facts decide
 * which entries are enabled. Nothing is carried out here: commands are queued as actions, and the
 * removal of tracked files and the abort of an operation are wrapped in a confirmation first.
 */
#include <algorithm>

#include "base/paths.h"
#include "engine/args.h"
#include "model/action.h"
#include "model/dialog_constructors.h"
#include "model/repo_tab.h"
#include "ui/kit/widgets.h"
#include "ui/menus/menus.h"
#include "ui/views/status_view.h"

namespace quorvane::ui {

namespace {

// The Ações menu's least width.
constexpr float kMenuWidth = 310;

Action open(Dialog dialog) { return open_dialog_action(std::move(dialog)); }

// Git's short status puts ? in both columns of an untracked file, so the index column alone
// decides.
bool untracked(const StatusEntry& e) { return e.index_status == U'?'; }

// The entries choose the dialog and give the number shown, while the paths go into the command, so
// both must describe the same files. An empty list would count as all untracked; the menu keeps
// the entry disabled then.
Action remove_files_action(const std::vector<StatusEntry>& entries, const std::vector<std::string>& paths) {
    // Untracked files only exist in the folder: the Discard dialog shows what goes.
    if (std::all_of(entries.begin(), entries.end(), untracked)) return open(new_discard_files_dialog(entries, false));
    return confirm_action("Remover arquivos",
                          "Apagar " + std::to_string(entries.size()) +
                              " arquivo(s) da pasta e registrar a remoção? Arquivos com mudanças são recusados.",
                          "Remover", Action::RunGitInActiveTab{"Removendo", build_remove_files_args(paths, false)});
}

// The name goes into the labels, the state is matched against the tab's snapshot and the command
// goes into the git arguments.
struct Operation {
    const char* name;
    OperationState state;
    const char* command;
};
constexpr Operation kOperations[] = {{"rebase", OperationState::Rebase, "rebase"},
                                     {"cherry-pick", OperationState::CherryPick, "cherry-pick"}};

}  // namespace

void draw_actions_menu(std::vector<Action>& actions, const RepoTab* tab) {
    auto style = apply_menu_style(kMenuWidth);
    const ShortcutContext context = shortcut_context(tab);
    const std::vector<StatusEntry>& selected = context.selected;
    const std::size_t count = selected.size();
    // Same order as the selection. The callbacks below capture this and the other locals by
    // reference, which works because add_menu_entry calls them before it returns.
    std::vector<std::string> paths;
    for (const StatusEntry& e : selected) paths.push_back(e.path);
    // Points into the context's selection, so it is valid only while the context lives. Callbacks
    // that dereference it belong to entries disabled when it is null.
    const StatusEntry* single = count == 1 ? &selected.front() : nullptr;
    // The count check is needed because all_of and none_of are both true for an empty list. A
    // mixed selection, say one new and one modified file, makes both flags false and so disables
    // removal, untracking and discarding.
    const bool all_untracked = count >= 1 && std::all_of(selected.begin(), selected.end(), untracked);
    const bool all_tracked = count >= 1 && std::none_of(selected.begin(), selected.end(), untracked);
    const bool loaded = is_loaded(tab);
    // Empty without a snapshot. An empty optional equals no state, so all the continue and abort
    // entries are then disabled.
    const std::optional<OperationState> operation =
        loaded ? std::optional<OperationState>(tab->snapshot->operation) : std::nullopt;

    // With several files selected, just the first is opened. The callback runs only for an enabled
    // entry, so front() never meets an empty list.
    add_menu_entry(actions, count >= 1, "Abrir", "", [&] { return Action::OpenPath{tab->path / path_from_utf8(paths.front())}; });
    add_shortcut_entry(actions, "Mostrar na pasta", ShortcutId::ShowFolder, context);
    add_shortcut_entry(actions, "Abrir no terminal", ShortcutId::OpenTerminal, context);
    show_menu_separator();
    add_unavailable_entry("Comparar em programa externo", kNotAvailableNote);
    add_menu_entry(actions, tab, "Criar patch…", "", [](const RepoTab&) { return Action::CreatePatch{}; });
    add_menu_entry(actions, tab, "Aplicar patch…", "", [](const RepoTab&) { return Action::ApplyPatch{}; });
    show_menu_separator();
    add_menu_entry(actions, count >= 1, "Adicionar ao commit", "", [&] { return Action::StagePaths{paths}; });
    add_menu_entry(actions, single != nullptr, "Rastrear no Git LFS", "",
                   [&] { return make_run_git_action(tab->path, "Git LFS", build_lfs_track_args(single->path)); });
    add_menu_entry(actions, all_untracked || all_tracked, "Remover arquivos…", "",
                   [&] { return remove_files_action(selected, paths); });
    add_menu_entry(actions, count >= 1, "Retirar do commit", "", [&] { return Action::UnstagePaths{paths}; });
    add_menu_entry(actions, tab, "Adicionar e remover tudo", "", [](const RepoTab&) { return Action::StageAll{}; });
    // Takes the same argument builder as the removal above, with the flag set to true, and is
    // queued without a confirmation.
    add_menu_entry(actions, all_tracked, "Parar de rastrear", "",
                   [&] { return Action::RunGitInActiveTab{"Parar de rastrear", build_remove_files_args(paths, true)}; });
    add_menu_entry(actions, single && untracked(*single), "Ignorar…", "",
                   [&] { return open(new_ignore_dialog(single->path)); });
    add_shortcut_entry(actions, "Commit dos selecionados…", ShortcutId::CommitSelected, context);
    add_menu_entry(actions, all_tracked, "Descartar selecionados…", "",
                   [&] { return open(new_discard_files_dialog(selected, true)); });
    show_menu_separator();
    // Both operations are listed at all times, continue before abort. The snapshot holds a single
    // state, so at most one pair is enabled.
    for (const Operation& op : kOperations) {
        const bool running = operation == op.state;
        for (bool abort : {false, true}) {
            const std::string label = std::string(abort ? "Cancelar" : "Continuar") + " " + op.name;
            add_menu_entry(actions, running, label, "", [&] {
                // The command is built first; continuing queues it directly, while aborting moves
                // it into a confirmation that uses the label twice, as in "Cancelar rebase".
                Action run = make_run_git_action(tab->path, label, build_operation_step_args(op.command, abort));
                return abort ? confirm_action(label, kAbortLossText, label, std::move(run)) : run;
            });
        }
    }
    // The submenu takes an optional entry by value, so the pointer is turned into a copy; none or
    // several selected files give an empty one.
    const std::optional<StatusEntry> one = single ? std::optional<StatusEntry>(*single) : std::nullopt;
    add_submenu("Resolver conflitos", [&] { draw_conflicts_menu(actions, one, tab, operation); });
    add_unavailable_entry("Ações personalizadas", kNotAvailableNote);
    show_menu_separator();
    add_shortcut_entry(actions, "Histórico do arquivo…", ShortcutId::FileHistory, context);
    add_shortcut_entry(actions, "Quem alterou cada linha…", ShortcutId::Blame, context);
    show_menu_separator();
    add_menu_entry(actions, count >= 1, "Copiar caminho", "", [&] {
        std::string text;
        // The line break goes before every path but the first, so two paths give "a\nb" with no
        // trailing break.
        for (std::size_t i = 0; i < paths.size(); ++i) text += (i == 0 ? "" : "\n") + paths[i];
        return Action::CopyText{text};
    });
}

}  // namespace quorvane::ui
