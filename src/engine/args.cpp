/*
 * Turns choices made in the interface into argument lists for git, without the program name and
 * without running anything. Simple actions give one ArgVector. Actions that need several steps
 * give a CommandList, whose order matters because later commands rely on what earlier ones did.
 * Long path lists can travel through standard input as a PathsCommand. Some builders refuse input
 * that git would read as an option and give back an error or an empty optional. The checks at the
 * end look at branch names, paths and folders on disk before a worktree command is built, and no
 * state is kept between calls.
 */
#include "engine/args.h"

#include <fmt/format.h>

#include "base/paths.h"
#include "base/text.h"
#include "engine/refs.h"
#include "engine/status.h"

#include <initializer_list>
#include <string_view>
#include <system_error>

namespace quorvane {
namespace fs = std::filesystem;

namespace {

// The code point at `i`, moving `i` past it; an invalid sequence counts as U+FFFD.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    std::size_t length = 0;
    char32_t c = decode_code_point(s, i, length);
    // Loops over a name end because an invalid sequence also has a length, so the index still
    // moves forward.
    i += length;
    return c;
}

// Gives an owned copy, so the result can go into an argument list that outlives the form's text.
std::string trim(std::string_view s) { return std::string(trim_whitespace(s)); }


// A path as UTF-8 text, the form every argument and name of ours has (also on Windows).
std::string utf8_text(const fs::path& path) { return path_bytes(path).value_or(std::string()); }

}  // namespace

// The "--" ends the options, so a path such as "-x" is still read as a path. An empty list leaves
// a command without any path, which for "reset" means the whole index, so test for that before
// calling.
ArgVector build_pathspec_command(ArgVector leading, const std::vector<std::string>& paths) {
    leading.push_back("--");
    leading.insert(leading.end(), paths.begin(), paths.end());
    return leading;
}

// For lists that could be too long for a command line: the paths go to git's standard input
// instead of its arguments.
PathsCommand build_paths_from_input(ArgVector leading, const std::vector<std::string>& paths) {
    PathsCommand command{std::move(leading), {}};
    command.args.insert(command.args.end(), {"--pathspec-from-file=-", "--pathspec-file-nul"});
    for (const auto& path : paths) {
        // Each path is ended by a NUL byte, the one byte a path cannot hold, so spaces, quotes and
        // line breaks need no escaping. The paths "a" and "b c" give "a\0b c\0".
        command.input += path;
        command.input += '\0';
    }
    return command;
}

// With "--index" git also brings back what was staged; without it, stashed changes to tracked
// files return as unstaged ones.
ArgVector build_stash_apply_args(const std::string& stash, bool pop, bool restore_index) {
    ArgVector args = {"stash", pop ? "pop" : "apply"};
    if (restore_index) args.push_back("--index");
    args.push_back(stash);
    return args;
}

ArgVector build_stash_push_args(const std::string& message, bool keep_index, bool include_untracked) {
    ArgVector args = {"stash", "push"};
    if (keep_index) args.push_back("--keep-index");
    if (include_untracked) args.push_back("--include-untracked");
    // A message of white space alone counts as none: "-m" is left out and git writes its own stash
    // message.
    std::string trimmed = trim(message);
    if (!trimmed.empty()) {
        args.push_back("-m");
        args.push_back(trimmed);
    }
    return args;
}

// An existing branch is opened in the new folder with one command. A new branch takes two: a
// detached worktree at HEAD first, then "switch -c" run inside it through "-C". The second needs
// the folder that the first creates, so they cannot be swapped.
CommandList build_worktree_add_commands(const std::string& branch, const std::string& folder, bool new_branch) {
    std::string place = trim(folder);
    if (!new_branch) return {{"worktree", "add", "--", place, branch}};
    // "-c" takes the branch as its value, so a name beginning with "-" is never an option there.
    return {{"worktree", "add", "--detach", "--", place}, {"-C", place, "switch", "-c", branch}};
}

// The remote is checked although "--" comes before it, since that "--" ends only the options of
// pull itself and the name is handed on to git fetch.
Result<ArgVector> build_pull_args(const std::string& remote, const std::string& branch, const PullOptions& options) {
    if (remote.starts_with("-")) return make_error("O nome do remoto não pode começar com \"-\".");
    ArgVector args = {"pull", "--progress"};
    // "--no-commit", "--log" and "--no-ff" describe a merge, so they are added only when not
    // rebasing. "--no-rebase" is written out so that a pull.rebase setting in the user's
    // configuration does not decide instead.
    if (options.rebase) {
        args.push_back("--rebase");
    } else {
        args.push_back("--no-rebase");
        if (!options.commit) args.push_back("--no-commit");
        if (options.log) args.push_back("--log");
        if (options.no_ff) args.push_back("--no-ff");
    }
    args.push_back("--");
    args.push_back(remote);
    // The full name keeps a branch beginning with "-" from reaching git fetch as an option.
    args.push_back("refs/heads/" + branch);
    return args;
}

