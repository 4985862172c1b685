#pragma once
// Argument vectors of the repository operations started from dialogs, menus and the working-copy
// lists, and the checks of the new-worktree form. Pure functions: none runs git. A name or path
// given by the user always reaches git where it cannot be read as an option ("--" before paths,
// remotes and revisions, full ref names for branches on the remote side).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace quorvane {

struct StatusEntry;
struct RepoRefs;

using ArgVector = std::vector<std::string>;
using CommandList = std::vector<ArgVector>;

// What a push does to a branch's upstream.
enum class UpstreamTracking : std::uint8_t { Remove, Set, Leave };

// One local-branch row of the push dialog.
struct PushBranchItem {
    std::string name;    // local branch
    std::string target;  // branch name on the server; empty means the same name
    bool send = false;
    bool has_upstream = false;
    UpstreamTracking track = UpstreamTracking::Leave;  // Leave: as configured
};

struct PullOptions {
    bool commit = true;
    bool log = false;
    bool no_ff = false;
    bool rebase = false;
};

struct CommitForm {
    std::filesystem::path message_file;
    std::string author;
    bool amend = false;
    bool no_verify = false;
    bool signoff = false;
};

ArgVector build_pathspec_command(ArgVector leading, const std::vector<std::string>& paths);

// A command that reads its paths on standard input, so that one git run takes any number of
// them: the leading arguments, "--pathspec-from-file=-" and "--pathspec-file-nul"; the input
// holds each path followed by a NUL byte.
struct PathsCommand {
    ArgVector args;
    std::string input;
    bool operator==(const PathsCommand&) const = default;
};
PathsCommand build_paths_from_input(ArgVector leading, const std::vector<std::string>& paths);
ArgVector build_stash_apply_args(const std::string& stash, bool pop, bool restore_index);
ArgVector build_stash_push_args(const std::string& message, bool keep_index, bool include_untracked);
CommandList build_worktree_add_commands(const std::string& branch, const std::string& folder, bool new_branch);
// Fails when the remote begins with "-": git pull hands its remote to git fetch in a place where
// such a name is read as an option.
Result<ArgVector> build_pull_args(const std::string& remote, const std::string& branch, const PullOptions& options);
ArgVector build_merge_args(const std::string& target, bool commit, bool log, bool no_ff);
CommandList build_push_commands(const std::string& remote, const std::vector<PushBranchItem>& items, bool tags,
                                bool force_with_lease);
std::vector<std::string> build_push_refspecs(const std::vector<PushBranchItem>& items, bool set_upstream);
// The fetch of one remote, as the background fetch runs it too.
ArgVector build_fetch_args(const std::string& remote, bool prune, bool tags);
CommandList build_fetch_commands(const std::vector<std::string>& remotes, bool prune, bool tags);
// One "config <key> <value>" per pair, in order; a value beginning with "-" follows the key, where
// git no longer reads options.
CommandList build_config_commands(const std::vector<std::pair<std::string, std::string>>& pairs);
// The author identity of the repository's own configuration, name first: a value given while
// use_local is on is set; otherwise a value that was set when the form opened is unset (unsetting a
// key that is not set would fail the batch).
CommandList build_local_identity_commands(const std::string& name, const std::string& email, bool use_local,
                                          const std::string& initial_name, const std::string& initial_email);

// The clone of the new-tab page. The source and the destination come after "--", and a source
// that begins with "-" is refused all the same, with this text: such an address is never meant.
inline constexpr std::string_view kOptionLikeCloneSource =
    "Endereços que começam com \"-\" não são aceitos: o Git os leria como uma opção.";
struct CloneOptions {
    std::string source;  // an address or a folder, trimmed
    std::filesystem::path destination;
    std::string branch;  // trimmed; empty: the remote's default
    std::string depth;   // trimmed, as typed; empty: the whole history
    bool recurse_submodules = true;
};
Result<ArgVector> build_clone_args(const CloneOptions& options);
// A new empty repository in the working folder.
ArgVector build_init_args();

