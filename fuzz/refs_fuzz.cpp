// The reference listings: for-each-ref, "remote -v", the stash list, the submodule paths and
// "worktree list --porcelain" (with and without -z), and the lookups made over what they read.
#include <string>

#include "engine/refs.h"
#include "fuzz.h"

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::as_text(data, size);
    RepoRefs refs;
    read_ref_list(text, refs);
    read_remote_list(text, refs);
    read_stash_list(text, refs);
    read_submodule_paths(text, refs);
    refs.worktrees = parse_worktree_list(text, '\0');
    const auto by_line = parse_worktree_list(text, '\n');
    (void)parse_ahead_behind(text);
    if (!refs.local_branches.empty()) {
        refs.head_branch = refs.local_branches.front().name;
        fuzz::require(find_current_local_branch(refs).has_value(), "the current branch is found");
        (void)find_worktree_of_branch(refs, refs.local_branches.back().name);
    }
    const auto items = list_remote_branches_without_head(refs);
    fuzz::require(items.size() <= refs.local_branches.size() + refs.remote_branches.size(), "no item made up");
    (void)by_line;
    return 0;
}
