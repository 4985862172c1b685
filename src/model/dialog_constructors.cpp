#include "model/dialog_constructors.h"

#include "model/action.h"
#include "model/repo_tab.h"

namespace quorvane {

std::string choose_default_remote(const RepoTab& tab, const std::optional<std::string>& preferred) {
    if (preferred) return *preferred;
    if (!tab.snapshot) return {};
    const auto& refs = tab.snapshot->refs;
    if (auto branch = find_current_local_branch(refs); branch && branch->upstream) {
        return branch->upstream->substr(0, branch->upstream->find('/'));
    }
    for (const auto& remote : refs.remotes)
        if (remote.name == "origin") return remote.name;
    return refs.remotes.empty() ? std::string() : refs.remotes.front().name;
}

// Not built yet: each gives the kind with its default values.
Dialog new_pull_dialog(const RepoTab&, const std::optional<std::string>&) { return Dialog::Pull{}; }
Dialog new_push_dialog(const RepoTab&, const std::optional<std::string>&) { return Dialog::Push{}; }
Dialog new_fetch_dialog(const RepoTab& tab) {
    return Dialog::Fetch{choose_default_remote(tab, std::nullopt), true, kChoiceUnset, kChoiceUnset};
}
Dialog new_branch_dialog(const RepoTab&, const std::optional<std::string>&) { return Dialog::Branch{}; }
Dialog new_delete_branch_dialog(const std::string&, bool) { return Dialog::Branch{}; }
Dialog new_rename_branch_dialog(const std::string& name) { return Dialog::RenameBranch{name, name}; }
Dialog new_track_remote_branch_dialog(const std::string& remote_branch, const std::string& local_name) {
    return Dialog::TrackRemoteBranch{remote_branch, local_name, true};
}
Dialog new_checkout_commit_dialog(const std::string& commit, bool warn) { return Dialog::CheckoutCommit{commit, warn, false}; }
Dialog new_merge_dialog(const std::optional<std::string>& target) { return Dialog::Merge{target.value_or("")}; }
Dialog new_rebase_dialog(const std::string& target) { return Dialog::Rebase{target}; }
Dialog new_apply_stash_dialog(const Stash&) { return Dialog::ApplyStash{}; }
Dialog new_discard_dialog(const RepoTab&) { return Dialog::Discard{}; }
Dialog new_discard_files_dialog(std::vector<StatusEntry>, bool) { return Dialog::Discard{}; }
Dialog new_tag_dialog(const RepoTab&, const std::optional<std::string>&) { return Dialog::Tag{}; }
Dialog new_reset_dialog(const std::string& commit) { return Dialog::ResetBranch{commit, 1}; }
Dialog new_revert_dialog(const std::string& commit, bool is_merge) { return Dialog::RevertOrCherryPick{commit, is_merge, false}; }
Dialog new_cherry_pick_dialog(const std::string& commit, bool is_merge) {
    return Dialog::RevertOrCherryPick{commit, is_merge, true};
}
Dialog new_ignore_dialog(const std::string& path) { return Dialog::IgnoreFiles{"/" + path, {"/" + path}}; }
Dialog new_edit_remote_dialog(const std::optional<Remote>&) { return Dialog::EditRemote{"origin", "", std::nullopt}; }
Dialog new_git_flow_dialog(const RepoTab&) { return Dialog::GitFlow{}; }
Dialog new_git_flow_dialog_with_kind(const RepoTab&, std::uint8_t) { return Dialog::GitFlow{}; }
Dialog new_options_dialog() { return Dialog::Options{}; }
Dialog new_repository_settings_dialog(const RepoTab&) { return Dialog::RepositorySettings{}; }
Dialog new_worktree_dialog(const RepoTab&, const std::optional<std::string>&) { return Dialog::NewWorktree{}; }
Dialog new_account_editor_dialog(const std::optional<Account>& account) {
    return Dialog::AccountEditor{account_editor_new(account)};
}
std::optional<std::string> get_local_git_config(const RepoTab&, const std::string&) { return std::nullopt; }
std::optional<std::string> get_git_config(const std::filesystem::path&, const std::string&) { return std::nullopt; }
std::string get_global_git_config(const std::filesystem::path&, const std::string&) { return {}; }

}  // namespace quorvane
