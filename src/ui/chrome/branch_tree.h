#pragma once
// Reference names as folder trees: every name is split at '/', the leading segments become nested
// folders that can be collapsed, the last segment is the row shown.
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/refs.h"

namespace quorvane::ui {

struct BranchTreeNode {
    // Leaves directly in this folder, in insertion order: (shown name, full name).
    std::vector<std::pair<std::string, std::string>> branches;
    // Sub-folders by segment, in byte order of the segment.
    std::map<std::string, BranchTreeNode> folders;
};

// Inserts full_name along the path rest: only the first '/' counts at each level.
void insert_ref_into_tree(BranchTreeNode& node, const std::string& full_name, std::string_view rest);

// Trees of the local branches and the tags whose lower-cased names contain the lower-cased filter
// (every name when it is empty), in list order.
BranchTreeNode build_branch_tree(std::span<const LocalBranch> branches, std::string_view lower_filter);
BranchTreeNode build_branch_tree(std::span<const std::string> tags, std::string_view lower_filter);
// The tree of one remote's branches: the names starting with prefix ("origin/"), without the
// remote's own HEAD, inserted by the remainder after the prefix.
BranchTreeNode build_branch_tree(std::span<const std::string> remote_branches, std::string_view prefix,
                                 std::string_view lower_filter);

// Draws one leaf row: (depth, shown name, full name).
using BranchLeafRow = std::function<void(int depth, const std::string& name, const std::string& full_name)>;

// Draws the tree in the current window: folders first (sorted), then the folder's own leaves; a
// folder is collapsed while its key (id_prefix "/" segment, nested) is in open_sections, and a
// click on its row toggles that.
void show_branch_tree(const BranchTreeNode& node, const std::string& id_prefix, int depth,
                      std::set<std::string>& open_sections, const BranchLeafRow& leaf_row);

}  // namespace quorvane::ui