// Git Flow with plain git.
enum class GitFlowKind : std::uint8_t { Feature, Release, Hotfix };
inline constexpr GitFlowKind kGitFlowKinds[] = {GitFlowKind::Feature, GitFlowKind::Release, GitFlowKind::Hotfix};
// "feature", "release" or "hotfix", as git flow names the kind.
std::string_view git_flow_kind_name(GitFlowKind kind);
struct GitFlowNames {
    std::string production;
    std::string develop;
    std::string feature_prefix;
    std::string release_prefix;
    std::string hotfix_prefix;
};
// The five gitflow.* settings, then the development branch from the production one when it is missing.
CommandList build_git_flow_setup_commands(const GitFlowNames& names, bool develop_exists);
// Merges the current branch (of that kind, named with its prefix) where it belongs, tags a release or
// hotfix with its name, and deletes the branch. Fails when a branch to switch to begins with "-":
// git checkout has no place where such a name cannot be an option.
Result<CommandList> build_git_flow_finish_commands(const GitFlowNames& names, GitFlowKind kind,
                                                   const std::string& branch);
// Creates and switches to prefix + name from the development branch (the production one for a hotfix).
Result<ArgVector> build_git_flow_start_args(const GitFlowNames& names, GitFlowKind kind, const std::string& name);
ArgVector build_commit_args(const CommitForm& form);
// Branch commands. A name read from the refs may begin with "-" (a server can hold such a
// branch): those reach git after "--" or as full ref names. Names the user types are checked by
// the forms before they get here.
ArgVector build_create_branch_args(const std::string& name, const std::optional<std::string>& start,
                                   bool switch_to_it);
ArgVector build_delete_branch_args(const std::string& name, bool force);
// `remote_branch` is the remote, "/" and the branch, split at the first "/"; none without one.
std::optional<ArgVector> build_delete_remote_branch_args(const std::string& remote_branch);
ArgVector build_rename_branch_args(const std::string& old_name, const std::string& new_name);
// A local branch made from the remote-tracking branch `remote_branch` (the remote, "/" and the
// branch), switched to.
ArgVector build_track_remote_branch_args(const std::string& local_name, const std::string& remote_branch, bool track);
ArgVector build_checkout_args(const std::string& revision, bool force);
// Switches to a local branch read from the refs; the caller refuses a name beginning with "-".
ArgVector build_switch_branch_args(const std::string& branch);
// The file as it is in `commit`, into the index and the working copy.
ArgVector build_restore_file_args(const std::string& commit, const std::string& path);
// The options of "git apply" for a hunk: onto the index (`to_index`) or the working copy, and
// taken back (`reverse`) or given.
ArgVector build_apply_hunk_options(bool to_index, bool reverse);
// Every tracked file as HEAD has it, a merge in progress abandoned too.
ArgVector build_reset_to_head_args();
// The submodules at the commits the checkout records, new ones set up.
ArgVector build_submodule_init_args();
// The file leaves the index and stays in the folder.
ArgVector build_stop_tracking_args(const std::string& path);
// The subjects of the last `count` commits, one a line.
ArgVector build_recent_subjects_args(std::size_t count);
ArgVector build_rebase_args(const std::string& target);
// "add -f" of the paths that exist and "rm --cached -f -q" of the others, each one git run with
// its paths on standard input; nothing for no paths.
std::vector<PathsCommand> build_stage_commands(const std::filesystem::path& repo_folder,
                                               const std::vector<std::string>& paths);
ArgVector build_unstage_args(const std::vector<std::string>& paths, bool head_exists);
// build_unstage_args as one git run with the paths on standard input; none for no paths (git
// would unstage everything).
std::optional<PathsCommand> build_unstage_command(const std::vector<std::string>& paths, bool head_exists);
CommandList build_discard_commands(const std::vector<StatusEntry>& entries, bool include_staged, bool head_exists);

