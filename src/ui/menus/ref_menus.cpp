/*
 * Draws the context menu for a tag, branch, remote, stash, submodule or worktree, frame by frame.
 * The show functions compose labels from the row's names and hand them to add_context_entry with a
 * callback that builds the Action on a click. Commands that need no choices come from the argument
 * builders and are wrapped by run(); those that do need choices become dialogs through open().
 * Nothing is executed here: the Action lands in `actions` for the caller. The callbacks capture by
 * reference, which holds because they are called, if at all, before the drawing function returns.
 */
#include "ui/menus/ref_menus.h"

#include <imgui.h>

#include "base/paths.h"
#include "engine/args.h"
#include "model/action.h"
#include "model/dialog_constructors.h"
#include "model/repo_tab.h"
#include "shell/bridge.h"

namespace quorvane::ui {

namespace {

// The least widths of the branch and worktree menus.
constexpr float kBranchMenuWidth = 240, kWorktreeMenuWidth = 220;
// The space above and below a separator's line.
constexpr float kSeparatorSpacing = 6.0f;

Action open(Dialog dialog) { return open_dialog_action(std::move(dialog)); }

// The title travels with the arguments; the command applies to the tab that is active when the
// Action is carried out, so no path is passed.
Action run(std::string title, ArgVector args) { return Action::RunGitInActiveTab{std::move(title), std::move(args)}; }

// A pull of one branch of a remote into the current branch; a remote that git would read as an
// option is refused with the builder's message.
Action pull_action(const std::string& remote, const std::string& branch) {
    // The builder gives either arguments or an error, so the value may be moved out only after the
    // ok() check. The pull options stay at their defaults.
    auto args = build_pull_args(remote, branch, PullOptions{});
    if (!args.ok()) return Action::ShowError{args.error()};
    return run("Puxar", std::move(args.value()));
}

// For the text of confirmations only: quotes inside the name are not escaped, so the result must
// not be used to build a command.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

void separator() {
    // Changes only the vertical spacing and keeps the horizontal one of the current style. The
    // push must be matched by the pop below, or the spacing would leak into the entries that
    // follow.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {ImGui::GetStyle().ItemSpacing.x, kSeparatorSpacing});
    ImGui::Separator();
    ImGui::PopStyleVar();
}

// Holds the menu at least this wide without taking a row.
void hold_min_width(float width) {
    // The zero-height dummy widens the menu's content, and restoring the cursor undoes the line
    // advance it causes, so the first entry still starts at the top.
    const ImVec2 at = ImGui::GetCursorPos();
    ImGui::Dummy({width, 0.0f});
    ImGui::SetCursorPos(at);
}

// Entries drawn greyed and inert unless enabled.
void group(bool enabled, const std::function<void()>& entries) {
    // Begin and End must stay paired even when the group is enabled. The callback runs between
    // them at once, so the entries it adds can neither be clicked nor append anything while
    // disabled.
    ImGui::BeginDisabled(!enabled);
    entries();
    ImGui::EndDisabled();
}

}  // namespace

// Splitting at the first slash keeps slashes inside the branch name: "origin/feature/x" gives
// "origin" and "feature/x", while "main" gives none.
std::optional<std::pair<std::string, std::string>> upstream_parts(const std::optional<std::string>& upstream) {
    if (!upstream) return std::nullopt;
    const auto slash = upstream->find('/');
    if (slash == std::string::npos) return std::nullopt;
    return std::pair{upstream->substr(0, slash), upstream->substr(slash + 1)};
}

void add_context_entry(std::vector<Action>& actions, const std::string& label, const std::function<Action()>& make) {
    // Labels carry names from the repository, which can hold characters beyond those of the fixed
    // texts, so this has to come before the item is drawn.
    shell::ensure_glyphs(label);
    // A menu item closes the whole menu, submenus included, when clicked.
    if (ImGui::MenuItem(label.c_str())) actions.push_back(make());
}

void show_tag_menu(std::vector<Action>& actions, const std::string& tag, const RepoRefs& refs) {
    add_context_entry(actions, "Mudar para " + tag + "…", [&] { return open(new_checkout_commit_dialog(tag, true)); });
    // One push entry per remote; a repository without remotes simply shows none. The push is
    // appended directly, with no question first.
    for (const Remote& remote : refs.remotes)
        add_context_entry(actions, "Enviar etiqueta para " + remote.name,
                          [&] { return run("Enviar etiqueta", build_push_tag_args(remote.name, tag)); });
    // Only the first of the builder's commands is used, and front() relies on the list not being
    // empty. The command is built on the click and waits inside the confirmation until the user
    // accepts.
    add_context_entry(actions, "Apagar " + tag + "…", [&] {
        return confirm_action("Apagar etiqueta", "A etiqueta " + quoted(tag) + " será apagada deste computador.",
                              "Apagar", run("Apagar etiqueta", build_tag_delete_commands(tag, {}).front()));
    });
}

void show_remote_branch_menu(std::vector<Action>& actions, const std::string& full_name, const std::string& branch,
                             const Remote& remote) {
    // Tracking and merging take the full name, while the pull needs the remote and the branch as
    // separate arguments. With "origin/feature/x" that is "origin" and "feature/x".
    add_context_entry(actions, "Criar ramo local de " + full_name + "…",
                      [&] { return open(new_track_remote_branch_dialog(full_name, branch)); });
    add_context_entry(actions, "Puxar " + full_name + " no ramo atual", [&] { return pull_action(remote.name, branch); });
    add_context_entry(actions, "Mesclar " + full_name + "…", [&] { return open(new_merge_dialog(full_name)); });
    separator();
    add_context_entry(actions, "Apagar " + full_name + " no servidor…", [&] {
        // The builder splits at the first "/": the remote's name, then the branch.
        auto args = build_delete_remote_branch_args(remote.name + "/" + branch);
        return confirm_action("Apagar ramo no servidor",
                              "O ramo " + quoted(branch) + " será apagado em " + quoted(remote.name) +
                                  " para todas as pessoas.",
                              "Apagar no servidor", run("Apagar ramo remoto", args.value_or(ArgVector{})));
    });
}

void show_remote_menu(std::vector<Action>& actions, const Remote& remote, const RepoTab& tab) {
    const std::string& r = remote.name;
    // Fixed: the configured prune and tag settings are not consulted here.
    add_context_entry(actions, "Buscar de " + r, [&] { return run("Buscar", build_fetch_remote_args(r)); });
    add_context_entry(actions, "Puxar de " + r + "…", [&] { return open(new_pull_dialog(tab, r)); });
    add_context_entry(actions, "Enviar para " + r + "…", [&] { return open(new_push_dialog(tab, r)); });
    separator();
    add_context_entry(actions, "Abrir no navegador", [&] { return Action::OpenOnWeb{r}; });
    add_context_entry(actions, "Mudar endereço…", [&] { return open(new_edit_remote_dialog(remote)); });
    add_context_entry(actions, "Remover " + r + "…", [&] {
        return confirm_action("Remover remoto",
                              "O remoto " + quoted(r) + " sai deste repositório. Nada é apagado no servidor.", "Remover",
                              run("Remover remoto", build_remove_remote_args(r)));
    });
}

void show_stash_menu(std::vector<Action>& actions, const Stash& stash) {
    // The selector identifies the stash to Git in the command, and the subject is only shown to
    // the user in the question below.
    add_context_entry(actions, "Ver mudanças", [&] { return Action::ShowStash{stash.selector}; });
    add_context_entry(actions, "Aplicar…", [&] { return open(new_apply_stash_dialog(stash)); });
    add_context_entry(actions, "Apagar…", [&] {
        return confirm_action("Apagar mudanças guardadas", quoted(stash.subject) + " será apagado. Não dá para desfazer.",
                              "Apagar", run("Apagar guardado", build_stash_drop_args(stash.selector)));
    });
}

void show_submodule_menu(std::vector<Action>& actions, const RepoTab& tab, const std::string& path) {
    // The submodule path is relative to the repository, so it is joined to the tab's path to open
    // it: "libs/a" in /work/app opens /work/app/libs/a. The update command below takes the
    // relative path unchanged.
    add_context_entry(actions, "Abrir em nova aba", [&] { return Action::OpenRepository{tab.path / path_from_utf8(path)}; });
    add_context_entry(actions, "Atualizar submódulo",
                      [&] { return run("Atualizar submódulo", build_submodule_update_args(path)); });
}

void show_push_to_submenu(std::vector<Action>& actions, const RepoSnapshot& snapshot, const std::string& branch_name) {
    // The branch name is passed twice, as the local branch and as the branch on the remote, so the
    // push goes to the same name whatever upstream is set. The last argument is true here and
    // false for the push to the upstream in the branch menu.
    for (const Remote& remote : snapshot.refs.remotes)
        add_context_entry(actions, remote.name,
                          [&] { return run("Enviar", build_push_branch_args(remote.name, branch_name, branch_name, true)); });
}

void show_track_upstream_submenu(std::vector<Action>& actions, const LocalBranch& branch, const RepoSnapshot& snapshot) {
    // Clearing the upstream is offered only when there is one; passing no upstream to the builder
    // makes the command that stops tracking.
    group(branch.upstream.has_value(), [&] {
        add_context_entry(actions, "(nenhum)",
                          [&] { return run("Parar de acompanhar", build_set_upstream_args(branch.name, std::nullopt)); });
    });
    for (const std::string& name : snapshot.refs.remote_branches) {
        // Skips a remote's HEAD, which is a pointer to its default branch and not a branch of its
        // own: "origin/HEAD" is left out, "origin/AHEAD" stays. The size check comes first because
        // size() - 5 would wrap around for a shorter name and compare would throw.
        if (name.size() >= 5 && name.compare(name.size() - 5, 5, "/HEAD") == 0) continue;
        shell::ensure_glyphs(name);
        // Clicking the selected one queues the same command again.
        if (ImGui::MenuItem(name.c_str(), nullptr, branch.upstream == name))
            actions.push_back(run("Acompanhar ramo", build_set_upstream_args(branch.name, name)));
    }
}

void show_branch_menu(std::vector<Action>& actions, const LocalBranch& branch,
                      const std::optional<std::string>& head_branch, const RepoTab& tab) {
    hold_min_width(kBranchMenuWidth);
    const std::string& b = branch.name;
    // The first load may not have arrived yet. Entries that need the worktrees or remotes are then
    // left out or greyed, and the others work from the branch name alone.
    const RepoSnapshot* snapshot = tab.snapshot ? &*tab.snapshot : nullptr;
    // Without a head branch no row counts as current, so the entries barred only for the current
    // branch are enabled.
    const bool is_current = head_branch && *head_branch == b;
    // Looks for the branch in the other worktrees. The current one is skipped because is_current
    // already covers it.
    bool held_elsewhere = false;
    if (snapshot)
        for (const Worktree& w : snapshot->refs.worktrees)
            if (!w.is_current && w.branch == b) held_elsewhere = true;
    // Git refuses to check out one branch in two worktrees, so the entry needs a branch that is
    // free everywhere. Without a snapshot that cannot be known, and the entry stays grey.
    const bool free_for_worktree = !is_current && snapshot && !held_elsewhere;

    // Switching to the current branch, or merging or rebasing it onto itself, would have no
    // effect.
    group(!is_current, [&] {
        // The switch is missing, not greyed, before the first load, since
        // make_checkout_branch_action has to see the worktrees.
        if (snapshot)
            add_context_entry(actions, "Mudar para " + b,
                              [&] { return make_checkout_branch_action(snapshot->refs.worktrees, b); });
        add_context_entry(actions, "Mesclar " + b + " no ramo atual…", [&] { return open(new_merge_dialog(b)); });
        add_context_entry(actions, "Rebasear o ramo atual sobre " + b, [&] { return open(new_rebase_dialog(b)); });
    });
    group(free_for_worktree, [&] {
        add_context_entry(actions, "Abrir em outra pasta (worktree)…", [&] { return open(new_worktree_dialog(tab, b)); });
    });
    separator();
    // Without an upstream, or with one that has no slash, neither quick entry appears. The local
    // and the upstream name may differ: local "fix" tracking "origin/bugs/fix" is pushed as "fix"
    // to "bugs/fix".
    if (const auto parts = upstream_parts(branch.upstream)) {
        const auto& [r, u] = *parts;
        // A pull always goes into the current branch, so offering it on another branch's row would
        // change the wrong one.
        if (is_current) add_context_entry(actions, "Puxar de " + r + "/" + u, [&] { return pull_action(r, u); });
        add_context_entry(actions, "Enviar para " + r + "/" + u,
                          [&] { return run("Enviar", build_push_branch_args(r, b, u, false)); });
    }
    if (snapshot) {
        // The remotes are tested first so that no empty submenu is drawn. EndMenu may be called
        // only when BeginMenu returned true.
        if (!snapshot->refs.remotes.empty() && ImGui::BeginMenu("Enviar para")) {
            show_push_to_submenu(actions, *snapshot, b);
            ImGui::EndMenu();
        }
        if (ImGui::BeginMenu("Acompanhar ramo do servidor")) {
            show_track_upstream_submenu(actions, branch, *snapshot);
            ImGui::EndMenu();
        }
    }
    separator();
    group(!is_current, [&] {
        add_context_entry(actions, "Comparar com o ramo atual", [&] { return Action::CompareWithCurrentBranch{b}; });
    });
    separator();
    add_context_entry(actions, "Renomear " + b + "…", [&] { return open(new_rename_branch_dialog(b)); });
    // Git does not delete the branch that is checked out, so the entry is grey for the current
    // one.
    group(!is_current, [&] {
        add_context_entry(actions, "Apagar " + b + "…", [&] { return open(new_delete_branch_dialog(b, false)); });
    });
    separator();
    add_context_entry(actions, "Criar pull request no site…", [&] { return Action::CreatePullRequest{b}; });
    add_context_entry(actions, "Copiar nome", [&] { return Action::CopyText{b}; });
}

// The caller works out can_open; the explorer and terminal entries depend only on the folder still
// being there, so they stay usable for the current worktree. Copying the path needs no folder and
// is always enabled.
void show_worktree_menu(std::vector<Action>& actions, bool can_open, const Worktree& worktree) {
    hold_min_width(kWorktreeMenuWidth);
    group(can_open, [&] {
        add_context_entry(actions, "Abrir em nova aba", [&] { return Action::OpenRepository{worktree.path}; });
    });
    group(!worktree.prunable, [&] {
        add_context_entry(actions, "Abrir no explorador", [&] { return Action::OpenPath{worktree.path}; });
        add_context_entry(actions, "Abrir no terminal", [&] { return Action::OpenTerminal{worktree.path}; });
    });
    separator();
    add_context_entry(actions, "Copiar caminho", [&] { return Action::CopyText{path_lossy_text(worktree.path)}; });
}

// Walks the worktrees for another one that has the branch checked out, since Git would refuse the
// switch, and returns at the first match. If none has it, the name is checked and the plain switch
// command returned.
Action make_checkout_branch_action(std::span<const Worktree> worktrees, const std::string& name) {
    for (const Worktree& w : worktrees) {
        // Skips the current worktree, which cannot block the switch, and those with no branch,
        // which must be ruled out before the value is read.
        if (w.is_current || !w.branch || *w.branch != name) continue;
        const std::string path = w.path.string();
        // The recorded folder is gone, so opening it is no way out: the user gets a notice with no
        // command attached.
        if (w.prunable) {
            return open_dialog_action(Dialog{Dialog::Message{
                "Ramo preso a uma pasta que sumiu",
                "O Git ainda registra o ramo \"" + name + "\" na pasta " + path + ", que não foi encontrada. Nada foi alterado."}});
        }
        // The branch stays where it is; accepting opens the other worktree's folder in place of
        // switching here.
        return confirm_action("Ramo aberto em outra pasta",
                              "O ramo \"" + name + "\" já está aberto em " + path + ". Nada foi alterado.",
                              "Abrir essa pasta", Action::OpenRepository{w.path});
    }
    // git checkout would read a name beginning with "-" (a ref file written by hand) as an option.
    if (!name.empty() && name.front() == '-')
        return Action::ShowError{"\"" + name + "\" não é um nome de ramo: um ramo não pode começar com \"-\"."};
    return Action::RunGitInActiveTab{"Mudar de ramo", build_switch_branch_args(name)};
}

}  // namespace quorvane::ui