Result<ArgVector> build_clone_args(const CloneOptions& options) {
    if (options.source.starts_with("-"))
        return make_error(std::string(kOptionLikeCloneSource));
    ArgVector args = {"clone", "--progress"};
    if (options.recurse_submodules) args.push_back("--recurse-submodules");
    // Joined with "=", a branch or depth that begins with "-" remains the value of its option.
    // Empty fields leave the choice to git.
    if (!options.branch.empty()) args.push_back("--branch=" + options.branch);
    if (!options.depth.empty()) args.push_back("--depth=" + options.depth);
    args.push_back("--");
    args.push_back(options.source);
    args.push_back(path_lossy_text(options.destination));
    return args;
}

ArgVector build_init_args() { return {"init", "-q"}; }

// Unlike build_pull_args, the choices are independent here, and "--" keeps a target beginning with
// "-" from being read as an option.
ArgVector build_merge_args(const std::string& target, bool commit, bool log, bool no_ff) {
    ArgVector args = {"merge"};
    if (!commit) args.push_back("--no-commit");
    if (no_ff) args.push_back("--no-ff");
    if (log) args.push_back("--log");
    args.push_back("--");
    args.push_back(target);
    return args;
}

// Picks the items to send whose wish to set an upstream equals `set_upstream`, so two calls with
// true and false split the list without overlap. Items that keep or remove their upstream fall in
// the false group.
std::vector<std::string> build_push_refspecs(const std::vector<PushBranchItem>& items, bool set_upstream) {
    std::vector<std::string> refspecs;
    for (const auto& item : items) {
        if (!item.send || (item.track == UpstreamTracking::Set) != set_upstream) continue;
        // Full names on both sides keep a tag of the same name from being meant. "dev" with an
        // empty target gives "refs/heads/dev:refs/heads/dev"; with the target "main" it gives
        // "refs/heads/dev:refs/heads/main".
        refspecs.push_back(
            fmt::format("refs/heads/{}:refs/heads/{}", item.name, item.target.empty() ? item.name : item.target));
    }
    return refspecs;
}

// "--set-upstream" holds for a whole push, so branches that want it and branches that don't go in
// separate pushes. The result has at most two pushes, followed by the configuration changes.
CommandList build_push_commands(const std::string& remote, const std::vector<PushBranchItem>& items, bool tags,
                                bool force_with_lease) {
    CommandList commands;
    for (bool set_upstream : {true, false}) {
        auto refspecs = build_push_refspecs(items, set_upstream);
        // A push without refspecs would fall back to git's configured default and could send
        // something that was not chosen, so an empty group gives no command.
        if (refspecs.empty()) continue;
        ArgVector args = {"push", "--progress", "--porcelain"};
        if (force_with_lease) args.push_back("--force-with-lease");
        if (tags) args.push_back("--tags");
        if (set_upstream) args.push_back("--set-upstream");
        args.push_back("--");
        args.push_back(remote);
        args.insert(args.end(), refspecs.begin(), refspecs.end());
        commands.push_back(std::move(args));
    }
    for (const auto& item : items) {
        // Also when the target is the branch's own name (an empty target).
        if (item.track == UpstreamTracking::Remove && item.has_upstream) {
            // Needs has_upstream, because "--unset" fails on a key that is not there. Taking away
            // the "merge" key is enough for git to see no upstream, and the branch's "remote" key
            // stays.
            commands.push_back({"config", "--local", "--unset", fmt::format("branch.{}.merge", item.name)});
        }
    }
    return commands;
}

// One of "--tags" and "--no-tags" is given in either case, so the remote's own tag setting does
// not decide.
ArgVector build_fetch_args(const std::string& remote, bool prune, bool tags) {
    ArgVector args = {"fetch", "--progress"};
    if (prune) args.push_back("--prune");
    args.push_back(tags ? "--tags" : "--no-tags");
    args.push_back("--");
    args.push_back(remote);
    return args;
}

// One fetch for each remote, in the order given, so each can report its own progress and result.
CommandList build_fetch_commands(const std::vector<std::string>& remotes, bool prune, bool tags) {
    CommandList commands;
    for (const auto& remote : remotes) commands.push_back(build_fetch_args(remote, prune, tags));
    return commands;
}

CommandList build_config_commands(const std::vector<std::pair<std::string, std::string>>& pairs) {
    CommandList commands;
    for (const auto& [key, value] : pairs) commands.push_back({"config", key, value});
    return commands;
}

