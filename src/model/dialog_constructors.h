#pragma once
// The dialogs whose initial values depend on the repository tab or need a lookup. A constructor
// never opens anything and never shows an error: what it cannot find it leaves empty.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/refs.h"
#include "engine/status.h"
#include "model/dialog.h"

namespace quorvane {

struct RepoTab;

Dialog new_pull_dialog(const RepoTab& tab, const std::optional<std::string>& preferred_remote);
Dialog new_push_dialog(const RepoTab& tab, const std::optional<std::string>& preferred_remote);
Dialog new_fetch_dialog(const RepoTab& tab);
Dialog new_branch_dialog(const RepoTab& tab, const std::optional<std::string>& start_commit);
Dialog new_delete_branch_dialog(const std::string& name, bool is_remote);
Dialog new_rename_branch_dialog(const std::string& name);
Dialog new_track_remote_branch_dialog(const std::string& remote_branch, const std::string& local_name);
Dialog new_checkout_commit_dialog(const std::string& commit, bool warn_detached);
Dialog new_merge_dialog(const std::optional<std::string>& target);
Dialog new_rebase_dialog(const std::string& target);
Dialog new_apply_stash_dialog(const Stash& stash);
Dialog new_discard_dialog(const RepoTab& tab);
Dialog new_discard_files_dialog(std::vector<StatusEntry> entries, bool staged);
Dialog new_tag_dialog(const RepoTab& tab, const std::optional<std::string>& commit);
Dialog new_reset_dialog(const std::string& commit);
Dialog new_revert_dialog(const std::string& commit, bool is_merge);
Dialog new_cherry_pick_dialog(const std::string& commit, bool is_merge);
Dialog new_ignore_dialog(const std::string& path);
Dialog new_edit_remote_dialog(const std::optional<Remote>& remote);
Dialog new_git_flow_dialog(const RepoTab& tab);
Dialog new_git_flow_dialog_with_kind(const RepoTab& tab, GitFlowKind kind);
Dialog new_options_dialog();
Dialog new_repository_settings_dialog(const RepoTab& tab);
Dialog new_worktree_dialog(const RepoTab& tab, const std::optional<std::string>& branch);
Dialog new_account_editor_dialog(const std::optional<Account>& account);

// The preferred remote when given; else the remote of the current branch's upstream; else
// "origin" when it exists; else the first remote; else the empty text.
std::string choose_default_remote(const RepoTab& tab, const std::optional<std::string>& preferred);

// One item per local branch of the snapshot, in its order (empty without a snapshot): a branch is
// ticked when it has a push target and sits at HEAD; its server branch is the push target's when
// that target is on `remote`. The upstream is left as configured.
std::vector<PushBranchItem> build_push_items(const RepoTab& tab, std::string_view remote);

// The patterns offered for ignoring one file (a "/"-separated path relative to the repository):
// the file itself, "*." and its extension, its folder. Each matches its names literally.
std::vector<std::string> ignore_candidates(std::string_view path);

// One git configuration value, trimmed: of the tab's own repository configuration, of the given
// repository, or of the global configuration (the empty text when it is not set).
std::optional<std::string> get_local_git_config(const RepoTab& tab, const std::string& key);
std::optional<std::string> get_git_config(const std::filesystem::path& folder, const std::string& key);
std::string get_global_git_config(const std::filesystem::path& folder, const std::string& key);

}  // namespace quorvane
