/*
 * Turns flat lists of reference names into nested folders and draws them as collapsible rows. Each
 * builder filters its list into a fresh root through one shared insertion routine, and the drawing
 * code then walks the result recursively. The collapsed state lives in the caller's set under path
 * keys, not in the nodes, so it survives rebuilding the tree.
 */
#include "ui/chrome/branch_tree.h"

#include "ui/kit/icons.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/chrome/sidebar.h"

namespace quorvane::ui {

using namespace chrome_detail;

void insert_ref_into_tree(BranchTreeNode& node, const std::string& full_name, std::string_view rest) {
    BranchTreeNode* at = &node;
    for (;;) {
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) {
            at->branches.emplace_back(std::string(rest), full_name);
            return;
        }
        // Creates the folder on first use and reuses it afterwards, so "ui/a" and "ui/b" share one
        // node. "ui/kit/a" descends through ui and kit, then leaves "a" as the leaf.
        at = &at->folders[std::string(rest.substr(0, slash))];
        rest.remove_prefix(slash + 1);
    }
}

BranchTreeNode build_branch_tree(std::span<const LocalBranch> branches, std::string_view lower_filter) {
    BranchTreeNode root;
    for (const LocalBranch& b : branches)
        if (matches_lowercase_filter(lower_filter, b.name)) insert_ref_into_tree(root, b.name, b.name);
    return root;
}

BranchTreeNode build_branch_tree(std::span<const std::string> tags, std::string_view lower_filter) {
    BranchTreeNode root;
    for (const std::string& t : tags)
        if (matches_lowercase_filter(lower_filter, t)) insert_ref_into_tree(root, t, t);
    return root;
}

BranchTreeNode build_branch_tree(std::span<const std::string> remote_branches, std::string_view prefix,
                                 std::string_view lower_filter) {
    BranchTreeNode root;
    for (const std::string& name : remote_branches) {
        if (!std::string_view(name).starts_with(prefix)) continue;
        const std::string rest = name.substr(prefix.size());
        // Compared after the prefix is cut off, so only the exact remainder "HEAD" is dropped;
        // "x/HEAD" stays.
        if (rest == "HEAD") continue;
        if (!matches_lowercase_filter(lower_filter, rest)) continue;
        // The leaf's full name lacks the prefix too: "origin/ui/a" is stored as "ui/a", so a row
        // callback that needs the remote must know it already.
        insert_ref_into_tree(root, rest, rest);
    }
    return root;
}

namespace {

// A folder row: its icon's column from the row's left edge, the triangle before it.
constexpr float kFolderColumn = 40.0f;
constexpr float kTriangleBefore = 12.0f;
constexpr float kFolderIconShift = 1.0f;
constexpr float kFolderIconSize = 12.0f;

}  // namespace

void show_branch_tree(const BranchTreeNode& node, const std::string& id_prefix, int depth,
                      std::set<std::string>& open_sections, const BranchLeafRow& leaf_row) {
    for (const auto& [segment, child] : node.folders) {
        // Keys grow with the nesting, as in "p/ui/kit", which keeps folders with equal segments
        // under different parents apart, both in the set and as widget ids.
        const std::string key = id_prefix + "/" + segment;
        const bool collapsed = open_sections.contains(key);
        ImGui::PushID(key.c_str());
        const auto row = show_sidebar_row(depth, segment, false, false);
        ImGui::PopID();
        const float x0 = row.rect.min.x + kFolderColumn + kSidebarDepthIndent * depth;
        const float cy = row.rect.center().y;
        ShapeList shapes;
        paint_disclosure_triangle(shapes, x0 - kTriangleBefore, cy, !collapsed, kTextMuted);
        add_shapes(ImGui::GetWindowDrawList(), shapes);
        paint_icon(ImGui::GetWindowDrawList(), IconKind::Folder, x0 + kFolderIconShift, cy, kFolderIconSize, kSidebarIcon);
        if (row.clicked) {
            if (collapsed)
                open_sections.erase(key);
            else
                open_sections.insert(key);
        }
        // Uses the state read before the click, matching the triangle already drawn; a toggle
        // shows at the next draw.
        if (!collapsed) show_branch_tree(child, key, depth + 1, open_sections, leaf_row);
    }
    for (const auto& [name, full_name] : node.branches) leaf_row(depth, name, full_name);
}

}  // namespace quorvane::ui