namespace {

// Writes the trimmed value when a local one is wanted and not blank. Otherwise it removes the key,
// but only if `initial` shows there was a value, since "--unset" fails on a missing key. A blank
// field with the initial value "x" gives an unset; a blank field with an empty initial value gives
// nothing.
void add_local_identity_command(CommandList& commands, const char* key, const std::string& value, bool use_local,
                                const std::string& initial) {
    const std::string trimmed = trim(value);
    if (use_local && !trimmed.empty())
        commands.push_back({"config", "--local", key, trimmed});
    else if (!initial.empty())
        commands.push_back({"config", "--local", "--unset", key});
}

}  // namespace

// Name and email are decided apart, so the result can hold zero, one or two commands, and one may
// be set while the other is unset.
CommandList build_local_identity_commands(const std::string& name, const std::string& email, bool use_local,
                                          const std::string& initial_name, const std::string& initial_email) {
    CommandList commands;
    add_local_identity_command(commands, "user.name", name, use_local, initial_name);
    add_local_identity_command(commands, "user.email", email, use_local, initial_email);
    return commands;
}

namespace {

// Gives a reference into `names`, which must live as long as the result is used. Hotfix leaves the
// switch and takes the final return, so there is a value on every path.
const std::string& git_flow_prefix(const GitFlowNames& names, GitFlowKind kind) {
    switch (kind) {
        case GitFlowKind::Feature: return names.feature_prefix;
        case GitFlowKind::Release: return names.release_prefix;
        case GitFlowKind::Hotfix: break;
    }
    return names.hotfix_prefix;
}

// For names that must stand before "--" in a checkout, where "--" cannot protect them. It stops at
// the first bad name and puts that name in the message.
Result<void> refuse_option_like(std::initializer_list<const std::string*> names) {
    for (const auto* name : names)
        if (name->starts_with("-")) return make_error(fmt::format("O nome do ramo \"{}\" não pode começar com \"-\".", *name));
    return {};
}

// "--" after the branch: a file of that name is never restored instead.
ArgVector checkout_branch(const std::string& branch) { return {"checkout", branch, "--"}; }
// "--no-ff" keeps a merge commit even when the branch could be fast-forwarded, and "--no-edit"
// takes the default message so that no editor opens and waits.
ArgVector merge_no_ff(const std::string& branch) { return {"merge", "--no-ff", "--no-edit", "--", branch}; }

}  // namespace

std::string_view git_flow_kind_name(GitFlowKind kind) {
    switch (kind) {
        case GitFlowKind::Feature: return "feature";
        case GitFlowKind::Release: return "release";
        case GitFlowKind::Hotfix: break;
    }
    return "hotfix";
}

// Stores the names under the keys that git-flow tools read, then creates the develop branch at the
// tip of production if it is missing. Production must therefore already have a commit in that
// case.
CommandList build_git_flow_setup_commands(const GitFlowNames& names, bool develop_exists) {
    CommandList commands = build_config_commands({{"gitflow.branch.master", names.production},
                                                  {"gitflow.branch.develop", names.develop},
                                                  {"gitflow.prefix.feature", names.feature_prefix},
                                                  {"gitflow.prefix.release", names.release_prefix},
                                                  {"gitflow.prefix.hotfix", names.hotfix_prefix}});
    if (!develop_exists) commands.push_back({"branch", "--", names.develop, names.production});
    return commands;
}

// A feature is merged into develop alone. A release or hotfix goes into production, is tagged
// there, and then production is merged into develop. Each step works on the branch checked out
// before it, so a failed step must stop the rest.
Result<CommandList> build_git_flow_finish_commands(const GitFlowNames& names, GitFlowKind kind,
                                                   const std::string& branch) {
    if (auto refused = refuse_option_like({&names.develop, &names.production}); !refused.ok()) return make_error(refused.error());
    CommandList commands;
    if (kind == GitFlowKind::Feature) {
        commands.push_back(checkout_branch(names.develop));
        commands.push_back(merge_no_ff(branch));
    } else {
        const std::string& prefix = git_flow_prefix(names, kind);
        // The tag is the branch name without its kind's prefix: with the prefix "release/",
        // "release/1.2" gives the tag "1.2". A branch without the prefix keeps its whole name.
        const std::string name = branch.starts_with(prefix) ? branch.substr(prefix.size()) : branch;
        commands.push_back(checkout_branch(names.production));
        commands.push_back(merge_no_ff(branch));
        // Stands between the merge and the next checkout because it names no commit: it tags HEAD,
        // which at this point is the merge on production.
        commands.push_back({"tag", "-a", "-m", name, "--", name});
        commands.push_back(checkout_branch(names.develop));
        commands.push_back(merge_no_ff(names.production));
    }
    // The small "-d" refuses a branch that is not merged. It comes last, when develop is checked
    // out and already holds the branch's commits.
    commands.push_back({"branch", "-d", "--", branch});
    return commands;
}

