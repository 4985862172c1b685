#pragma once
// The context menus of the sidebar's reference rows: tags, remote branches, remotes, stashes,
// submodules, local branches and worktrees, drawn inside the toolkit's popup of the row. Each
// entry appends one Action and closes the menu; deleting a tag, a remote branch, a remote or a
// stash appends the confirmation that holds the command. They keep the toolkit's own menu look.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/refs.h"

namespace quorvane {
struct Action;
struct RepoTab;
struct RepoSnapshot;
}  // namespace quorvane

namespace quorvane::ui {

// One always-enabled entry (a disabled group around it greys it); make() runs only on a click.
void add_context_entry(std::vector<Action>& actions, const std::string& label, const std::function<Action()>& make);

void show_tag_menu(std::vector<Action>& actions, const std::string& tag, const RepoRefs& refs);
// full_name is the remote's name, "/" and branch; branch may itself hold "/".
void show_remote_branch_menu(std::vector<Action>& actions, const std::string& full_name, const std::string& branch,
                             const Remote& remote);
void show_remote_menu(std::vector<Action>& actions, const Remote& remote, const RepoTab& tab);
void show_stash_menu(std::vector<Action>& actions, const Stash& stash);
void show_submodule_menu(std::vector<Action>& actions, const RepoTab& tab, const std::string& path);
void show_branch_menu(std::vector<Action>& actions, const LocalBranch& branch,
                      const std::optional<std::string>& head_branch, const RepoTab& tab);
// can_open: neither the current worktree nor one whose folder is missing.
void show_worktree_menu(std::vector<Action>& actions, bool can_open, const Worktree& worktree);

// The two submenus of the branch menu.
void show_push_to_submenu(std::vector<Action>& actions, const RepoSnapshot& snapshot, const std::string& branch_name);
void show_track_upstream_submenu(std::vector<Action>& actions, const LocalBranch& branch, const RepoSnapshot& snapshot);

// The upstream split at its first "/" into remote and branch; none without a "/".
std::optional<std::pair<std::string, std::string>> upstream_parts(const std::optional<std::string>& upstream);

// Switching to a local branch: a notice or a question when another worktree holds it, else
// checkout in the active tab.
Action make_checkout_branch_action(std::span<const Worktree> worktrees, const std::string& name);

}  // namespace quorvane::ui
