/*
 * Fills in the starting values of dialogs from a tab's snapshot, from git configuration or from
 * the caller's arguments, and hands each back as a Dialog value. The pull, push, fetch and tag
 * dialogs share one rule for choosing the remote, and the configuration readers all end in one
 * helper that runs git in a folder and trims what it prints. A tab may have no snapshot yet, so
 * the code tests for it before reading refs or status. Constructors that read configuration wait
 * for one git run per key.
 */
#include "model/dialog_constructors.h"

#include <algorithm>

#include "base/text.h"
#include "engine/runner.h"
#include "model/action.h"
#include "model/repo_tab.h"
#include "platform/known_folders.h"

namespace quorvane {

namespace {

// The current branch's upstream split at its first '/': (remote, branch on the server).
std::optional<std::pair<std::string, std::string>> current_upstream(const RepoTab& tab) {
    if (!tab.snapshot) return std::nullopt;
    const auto branch = find_current_local_branch(tab.snapshot->refs);
    if (!branch || !branch->upstream) return std::nullopt;
    // Only the first slash separates, because branch names may contain more: "origin/feature/x"
    // gives "origin" and "feature/x". An upstream without a slash names no remote and gives
    // nothing.
    const auto slash = branch->upstream->find('/');
    if (slash == std::string::npos) return std::nullopt;
    return std::pair{branch->upstream->substr(0, slash), branch->upstream->substr(slash + 1)};
}

// Empty both without a snapshot and when the snapshot names no head branch; the callers treat the
// two alike.
std::optional<std::string> current_branch(const RepoTab& tab) {
    if (!tab.snapshot) return std::nullopt;
    return tab.snapshot->refs.head_branch;
}

// Empty when the git run yields no output object. A key that is set to nothing still gives a
// present, empty text, which callers using has_value() count as set. The trim removes the newline
// git prints after the value.
std::optional<std::string> read_config_value(const std::filesystem::path& folder, std::vector<std::string> args) {
    auto output = run_git_capture(folder, args);
    if (!output) return std::nullopt;
    return std::string(trim_whitespace(*output));
}

// A path written so that a .gitignore pattern matches it literally: the glob characters get a
// backslash (both brackets), as do a leading "!" or "#" (negation, comment) and trailing blanks (which git drops).
std::string escape_ignore_text(std::string_view text, bool escape_leading) {
    std::string out;
    out.reserve(text.size() + 4);
    std::size_t trailing = text.size();
    while (trailing > 0 && text[trailing - 1] == ' ') --trailing;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool glob = c == '*' || c == '?' || c == '[' || c == ']' || c == '\\';
        // A "!" or "#" is special to git only at the start of a pattern, so the same character
        // further on stays bare.
        const bool leading = escape_leading && i == 0 && (c == '!' || c == '#');
        if (glob || leading || i >= trailing) out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Git has to run somewhere, but a --global read does not depend on the repository around it; the
// current folder serves when there is no temporary one.
std::filesystem::path global_config_folder() {
    return platform::temporary_folder().value_or(std::filesystem::path("."));
}

}  // namespace

std::string choose_default_remote(const RepoTab& tab, const std::optional<std::string>& preferred) {
    // The preferred name is taken as given, without a check that the snapshot lists such a remote.
    if (preferred) return *preferred;
    if (auto upstream = current_upstream(tab)) return upstream->first;
    if (!tab.snapshot) return {};
    const auto& remotes = tab.snapshot->refs.remotes;
    for (const auto& remote : remotes)
        if (remote.name == "origin") return remote.name;
    return remotes.empty() ? std::string() : remotes.front().name;
}

std::vector<PushBranchItem> build_push_items(const RepoTab& tab, std::string_view remote) {
    std::vector<PushBranchItem> items;
    if (!tab.snapshot) return items;
    const auto& refs = tab.snapshot->refs;
    for (const auto& branch : refs.local_branches) {
        PushBranchItem item;
        item.name = branch.name;
        // Several branches can be ticked at once: if "main" and "release" both sit at the HEAD
        // commit and have push targets, both are. Without a known HEAD commit none is.
        item.send = branch.push_target && refs.head_commit && branch.commit_id == *refs.head_commit;
        // A true send already proves that push_target is set, so it may be dereferenced here. A
        // ticked branch whose target is on another remote keeps the item's default target.
        if (item.send && branch.push_target->remote == remote) item.target = branch.push_target->branch;
        item.has_upstream = branch.upstream.has_value();
        item.track = UpstreamTracking::Leave;
        items.push_back(std::move(item));
    }
    return items;
}

// "src/app.log" gives "/src/app.log", "*.log" and "/src/". The leading slash ties a pattern to the
// repository root. Only the last extension counts ("a.tar.gz" gives "*.gz"), and a dot that opens
// the name is no extension, so ".env" at the root gives just "/.env". The file's own pattern must
// stay first, since new_ignore_dialog preselects it.
std::vector<std::string> ignore_candidates(std::string_view path) {
    std::vector<std::string> candidates;
    candidates.push_back("/" + escape_ignore_text(path, true));
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot != 0)
        candidates.push_back("*." + escape_ignore_text(name.substr(dot + 1), false));
    if (slash != std::string_view::npos) candidates.push_back("/" + escape_ignore_text(path.substr(0, slash), true) + "/");
    return candidates;
}

Dialog new_pull_dialog(const RepoTab& tab, const std::optional<std::string>& preferred_remote) {
    Dialog::Pull pull;
    pull.remote = choose_default_remote(tab, preferred_remote);
    const auto branch = current_branch(tab);
    // The branch part of the upstream wins even if a preferred remote was given; the local
    // branch's own name is the guess when there is no upstream.
    if (auto upstream = current_upstream(tab))
        pull.remote_branch = upstream->second;
    else if (branch)
        pull.remote_branch = *branch;
    pull.local_branch = branch.value_or("");
    return pull;
}

Dialog new_push_dialog(const RepoTab& tab, const std::optional<std::string>& preferred_remote) {
    Dialog::Push push;
    push.remote = choose_default_remote(tab, preferred_remote);
    // The branch items are built for this remote, so listed_remote has to start out equal to it.
    push.listed_remote = push.remote;
    push.branches = build_push_items(tab, push.remote);
    return push;
}

Dialog new_fetch_dialog(const RepoTab& tab) {
    return Dialog::Fetch{choose_default_remote(tab, std::nullopt), true, RememberedChoice::Unset,
                         RememberedChoice::Unset};
}

Dialog new_branch_dialog(const RepoTab& tab, const std::optional<std::string>& start_commit) {
    Dialog::Branch branch;
    branch.start_commit = start_commit.value_or("");
    // Records whether a commit was passed, which the empty start_commit text alone would not say.
    branch.from_other_commit = start_commit.has_value();
    branch.switch_to_new = true;
    if (tab.snapshot) branch.delete_list = list_remote_branches_without_head(tab.snapshot->refs);
    return branch;
}

// Uses the same dialog type as new_branch_dialog but opens it on the deletion tab. The list holds
// just the named branch, as no tab is passed from which to read others.
Dialog new_delete_branch_dialog(const std::string& name, bool is_remote) {
    Dialog::Branch branch;
    branch.tab = Dialog::Branch::Tab::DeleteBranches;
    branch.switch_to_new = false;
    branch.delete_list = {DeleteBranchItem{name, is_remote, true}};
    return branch;
}

Dialog new_rename_branch_dialog(const std::string& name) { return Dialog::RenameBranch{name, name}; }

Dialog new_track_remote_branch_dialog(const std::string& remote_branch, const std::string& local_name) {
    return Dialog::TrackRemoteBranch{remote_branch, local_name, true};
}

Dialog new_checkout_commit_dialog(const std::string& commit, bool warn_detached) {
    return Dialog::CheckoutCommit{commit, warn_detached, false};
}

Dialog new_merge_dialog(const std::optional<std::string>& target) {
    return Dialog::Merge{target.value_or(""), true, false, false};
}

Dialog new_rebase_dialog(const std::string& target) { return Dialog::Rebase{target}; }

Dialog new_apply_stash_dialog(const Stash& stash) { return Dialog::ApplyStash{stash.selector, stash.subject, false, false}; }

Dialog new_discard_dialog(const RepoTab& tab) {
    Dialog::Discard discard;
    discard.include_staged = true;
    if (!tab.snapshot) return discard;
    for (const auto& entry : tab.snapshot->status) {
        // Git marks untracked files with "?", and these are left out of the list.
        if (entry.index_status == U'?') continue;
        // The flag in a selection key tells two entries of the same path apart; selecting either
        // one ticks the file.
        const bool chosen = tab.selected_files.contains({entry.path, true}) || tab.selected_files.contains({entry.path, false});
        discard.entries.push_back({entry, chosen});
    }
    return discard;
}

// Unlike new_discard_dialog this keeps every entry it is given, untracked ones included, and ticks
// them all. The entries are moved from, which is harmless because the vector is the function's
// own.
Dialog new_discard_files_dialog(std::vector<StatusEntry> entries, bool staged) {
    Dialog::Discard discard;
    discard.include_staged = staged;
    discard.entries.reserve(entries.size());
    for (auto& entry : entries) discard.entries.push_back({std::move(entry), true});
    return discard;
}

Dialog new_tag_dialog(const RepoTab& tab, const std::optional<std::string>& commit) {
    Dialog::Tag tag;
    tag.commit = commit.value_or("");
    tag.from_other_commit = commit.has_value();
    tag.remote = choose_default_remote(tab, std::nullopt);
    // front() needs the emptiness test before it; without tags remove_name keeps its default.
    if (tab.snapshot && !tab.snapshot->refs.tags.empty()) tag.remove_name = tab.snapshot->refs.tags.front();
    return tag;
}

// Starts at git's own default mode: a mixed reset moves the branch and resets the index but leaves
// the working files alone.
Dialog new_reset_dialog(const std::string& commit) { return Dialog::ResetBranch{commit, ResetMode::Mixed}; }

Dialog new_revert_dialog(const std::string& commit, bool is_merge) {
    return Dialog::RevertOrCherryPick{commit, is_merge, false};
}

// Shares its dialog type with new_revert_dialog; the last flag alone tells them apart.
Dialog new_cherry_pick_dialog(const std::string& commit, bool is_merge) {
    return Dialog::RevertOrCherryPick{commit, is_merge, true};
}

Dialog new_ignore_dialog(const std::string& path) {
    Dialog::IgnoreFiles ignore;
    ignore.candidates = ignore_candidates(path);
    // front() is valid for any path, because the file's own pattern is added unconditionally.
    ignore.pattern = ignore.candidates.front();
    return ignore;
}

// The last field carries the name the remote had when the dialog opened. It is absent for a new
// remote, which is how the two cases differ.
Dialog new_edit_remote_dialog(const std::optional<Remote>& remote) {
    if (remote) return Dialog::EditRemote{remote->name, remote->url, remote->name};
    return Dialog::EditRemote{"origin", "", std::nullopt};
}

Dialog new_git_flow_dialog(const RepoTab& tab) {
    std::string production = "main";
    if (tab.snapshot) {
        const auto& branches = tab.snapshot->refs.local_branches;
        const auto has = [&](std::string_view name) {
            return std::any_of(branches.begin(), branches.end(), [&](const LocalBranch& b) { return b.name == name; });
        };
        // "master" is suggested only when it exists and "main" does not: with both branches, or
        // neither, "main" stays.
        if (!has("main") && has("master")) production = "master";
    }
    // These reads name no scope, so a value from the user's global configuration counts as well. A
    // configured value beats the guess made from the branches.
    const auto develop = get_git_config(tab.path, "gitflow.branch.develop");
    const auto master = get_git_config(tab.path, "gitflow.branch.master");
    const auto feature = get_git_config(tab.path, "gitflow.prefix.feature");
    const auto release = get_git_config(tab.path, "gitflow.prefix.release");
    const auto hotfix = get_git_config(tab.path, "gitflow.prefix.hotfix");
    Dialog::GitFlow flow;
    flow.production = master.value_or(production);
    flow.develop = develop.value_or("develop");
    flow.feature_prefix = feature.value_or("feature/");
    flow.release_prefix = release.value_or("release/");
    flow.hotfix_prefix = hotfix.value_or("hotfix/");
    // The develop key alone decides this; configured prefixes or a configured master do not count.
    flow.initialized = develop.has_value();
    return flow;
}

Dialog new_git_flow_dialog_with_kind(const RepoTab& tab, GitFlowKind kind) {
    Dialog dialog = new_git_flow_dialog(tab);
    // std::get throws if the variant holds another kind, so new_git_flow_dialog must go on
    // returning a GitFlow.
    std::get<Dialog::GitFlow>(dialog.kind).new_kind = kind;
    return dialog;
}

Dialog new_options_dialog() {
    const auto folder = global_config_folder();
    Dialog::Options options;
    options.user_name = get_global_git_config(folder, "user.name");
    options.user_email = get_global_git_config(folder, "user.email");
    // The initial copies keep the values as read beside the fields that can be edited. An unset
    // key and an empty one look the same here.
    options.initial_user_name = options.user_name;
    options.initial_user_email = options.user_email;
    return options;
}

Dialog new_repository_settings_dialog(const RepoTab& tab) {
    const auto name = get_local_git_config(tab, "user.name");
    const auto email = get_local_git_config(tab, "user.email");
    Dialog::RepositorySettings settings;
    settings.user_name = settings.initial_user_name = name.value_or("");
    settings.user_email = settings.initial_user_email = email.value_or("");
    // One local value is enough: with just the e-mail set, use_local starts true and the name
    // starts empty.
    settings.use_local = settings.initial_use_local = name.has_value() || email.has_value();
    return settings;
}

// Git by default refuses to check out one branch in two worktrees, so the current branch and those
// held by a worktree are not offered. With HEAD on "main", "dev" in a worktree and "fix" free,
// asking for "dev" selects "fix".
Dialog new_worktree_dialog(const RepoTab& tab, const std::optional<std::string>& branch) {
    std::vector<std::string> free;
    if (tab.snapshot) {
        const auto& refs = tab.snapshot->refs;
        for (const auto& local : refs.local_branches) {
            if (refs.head_branch && local.name == *refs.head_branch) continue;
            const bool in_worktree = std::any_of(refs.worktrees.begin(), refs.worktrees.end(),
                                                 [&](const Worktree& w) { return w.branch && *w.branch == local.name; });
            if (!in_worktree) free.push_back(local.name);
        }
    }
    Dialog::NewWorktree worktree;
    if (branch && std::find(free.begin(), free.end(), *branch) != free.end())
        worktree.existing_branch = *branch;
    else if (!free.empty())
        worktree.existing_branch = free.front();
    // With no free branch left, the dialog starts in the mode that creates one.
    worktree.new_branch_mode = worktree.existing_branch.empty();
    worktree.open_in_new_tab = true;
    return worktree;
}

Dialog new_account_editor_dialog(const std::optional<Account>& account) {
    return Dialog::AccountEditor{account_editor_new(account)};
}

std::optional<std::string> get_local_git_config(const RepoTab& tab, const std::string& key) {
    return read_config_value(tab.path, {"config", "--local", "--get", key});
}

// With no scope flag git merges its configuration levels, and the repository's own value overrides
// the global one.
std::optional<std::string> get_git_config(const std::filesystem::path& folder, const std::string& key) {
    return read_config_value(folder, {"config", "--get", key});
}

std::string get_global_git_config(const std::filesystem::path& folder, const std::string& key) {
    return read_config_value(folder, {"config", "--global", "--get", key}).value_or("");
}

}  // namespace quorvane