Result<ArgVector> build_git_flow_start_args(const GitFlowNames& names, GitFlowKind kind, const std::string& name) {
    // A hotfix starts from production, so it carries no unfinished work; features and releases
    // start from develop.
    const std::string& base = kind == GitFlowKind::Hotfix ? names.production : names.develop;
    if (auto refused = refuse_option_like({&base}); !refused.ok()) return make_error(refused.error());
    // "-b" takes the new name as its value; "--" keeps the base from being read as a path.
    return ArgVector{"checkout", "-b", git_flow_prefix(names, kind) + name, base, "--"};
}

ArgVector build_commit_args(const CommitForm& form) {
    ArgVector args = {"commit", "-q"};
    if (form.amend) args.push_back("--amend");
    if (form.no_verify) args.push_back("--no-verify");
    if (form.signoff) args.push_back("--signoff");
    // A blank author leaves the option out, so git uses the configured identity.
    std::string author = trim(form.author);
    if (!author.empty()) {
        args.push_back("--author");
        args.push_back(author);
    }
    // The message is read from a file, so its length, line breaks and leading "-" cause no trouble
    // on the command line. The file must exist until the commit has ended.
    args.push_back("-F");
    args.push_back(utf8_text(form.message_file));
    return args;
}

ArgVector build_create_branch_args(const std::string& name, const std::optional<std::string>& start,
                                   bool switch_to_it) {
    ArgVector args = switch_to_it ? ArgVector{"checkout", "-b", name} : ArgVector{"branch", name};
    // Without a start point git begins the branch at HEAD.
    if (start) args.push_back(*start);
    return args;
}

ArgVector build_delete_branch_args(const std::string& name, bool force) {
    // "-D" deletes the branch even when its commits are not merged; "-d" refuses then.
    return {"branch", force ? "-D" : "-d", "--", name};
}

// Splits at the first slash: "origin/feature/x" gives the remote "origin" and the branch
// "refs/heads/feature/x", whose own slash is kept. A name without a slash has no remote part and
// gives no command.
std::optional<ArgVector> build_delete_remote_branch_args(const std::string& remote_branch) {
    const auto slash = remote_branch.find('/');
    if (slash == std::string::npos) return std::nullopt;
    return ArgVector{"push", "--progress", "--delete", "--", remote_branch.substr(0, slash),
                     "refs/heads/" + remote_branch.substr(slash + 1)};
}

ArgVector build_rename_branch_args(const std::string& old_name, const std::string& new_name) {
    return {"branch", "-m", "--", old_name, new_name};
}

// The full "refs/remotes/" name keeps a local branch or tag that is also called, say, "origin/x"
// from being taken as the start. The tracking option is written out in both cases, so the user's
// configuration does not decide it.
ArgVector build_track_remote_branch_args(const std::string& local_name, const std::string& remote_branch, bool track) {
    return {"checkout", "-b", local_name, track ? "--track" : "--no-track", "refs/remotes/" + remote_branch, "--"};
}

ArgVector build_checkout_args(const std::string& revision, bool force) {
    ArgVector args = {"checkout"};
    if (force) args.push_back("--force");
    args.push_back(revision);
    // With "--" last, the revision cannot be read as the path of a file to restore.
    args.push_back("--");
    return args;
}

ArgVector build_switch_branch_args(const std::string& branch) { return {"checkout", branch}; }

ArgVector build_restore_file_args(const std::string& commit, const std::string& path) {
    // Taking a path from a commit writes it to the index as well as to the working folder, so the
    // restored version is already staged.
    return {"checkout", commit, "--", path};
}

// Gives only the options, to be added to an apply command. Index alone stages a hunk, index with
// reverse unstages it, and reverse alone undoes it in the working file.
ArgVector build_apply_hunk_options(bool to_index, bool reverse) {
    ArgVector args;
    if (to_index) args.push_back("--cached");
    if (reverse) args.push_back("-R");
    return args;
}

// Drops staged and unstaged changes to tracked files; untracked files stay.
ArgVector build_reset_to_head_args() { return {"reset", "--hard", "-q", "HEAD"}; }

ArgVector build_submodule_init_args() { return {"submodule", "update", "--init"}; }

ArgVector build_stop_tracking_args(const std::string& path) {
    // "--cached" takes the path out of the index and leaves the file on disk.
    return build_pathspec_command({"rm", "--cached", "-q"}, {path});
}

ArgVector build_recent_subjects_args(std::size_t count) {
    return {"log", "-" + std::to_string(count), "--format=%s"};
}

ArgVector build_rebase_args(const std::string& target) { return {"rebase", target}; }

ArgVector build_push_tag_args(const std::string& remote, const std::string& tag) {
    // The "refs/tags/" prefix makes sure the tag is sent even when a branch has the same name.
    return {"push", "--progress", "--", remote, "refs/tags/" + tag};
}

ArgVector build_fetch_remote_args(const std::string& remote) { return {"fetch", "--progress", "--", remote}; }

ArgVector build_remove_remote_args(const std::string& remote) { return {"remote", "remove", "--", remote}; }

