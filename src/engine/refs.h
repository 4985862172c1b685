#pragma once
// The references of a repository: branches with upstreams and ahead/behind counts, remote
// branches, tags, remotes, stashes, submodules, worktrees and HEAD.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace quorvane {

struct PushTarget {
    std::string remote;
    std::string branch;

    bool operator==(const PushTarget&) const = default;
};

struct LocalBranch {
    std::string name;       // without "refs/heads/"
    std::string commit_id;  // full id of its tip
    std::optional<std::string> upstream;  // short name such as "origin/main"; none when unset or gone
    std::optional<PushTarget> push_target;
    std::uint32_t ahead = 0;
    std::uint32_t behind = 0;

    bool operator==(const LocalBranch&) const = default;
};

struct Remote {
    std::string name;
    std::string url;  // the fetch URL as git prints it, credentials included

    bool operator==(const Remote&) const = default;
};

struct Stash {
    std::string selector;  // "stash@{0}"
    std::string subject;   // "WIP on main: …"

    bool operator==(const Stash&) const = default;
};

struct Worktree {
    std::filesystem::path path;  // normalised with normalize_path_lexically
    std::optional<std::string> head;
    std::optional<std::string> branch;  // without "refs/heads/"; none when detached or outside refs/heads
    bool locked = false;
    bool prunable = false;
    bool is_current = false;

    bool operator==(const Worktree&) const = default;
};

struct RepoRefs {
    std::vector<LocalBranch> local_branches;
    std::vector<std::string> remote_branches;  // "origin/main", also "origin/HEAD" when listed
    std::vector<std::string> tags;
    std::vector<Remote> remotes;
    std::vector<Stash> stashes;
    std::vector<std::string> submodules;  // paths from .gitmodules
    std::vector<Worktree> worktrees;
    std::optional<std::string> head_branch;  // none when detached
    std::optional<std::string> head_commit;  // none without commits
    std::string tips;  // each listed reference's full name and object id, a line each
};

struct DeleteBranchItem {
    std::string name;
    bool is_remote = false;
    bool checked = false;

    bool operator==(const DeleteBranchItem&) const = default;
};

// Fails only when for-each-ref fails; every other part is left empty when its command fails.
Result<RepoRefs> load_refs(const std::filesystem::path& folder);

// The readers of load_refs' listings; each appends what it reads to `refs`. The for-each-ref
// lines hold refname, objectname, upstream:short, upstream:track, push:remotename and
// push:lstrip=3 separated by U+001E.
void read_ref_list(std::string_view output, RepoRefs& refs);
void read_remote_list(std::string_view output, RepoRefs& refs);           // "git remote -v"
void read_stash_list(std::string_view output, RepoRefs& refs);            // "%gd" U+001E "%gs" lines
void read_submodule_paths(std::string_view output, RepoRefs& refs);       // "git config -z --get-regexp"

// The porcelain output of "git worktree list"; `separator` ends its lines: '\0' with -z, '\n' without.
std::vector<Worktree> parse_worktree_list(std::string_view text, char separator);

// The counts of a tracking text such as "[ahead 3, behind 12]"; unreadable numbers give 0.
std::pair<std::uint32_t, std::uint32_t> parse_ahead_behind(std::string_view track);

std::optional<LocalBranch> find_current_local_branch(const RepoRefs& refs);
// A worktree other than the current one that has the branch checked out.
std::optional<Worktree> find_worktree_of_branch(const RepoRefs& refs, std::string_view name);
// Local branches except the current one, then remote branches except ".../HEAD"; none checked.
std::vector<DeleteBranchItem> list_remote_branches_without_head(const RepoRefs& refs);

}  // namespace quorvane
