/*
 * Draws the repository menu and its two submenus, queuing an Action for the chosen entry. Entries
 * that share a keyboard shortcut take their enabled state, key text and action from the shortcut
 * table, through one context built at the start. The others are given the tab itself and are
 * enabled only when it has a loaded snapshot.
 */
#include "model/action.h"
#include "model/dialog_constructors.h"
#include "model/repo_tab.h"
#include "ui/kit/widgets.h"
#include "ui/menus/menus.h"

namespace quorvane::ui {

namespace {

// The Repositório menu's least width.
constexpr float kMenuWidth = 330;

Action open(Dialog dialog) { return open_dialog_action(std::move(dialog)); }

}  // namespace

void draw_repository_menu(std::vector<Action>& actions, const RepoTab* tab) {
    auto style = apply_menu_style(kMenuWidth);
    const ShortcutContext context = shortcut_context(tab);
    // Binds the action list and the context, so the calls below name just a label and a shortcut.
    auto shortcut = [&](std::string_view label, ShortcutId id) { add_shortcut_entry(actions, label, id, context); };

    shortcut("Configurações do repositório…", ShortcutId::RepositorySettings);
    // Passing the tab pointer, not a bool, picks the overload that checks for a loaded tab and
    // hands the callback a reference. A null tab thus disables the entry and is never
    // dereferenced.
    add_menu_entry(actions, tab, "Detalhes do repositório…", "", [](const RepoTab&) { return Action::ShowRepoDetails{}; });
    shortcut("Atualizar status remoto", ShortcutId::RefreshRemoteStatus);
    add_menu_entry(actions, tab, "Ver o repositório na web", "",
                   [](const RepoTab&) { return Action::OpenOnWeb{std::nullopt}; });
    show_menu_separator();
    shortcut("Commit de tudo", ShortcutId::CommitAll);
    shortcut("Commit dos selecionados…", ShortcutId::CommitSelected);
    shortcut("Descartar…", ShortcutId::Discard);
    shortcut("Guardar mudanças…", ShortcutId::Stash);
    show_menu_separator();
    shortcut("Enviar…", ShortcutId::Push);
    shortcut("Puxar…", ShortcutId::Pull);
    shortcut("Buscar…", ShortcutId::Fetch);
    show_menu_separator();
    shortcut("Mudar de versão (checkout)…", ShortcutId::Checkout);
    show_menu_separator();
    shortcut("Ramo…", ShortcutId::Branch);
    shortcut("Mesclar…", ShortcutId::Merge);
    shortcut("Etiqueta…", ShortcutId::Tag);
    // Always HEAD, whatever commit the history has selected.
    add_menu_entry(actions, tab, "Exportar arquivos em ZIP…", "", [](const RepoTab&) { return Action::ExportZip{"HEAD"}; });
    add_unavailable_entry("Rebase interativo…", kNotAvailableNote);
    show_menu_separator();
    // The dialog is built without an existing remote, and only once the entry is pressed.
    add_menu_entry(actions, tab, "Adicionar remoto…", "",
                   [](const RepoTab&) { return open(new_edit_remote_dialog(std::nullopt)); });
    add_menu_entry(actions, tab, "Adicionar submódulo…", "",
                   [](const RepoTab&) { return open(Dialog{Dialog::AddSubmodule{}}); });
    // Uses its tab argument, unlike its neighbours, because the dialog is built from the
    // repository's data.
    add_menu_entry(actions, tab, "Nova worktree…", "",
                   [](const RepoTab& t) { return open(new_worktree_dialog(t, std::nullopt)); });
    show_menu_separator();
    // The contents run only while the submenu is open. They receive the tab unchecked, so it may
    // be null or not loaded there.
    add_submenu("Git LFS", [&] { draw_lfs_menu(actions, tab); });
    add_submenu("Git Flow", [&] { draw_git_flow_menu(actions, tab); });
    shortcut("Criar pull request…", ShortcutId::PullRequest);
    show_menu_separator();
    add_menu_entry(actions, tab, "Medir desempenho do repositório", "",
                   [](const RepoTab&) { return Action::MeasurePerformance{}; });
}

}  // namespace quorvane::ui