ArgVector build_stash_drop_args(const std::string& stash) { return {"stash", "drop", stash}; }

ArgVector build_submodule_update_args(const std::string& path) {
    return build_pathspec_command({"submodule", "update", "--init", "--recursive"}, {path});
}

ArgVector build_push_branch_args(const std::string& remote, const std::string& branch, const std::string& target,
                                 bool set_upstream) {
    ArgVector args = {"push", "--progress"};
    if (set_upstream) args.push_back("--set-upstream");
    // An empty target is not replaced by the branch's own name here, as build_push_refspecs does,
    // so both names must be given.
    args.insert(args.end(), {"--", remote, fmt::format("refs/heads/{}:refs/heads/{}", branch, target)});
    return args;
}

ArgVector build_set_upstream_args(const std::string& branch, const std::optional<std::string>& upstream) {
    if (!upstream) return {"branch", "--unset-upstream", "--", branch};
    return {"branch", "--set-upstream-to=" + *upstream, "--", branch};
}

// `command` is the git command in progress, such as "merge" or "rebase", which knows both options.
ArgVector build_operation_step_args(const std::string& command, bool abort) {
    return {command, abort ? "--abort" : "--continue"};
}

// The checkout writes the chosen side to the working file but leaves the index entry in conflict.
// The add that follows marks it as resolved, so it must come second; "-f" lets it take a path that
// an ignore rule covers.
CommandList build_resolve_conflict_commands(const std::string& path, bool theirs) {
    return {build_pathspec_command({"checkout", theirs ? "--theirs" : "--ours"}, {path}),
            build_pathspec_command({"add", "-f"}, {path})};
}

ArgVector build_remove_files_args(const std::vector<std::string>& paths, bool keep_files) {
    ArgVector leading = {"rm"};
    if (keep_files) leading.push_back("--cached");
    // "-r" lets a folder be given as a path.
    leading.insert(leading.end(), {"-r", "-q"});
    return build_pathspec_command(std::move(leading), paths);
}

ArgVector build_lfs_args(LfsCommand command) {
    switch (command) {
        case LfsCommand::Install: return {"lfs", "install", "--local"};
        case LfsCommand::Pull: return {"lfs", "pull"};
        case LfsCommand::Fetch: return {"lfs", "fetch"};
        case LfsCommand::Checkout: return {"lfs", "checkout"};
        case LfsCommand::Prune: break;
    }
    return {"lfs", "prune"};
}

ArgVector build_lfs_track_args(const std::string& path) {
    // "--filename" makes Git LFS take the path as a literal name, so characters such as "*" or "["
    // in it do not act as a pattern.
    return build_pathspec_command({"lfs", "track", "--filename"}, {path});
}

std::pair<std::vector<std::string>, std::vector<std::string>> split_paths_by_existence(
    const std::vector<std::string>& paths, const fs::path& repo_folder) {
    std::pair<std::vector<std::string>, std::vector<std::string>> split;
    for (const auto& path : paths) {
        std::error_code ec;
        // Looks at a link itself and not at its target, so a broken symbolic link still counts as
        // present, as git tracks the link. A query that fails puts the path in the second list.
        auto status = fs::symlink_status(repo_folder / fs::u8path(path), ec);
        bool exists = !ec && status.type() != fs::file_type::not_found && status.type() != fs::file_type::none;
        (exists ? split.first : split.second).push_back(path);
    }
    return split;
}

// Staging a file that is gone means recording its removal, so present and missing paths need
// different commands. An empty group gives none, and an empty `paths` gives an empty list.
std::vector<PathsCommand> build_stage_commands(const fs::path& repo_folder, const std::vector<std::string>& paths) {
    auto [present, missing] = split_paths_by_existence(paths, repo_folder);
    std::vector<PathsCommand> commands;
    if (!present.empty()) commands.push_back(build_paths_from_input({"add", "-f"}, present));
    if (!missing.empty()) commands.push_back(build_paths_from_input({"rm", "--cached", "-f", "-q"}, missing));
    return commands;
}

namespace {
// Before the first commit there is no earlier version to put back in the index, so unstaging means
// removing the entry; "--cached" leaves the file on disk.
ArgVector unstage_leading(bool head_exists) {
    if (head_exists) return {"reset", "-q"};
    return {"rm", "-q", "--cached", "-f", "-r"};
}
}  // namespace

ArgVector build_unstage_args(const std::vector<std::string>& paths, bool head_exists) {
    return build_pathspec_command(unstage_leading(head_exists), paths);
}

std::optional<PathsCommand> build_unstage_command(const std::vector<std::string>& paths, bool head_exists) {
    // Without this an empty list would still give a command, though there is nothing to unstage.
    if (paths.empty()) return std::nullopt;
    return build_paths_from_input(unstage_leading(head_exists), paths);
}

