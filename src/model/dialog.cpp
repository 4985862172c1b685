/*
 * Falls through from the caller's preference to the current branch's upstream, then origin, then
 * the first listed remote.
 */
#include "model/dialog.h"

#include "model/action.h"
#include "model/repo_tab.h"

namespace quorvane {

std::string choose_default_remote(const RepoTab& tab, const std::optional<std::string>& preferred) {
    if (preferred) return *preferred;
    if (!tab.snapshot) return {};
    const auto& refs = tab.snapshot->refs;
    if (auto branch = find_current_local_branch(refs); branch && branch->upstream) {
        // Keeps the text before the first slash: origin/topic/x gives origin.
        return branch->upstream->substr(0, branch->upstream->find('/'));
    }
    for (const auto& remote : refs.remotes)
        if (remote.name == "origin") return remote.name;
    // Empty when the snapshot lists no remotes.
    return refs.remotes.empty() ? std::string() : refs.remotes.front().name;
}

}  // namespace quorvane
