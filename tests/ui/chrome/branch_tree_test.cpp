/*
 * Checks how slash-separated names become a tree of folders and leaves, how filters and a remote's
 * prefix narrow it, and how folder rows react to clicks. build_branch_tree makes the nodes and
 * `outline` writes them as one string, so structure and order are compared together. The last test
 * draws the tree through show_branch_tree and looks at the leaves passed to its callback and at
 * the set that the clicks edit.
 */
#include "ui/chrome/branch_tree.h"

#include <gtest/gtest.h>

#include "fixtures/frame_driver.h"
#include "ui/records.h"

namespace quorvane::ui {
namespace {

using Leaves = std::vector<std::pair<std::string, std::string>>;

std::vector<LocalBranch> branches(std::initializer_list<const char*> names) {
    std::vector<LocalBranch> out;
    for (const char* n : names) out.push_back(testing::local_branch(n));
    return out;
}

// The tree as text: folders in brackets, then leaves, depth first.
std::string outline(const BranchTreeNode& node) {
    std::string out;
    // Each leaf shows its short name and then the full one, so "feature/a" reads
    // "feature[a(feature/a)]".
    for (const auto& [segment, child] : node.folders) out += segment + "[" + outline(child) + "]";
    for (const auto& [name, full] : node.branches) out += name + "(" + full + ")";
    return out;
}

TEST(BranchTree, FoldersFirstSortedThenLeavesInListOrder) {
    struct Case {
        std::vector<const char*> names;
        const char* filter;
        const char* tree;
    };
    // Folders are sorted but leaves are not: "main" stays before "alpha" because the list has it
    // first. Filters ignore case and test the whole name, so "feat" keeps "X" through its folder.
    const Case cases[] = {
        {{"main", "feature/a", "feature/b", "zeta/c", "alpha"}, "",
         "feature[a(feature/a)b(feature/b)]zeta[c(zeta/c)]main(main)alpha(alpha)"},
        {{"feature/ui/button", "feature/api"}, "", "feature[ui[button(feature/ui/button)]api(feature/api)]"},
        // Only folders with a matching name are made.
        {{"main", "feature/login", "fix/crash"}, "login", "feature[login(feature/login)]"},
        {{"Feature/X", "main"}, "feat", "Feature[X(Feature/X)]"},
        // Empty segments make folders and leaves with an empty name.
        {{"a//b", "/lead", "trail/"}, "", "[lead(/lead)]a[[b(a//b)]]trail[(trail/)]"},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<LocalBranch> list;
        for (const char* n : c.names) list.push_back(testing::local_branch(n));
        EXPECT_EQ(outline(build_branch_tree(std::span<const LocalBranch>(list), c.filter)), c.tree) << c.tree;
        std::vector<std::string> tags(c.names.begin(), c.names.end());
        // The same table goes through the overload for plain strings, so both kinds of list must
        // give the same tree.
        EXPECT_EQ(outline(build_branch_tree(std::span<const std::string>(tags), c.filter)), c.tree) << c.tree;
    }
}

TEST(BranchTree, RemoteTreeTakesItsOwnBranchesWithoutHead) {
    // Near misses on purpose: "origin/HEADS" is a branch like others and stays, and
    // "originx/other" does not begin with "origin/", whose slash keeps it out.
    const std::vector<std::string> remote = {"origin/HEAD", "origin/main", "upstream/main", "origin/fix/crash",
                                             "origin/HEADS", "originx/other"};
    EXPECT_EQ(outline(build_branch_tree(std::span<const std::string>(remote), "origin/", "")),
              "fix[crash(fix/crash)]main(main)HEADS(HEADS)");
    EXPECT_EQ(outline(build_branch_tree(std::span<const std::string>(remote), "upstream/", "")), "main(main)");
    // The filter tests the part after the remote's name.
    EXPECT_EQ(outline(build_branch_tree(std::span<const std::string>(remote), "origin/", "orig")), "");
    EXPECT_EQ(outline(build_branch_tree(std::span<const std::string>(remote), "origin/", "cra")), "fix[crash(fix/crash)]");
}

TEST(BranchTree, FolderRowsToggleTheirOwnKey) {
    quorvane::testing::FrameDriver frames(400, 400);
    const auto list = branches({"feature/a", "feature/b", "main"});
    const BranchTreeNode tree = build_branch_tree(std::span<const LocalBranch>(list), "");
    // A key in this set hides its folder's leaves, and an empty set shows them all. Keys are the
    // tree's name, a slash and the folder's path.
    std::set<std::string> open;
    std::vector<std::string> drawn;
    const auto body = [&] {
        // The body runs anew for each frame, so clearing leaves the last frame's leaves alone in
        // `drawn`.
        drawn.clear();
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {0, 0});
        show_branch_tree(tree, "branches", 0, open, [&](int depth, const std::string& name, const std::string&) {
            // Depth and name in one string: "1a" is the leaf "a" one folder down, "0main" a leaf
            // at the root.
            drawn.push_back(std::to_string(depth) + name);
            ImGui::Dummy({10, 25});
        });
        ImGui::PopStyleVar();
    };
    frames.frame(body);
    EXPECT_EQ(drawn, (std::vector<std::string>{"1a", "1b", "0main"}));

    frames.click({100, 12}, body);  // the folder row "feature"
    EXPECT_EQ(open, (std::set<std::string>{"branches/feature"}));
    frames.frame(body);
    EXPECT_EQ(drawn, (std::vector<std::string>{"0main"}));
    frames.click({100, 12}, body);
    EXPECT_TRUE(open.empty());

    // The same folder name in another tree has its own key.
    open = {"tags/feature"};
    frames.frame(body);
    EXPECT_EQ(drawn.size(), 3u);
}

}  // namespace
}  // namespace quorvane::ui