// Sorts each entry into lists by what it takes to undo it, then gives one command for each list
// that is not empty. An entry can be in several lists: a rename is unstaged, its old path is
// restored and its new path is cleaned.
CommandList build_discard_commands(const std::vector<StatusEntry>& entries, bool include_staged, bool head_exists) {
    std::vector<std::string> remove_from_index, unstage, restore_from_head, restore_from_index, clean;
    for (const auto& e : entries) {
        char32_t x = e.index_status;
        char32_t y = e.worktree_status;
        if (x == U'?') {
            clean.push_back(e.path);
        } else if (is_conflict_status(x, y)) {
            unstage.push_back(e.path);
            // True for the conflicts where HEAD has the file: AU, AA, UD and UU. In the others
            // (DD, DU, UA) a checkout from HEAD would fail for want of the path, so they are only
            // unstaged.
            bool in_head = (x == U'A' && (y == U'U' || y == U'A')) || (x == U'U' && (y == U'D' || y == U'U'));
            if (in_head) restore_from_head.push_back(e.path);
        } else if (!include_staged) {
            // Staged changes are to be kept, so the working file goes back to its version in the
            // index, not to the one in HEAD.
            restore_from_index.push_back(e.path);
        } else if (e.orig_path) {
            unstage.push_back(e.path);
            unstage.push_back(*e.orig_path);
            // Only a rename has taken the old path away, so only then is it restored and the new
            // one deleted. For a copy the source is still in place and both paths are just
            // unstaged.
            if (x == U'R') {
                restore_from_head.push_back(*e.orig_path);
                clean.push_back(e.path);
            }
        } else if (x == U'A') {
            // A newly added file has no version in HEAD to restore, so its index entry is removed
            // and the file stays on disk as untracked.
            remove_from_index.push_back(e.path);
        } else {
            unstage.push_back(e.path);
            restore_from_head.push_back(e.path);
        }
    }
    // The index is put right before the working files. The clean comes last because git clean
    // passes over tracked files, and the new path of a rename is untracked only after the unstage.
    CommandList commands;
    if (!remove_from_index.empty())
        commands.push_back(build_pathspec_command({"rm", "-q", "--cached", "-f"}, remove_from_index));
    if (!unstage.empty()) commands.push_back(build_unstage_args(unstage, head_exists));
    if (!restore_from_head.empty())
        commands.push_back(build_pathspec_command({"checkout", "-q", "HEAD"}, restore_from_head));
    if (!restore_from_index.empty()) commands.push_back(build_pathspec_command({"checkout", "-q"}, restore_from_index));
    if (!clean.empty()) commands.push_back(build_pathspec_command({"clean", "-f", "-q"}, clean));
    return commands;
}

CommandList build_tag_create_commands(const TagForm& form) {
    ArgVector tag = {"tag"};
    if (form.force) tag.push_back("-f");
    if (form.message) {
        // An annotated tag needs a message, so a blank one is replaced by the tag's name. Without
        // any message the tag is made without "-a", and a message that is not blank is passed as
        // written, untrimmed.
        const bool blank = trim(*form.message).empty();
        tag.insert(tag.end(), {"-a", "-m", blank ? form.name : *form.message});
    }
    tag.push_back("--");
    tag.push_back(form.name);
    if (form.commit) tag.push_back(*form.commit);
    CommandList commands = {std::move(tag)};
    if (form.push_remote) {
        ArgVector push = {"push", "--progress"};
        // Moving an existing tag needs force twice: once for the local tag and once for the
        // remote, which otherwise refuses to change it.
        if (form.force) push.push_back("--force");
        push.insert(push.end(), {"--", *form.push_remote, "refs/tags/" + form.name});
        commands.push_back(std::move(push));
    }
    return commands;
}

CommandList build_tag_delete_commands(const std::string& tag, const std::vector<std::string>& remotes) {
    // The local tag goes first, then one push for each remote; with no remotes the deletion is
    // local only.
    CommandList commands = {{"tag", "-d", "--", tag}};
    for (const auto& remote : remotes)
        commands.push_back({"push", "--progress", "--delete", "--", remote, "refs/tags/" + tag});
    return commands;
}

Result<ArgVector> build_reset_args(const std::string& commit, ResetMode mode) {
    // The commit cannot be put behind "--", where git would read it as a path, so a leading "-" is
    // refused instead. build_pick_args has the same check.
    if (commit.starts_with("-")) return make_error("O commit não pode começar com \"-\".");
    const char* option = mode == ResetMode::Soft ? "--soft" : mode == ResetMode::Hard ? "--hard" : "--mixed";
    return ArgVector{"reset", "-q", option, commit};
}

