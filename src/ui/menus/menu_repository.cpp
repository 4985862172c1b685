#include "model/action.h"
#include "model/dialog_constructors.h"
#include "model/repo_tab.h"
#include "ui/kit/widgets.h"
#include "ui/menus/menus.h"

namespace quorvane::ui {

namespace {

Action open(Dialog dialog) { return open_dialog_action(std::move(dialog)); }

}  // namespace

void draw_repository_menu(std::vector<Action>& actions, const RepoTab* tab) {
    auto style = apply_menu_style(330);
    std::vector<std::string> selected_paths;
    if (tab)
        for (const StatusEntry& e : selected_status_entries(*tab)) selected_paths.push_back(e.path);
    std::optional<std::string> current_branch;
    if (is_loaded(tab)) current_branch = tab->snapshot->refs.head_branch;

    add_menu_entry(actions, tab, "Configurações do repositório…", "Ctrl+Shift+,",
                   [](const RepoTab& t) { return open(new_repository_settings_dialog(t)); });
    add_menu_entry(actions, tab, "Detalhes do repositório…", "", [](const RepoTab&) { return Action::ShowRepoDetails{}; });
    add_menu_entry(actions, tab, "Atualizar status remoto", "Shift+Alt+R",
                   [](const RepoTab&) { return Action::RefreshRemoteStatus{}; });
    add_menu_entry(actions, tab, "Ver o repositório na web", "",
                   [](const RepoTab&) { return Action::OpenOnWeb{std::nullopt}; });
    show_menu_separator();
    // No path list stages everything; an empty list would stage nothing.
    add_menu_entry(actions, tab, "Commit de tudo", "Ctrl+Shift+C",
                   [](const RepoTab&) { return Action::CommitFiles{std::nullopt}; });
    add_menu_entry(actions, !selected_paths.empty(), "Commit dos selecionados…", "Shift+Alt+C",
                   [&] { return Action::CommitFiles{selected_paths}; });
    add_menu_entry(actions, tab, "Descartar…", "Ctrl+Shift+R", [](const RepoTab& t) { return open(new_discard_dialog(t)); });
    add_menu_entry(actions, tab, "Guardar mudanças…", "Ctrl+Shift+S",
                   [](const RepoTab&) { return open(Dialog{Dialog::Stash{}}); });
    show_menu_separator();
    add_menu_entry(actions, tab, "Enviar…", "Ctrl+Shift+P",
                   [](const RepoTab& t) { return open(new_push_dialog(t, std::nullopt)); });
    add_menu_entry(actions, tab, "Puxar…", "Ctrl+Shift+L",
                   [](const RepoTab& t) { return open(new_pull_dialog(t, std::nullopt)); });
    add_menu_entry(actions, tab, "Buscar…", "Ctrl+Shift+F", [](const RepoTab& t) { return open(new_fetch_dialog(t)); });
    show_menu_separator();
    add_menu_entry(actions, tab, "Mudar de versão (checkout)…", "Ctrl+Shift+U",
                   [](const RepoTab&) { return open(Dialog{Dialog::CheckoutRef{}}); });
    show_menu_separator();
    add_menu_entry(actions, tab, "Ramo…", "Ctrl+Shift+B",
                   [](const RepoTab& t) { return open(new_branch_dialog(t, std::nullopt)); });
    add_menu_entry(actions, tab, "Mesclar…", "Ctrl+Shift+M",
                   [](const RepoTab&) { return open(new_merge_dialog(std::nullopt)); });
    add_menu_entry(actions, tab, "Etiqueta…", "Ctrl+Shift+T",
                   [](const RepoTab& t) { return open(new_tag_dialog(t, std::nullopt)); });
    // Always HEAD, whatever commit the history has selected.
    add_menu_entry(actions, tab, "Exportar arquivos em ZIP…", "", [](const RepoTab&) { return Action::ExportZip{"HEAD"}; });
    add_unavailable_entry("Rebase interativo…", kNotAvailableNote);
    show_menu_separator();
    add_menu_entry(actions, tab, "Adicionar remoto…", "",
                   [](const RepoTab&) { return open(new_edit_remote_dialog(std::nullopt)); });
    add_menu_entry(actions, tab, "Adicionar submódulo…", "",
                   [](const RepoTab&) { return open(Dialog{Dialog::AddSubmodule{}}); });
    add_menu_entry(actions, tab, "Nova worktree…", "",
                   [](const RepoTab& t) { return open(new_worktree_dialog(t, std::nullopt)); });
    show_menu_separator();
    add_submenu("Git LFS", [&] { draw_lfs_menu(actions, tab); });
    add_submenu("Git Flow", [&] { draw_git_flow_menu(actions, tab); });
    add_menu_entry(actions, current_branch.has_value(), "Criar pull request…", "Shift+Alt+P",
                   [&] { return Action::CreatePullRequest{*current_branch}; });
    show_menu_separator();
    add_menu_entry(actions, tab, "Medir desempenho do repositório", "",
                   [](const RepoTab&) { return Action::MeasurePerformance{}; });
}

}  // namespace quorvane::ui