// The tag of the tag form. `message` none makes a lightweight tag; an annotated tag whose
// message is blank takes its name as message. `push_remote` adds the push of the new tag.
struct TagForm {
    std::string name;
    std::optional<std::string> commit;  // none: HEAD
    std::optional<std::string> message;
    bool force = false;
    std::optional<std::string> push_remote;
};
CommandList build_tag_create_commands(const TagForm& form);
// The local deletion, then one deletion per remote (the tag deleted for everyone there).
CommandList build_tag_delete_commands(const std::string& tag, const std::vector<std::string>& remotes);
// What a reset keeps: the index and the files (soft), the files (mixed), nothing (hard).
enum class ResetMode : std::uint8_t { Soft = 0, Mixed = 1, Hard = 2 };
// A reset takes no "--" before its commit, so a commit beginning with "-" is refused; the same for
// revert and cherry-pick.
Result<ArgVector> build_reset_args(const std::string& commit, ResetMode mode);
// "revert --no-edit" or "cherry-pick"; a merge commit is replayed against its first parent.
Result<ArgVector> build_pick_args(const std::string& commit, bool is_merge, bool cherry_pick);
// A new remote (old_name none), or a rename when the name changed, then the new address when
// one is given.
CommandList build_remote_commands(const std::optional<std::string>& old_name, const std::string& name,
                                  const std::optional<std::string>& address);
ArgVector build_submodule_add_args(const std::string& url, const std::string& path);

// Commands of the menus and the reference context menus. Remote and branch names read from
// the refs come after "--" or inside full ref names.
ArgVector build_push_tag_args(const std::string& remote, const std::string& tag);
// The fetch of one remote as git is configured (no prune or tag options).
ArgVector build_fetch_remote_args(const std::string& remote);
ArgVector build_remove_remote_args(const std::string& remote);
ArgVector build_stash_drop_args(const std::string& stash);
ArgVector build_submodule_update_args(const std::string& path);
// Sends the local branch to `target` on the remote; set_upstream makes that its upstream.
ArgVector build_push_branch_args(const std::string& remote, const std::string& branch, const std::string& target,
                                 bool set_upstream);
// The branch's upstream set to a remote branch ("origin/main"), or removed when none.
ArgVector build_set_upstream_args(const std::string& branch, const std::optional<std::string>& upstream);
// Continues or cancels the operation in progress of "rebase", "cherry-pick" or "merge".
ArgVector build_operation_step_args(const std::string& command, bool abort);
// Takes our side (or theirs) of a conflicted file, then marks it resolved.
CommandList build_resolve_conflict_commands(const std::string& path, bool theirs);
// Deletes the files from the index and the folder, or from the index only (keep_files).
ArgVector build_remove_files_args(const std::vector<std::string>& paths, bool keep_files);
enum class LfsCommand : std::uint8_t { Install, Pull, Fetch, Checkout, Prune };
ArgVector build_lfs_args(LfsCommand command);
ArgVector build_lfs_track_args(const std::string& path);

// Paths below the repository folder that exist (files, folders or links, not followed), then
// the others; both in the given order.
std::pair<std::vector<std::string>, std::vector<std::string>> split_paths_by_existence(
    const std::vector<std::string>& paths, const std::filesystem::path& repo_folder);

bool is_valid_branch_name(const std::string& name);
// Why git would refuse the name as a new branch (git's rules for "check-ref-format --branch";
// any Unicode white space or control character refused too), in Portuguese; none when it is
// accepted. is_valid_branch_name is true exactly when this is none.
std::optional<std::string> branch_name_refusal(const std::string& name);
// True when some character is not allowed in a ref name.
bool check_ref_name_chars(const std::string& name);
bool is_valid_path_argument(const std::string& text);

// True when nothing exists at the path, or it is a folder that can be listed and is empty.
bool is_folder_free(const std::filesystem::path& folder);
std::filesystem::path suggest_worktree_folder(const std::filesystem::path& repo_folder, const std::string& branch);
std::string replace_folder_unsafe_chars(const std::string& name);
// None when the form may be confirmed, else the first error text.
std::optional<std::string> validate_worktree_form(const RepoRefs& refs, const std::string& branch,
                                                  const std::string& folder, bool new_branch);

}  // namespace quorvane