Result<ArgVector> build_pick_args(const std::string& commit, bool is_merge, bool cherry_pick) {
    if (commit.starts_with("-")) return make_error("O commit não pode começar com \"-\".");
    // Revert would open an editor for its message, which "--no-edit" prevents; a plain cherry-pick
    // reuses the commit's own message.
    ArgVector args = cherry_pick ? ArgVector{"cherry-pick"} : ArgVector{"revert", "--no-edit"};
    // A merge has several parents, and git needs to know which one to compare with. "1" is the
    // first parent, the branch that was merged into.
    if (is_merge) args.insert(args.end(), {"-m", "1"});
    args.push_back(commit);
    return args;
}

// Without an old name the remote is added. Otherwise only what changed gives a command, so the
// list can be empty.
CommandList build_remote_commands(const std::optional<std::string>& old_name, const std::string& name,
                                  const std::optional<std::string>& address) {
    if (!old_name) return {{"remote", "add", "--", name, address.value_or(std::string())}};
    CommandList commands;
    if (*old_name != name) commands.push_back({"remote", "rename", "--", *old_name, name});
    // Uses the new name, so it must run after the rename. From "a" to "b" with a new address gives
    // a rename of "a" and then a set-url on "b".
    if (address) commands.push_back({"remote", "set-url", "--", name, *address});
    return commands;
}

ArgVector build_submodule_add_args(const std::string& url, const std::string& path) {
    return {"submodule", "add", "--", trim(url), trim(path)};
}

// True means that the name holds a forbidden character, not that it passed. It looks at single
// characters only; the rules about order and position are in branch_name_refusal.
bool check_ref_name_chars(const std::string& name) {
    std::size_t i = 0;
    while (i < name.size()) {
        char32_t c = next_code_point(name, i);
        if (is_unicode_whitespace(c) || is_control_character(c)) return true;
        switch (c) {
            case '~':
            case '^':
            case ':':
            case '?':
            case '*':
            case '[':
            case '\\':
                return true;
            default:
                break;
        }
    }
    return false;
}

// Gives the reason for the first broken rule, or nothing when the name is accepted. The early
// empty test also makes the later uses of front() and back() valid.
std::optional<std::string> branch_name_refusal(const std::string& name) {
    if (name.empty()) return "Dê um nome ao ramo.";
    if (name.front() == '-') return "O nome não pode começar com \"-\".";
    if (name == "HEAD") return "\"HEAD\" não pode ser o nome de um ramo.";
    std::size_t i = 0;
    while (i < name.size()) {
        const std::size_t at = i;
        const char32_t c = next_code_point(name, i);
        if (is_unicode_whitespace(c)) return "O nome não pode ter espaços.";
        if (is_control_character(c)) return "O nome não pode ter caracteres de controle.";
        // The range test must come before the cast, which would cut a larger code point to its low
        // byte: U+013A would become 0x3A, a ":", and be refused wrongly. It also means the
        // character is one byte long, so substr(at, 1) holds all of it.
        if (c < 0x80 && std::string_view("~^:?*[\\").find(static_cast<char>(c)) != std::string_view::npos)
            return fmt::format("O nome não pode ter \"{}\".", name.substr(at, 1));
    }
    if (name.find("..") != std::string::npos) return "O nome não pode ter dois pontos seguidos (\"..\").";
    if (name.find("@{") != std::string::npos) return "O nome não pode ter \"@{\".";
    if (name.front() == '/') return "O nome não pode começar com \"/\".";
    if (name.back() == '/') return "O nome não pode terminar com \"/\".";
    if (name.find("//") != std::string::npos) return "O nome não pode ter duas barras seguidas (\"//\").";
    // Each part between slashes, as git checks them.
    for (std::size_t start = 0; start <= name.size();) {
        // For "a/b" the parts are "a" (0 to 1) and "b" (2 to 3); then `start` becomes 4, past the
        // size, and the loop ends. Empty parts cannot come up, as slashes at the ends and double
        // slashes were refused above.
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string_view part = std::string_view(name).substr(start, end - start);
        if (part.starts_with('.'))
            return start == 0 ? "O nome não pode começar com \".\"."
                              : "Nenhuma parte do nome depois de uma \"/\" pode começar com \".\".";
        if (part.ends_with(".lock"))
            return end == name.size() ? "O nome não pode terminar com \".lock\"."
                                      : "Nenhuma parte do nome antes de uma \"/\" pode terminar com \".lock\".";
        start = end + 1;
    }
    if (name.back() == '.') return "O nome não pode terminar com \".\".";
    return std::nullopt;
}

bool is_valid_branch_name(const std::string& name) { return !branch_name_refusal(name); }

bool is_valid_path_argument(const std::string& text) {
    // The empty test comes first because front() needs at least one character.
    if (text.empty() || text.front() == '-') return false;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c = next_code_point(text, i);
        if (is_unicode_whitespace(c) || is_control_character(c)) return false;
    }
    return true;
}

bool is_folder_free(const fs::path& folder) {
    std::error_code ec;
    auto status = fs::symlink_status(folder, ec);
    // Tested before `ec`, since a missing path may also set an error, and here missing means free.
    // After that an error means the state is unknown, and the folder counts as taken.
    if (status.type() == fs::file_type::not_found) return true;
    if (ec) return false;
    // A file or a broken link cannot be opened as a folder and so is not free. An existing folder
    // is free when its iterator is at the end at once, which means it is empty.
    fs::directory_iterator it(folder, ec);
    if (ec) return false;
    return it == fs::directory_iterator();
}

std::string replace_folder_unsafe_chars(const std::string& name) {
    std::string out = name;
    // Going byte by byte is right for UTF-8, because the bytes of a longer character are never
    // ASCII. "feature/x" becomes "feature-x", one folder name instead of two levels.
    for (char& c : out) {
        if (c == '/' || c == '\\' || c == '<' || c == '>' || c == '"' || c == '|') c = '-';
    }
    return out;
}

// Suggests a folder beside the repository: "/w/app/" and the branch "feature/x" give
// "/w/app-feature-x". If that is taken, "/w/app-feature-x-2" is tried, then "-3" and so on until
// one is free.
fs::path suggest_worktree_folder(const fs::path& repo_folder, const std::string& branch) {
    fs::path folder = repo_folder;
    // A trailing separator names the same folder.
    while (folder.has_relative_path() && !folder.has_filename()) folder = folder.parent_path();
    // A root folder has no name of its own, so the base stays empty and the fixed name below is
    // used.
    std::string base = folder.has_relative_path() ? utf8_text(folder.filename()) : std::string();
    if (base.empty() || base == "." || base == "..") base = "repositorio";
    std::string first = fmt::format("{}-{}", base, replace_folder_unsafe_chars(branch));
    fs::path parent = folder.parent_path();
    fs::path candidate = parent / fs::u8path(first);
    for (unsigned long n = 2; !is_folder_free(candidate); ++n)
        candidate = parent / fs::u8path(fmt::format("{}-{}", first, n));
    return candidate;
}

namespace {

// True when `inner` is `outer` or lies below it, component by component, ignoring case.
bool is_inside(const fs::path& inner, const fs::path& outer) {
    std::vector<std::string> a, b;
    for (const auto& part : inner.lexically_normal()) {
        // Normalizing leaves an empty last part after a trailing separator. It is dropped, or
        // "/w/app/" would have one part more than "/w/app" and the two would not match.
        if (!part.empty()) a.push_back(to_lower(utf8_text(part)));
    }
    for (const auto& part : outer.lexically_normal()) {
        if (!part.empty()) b.push_back(to_lower(utf8_text(part)));
    }
    // Whole parts are compared, not text, so "/w/app2" is not inside "/w/app", while "/w/App/x"
    // is. A path with fewer parts than `outer` cannot lie below it.
    if (b.size() > a.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace

// Gives the first reason to refuse the form, or nothing when it can be used. The tests on names
// come before those on the folder, and the one that reads the folder's contents is last. What it
// finds on disk can change before the command runs.
std::optional<std::string> validate_worktree_form(const RepoRefs& refs, const std::string& branch,
                                                  const std::string& folder, bool new_branch) {
    if (!refs.head_commit) return "O repositório ainda não tem commits.";
    if (branch.empty()) return new_branch ? "Dê um nome ao ramo." : "Escolha um ramo.";
    bool exists = false;
    for (const auto& local : refs.local_branches) exists = exists || local.name == branch;
    if (new_branch) {
        if (!is_valid_branch_name(branch)) return "Esse nome de ramo não é aceito pelo Git.";
        if (exists) return "Já existe um ramo com esse nome.";
    } else {
        bool checked_out = false;
        for (const auto& worktree : refs.worktrees) checked_out = checked_out || worktree.branch == branch;
        // Git refuses to check out a branch in two worktrees at once, so one that is open
        // elsewhere is turned down like one that does not exist.
        if (!exists || checked_out) return "Escolha um ramo que não esteja aberto em outra pasta.";
    }
    // Trimmed in the same way as in build_worktree_add_commands, so the folder tested here is the
    // one given to git. A relative path is refused because its meaning would depend on the current
    // folder of the process.
    fs::path place = fs::u8path(trim(folder));
    if (!place.is_absolute()) return "Informe o caminho completo da pasta.";
    std::error_code ec;
    fs::path absolute = fs::absolute(place, ec);
    if (ec) absolute = place;
    for (const auto& worktree : refs.worktrees) {
        // A prunable worktree is one git holds to be gone, so its old place does not block a new
        // one.
        if (!worktree.prunable && is_inside(absolute, worktree.path))
            return "Escolha uma pasta fora do repositório e das outras worktrees.";
    }
    if (!is_folder_free(absolute)) return "A pasta já existe e não está vazia.";
    return std::nullopt;
}

}  // namespace quorvane
