/*
 * Checks how a tab turns git's status into the staged and unstaged lists, and how the file
 * selection and its diff survive changes to that status. Most tests fill the snapshot by hand, so
 * the lists can be checked without a repository or a load; the one that needs real diffs pairs a
 * hand-made status with a real work tree. The diff slot is tested alone, because its line
 * selection must last exactly as long as the content it refers to.
 */
#include "model/tab_details.h"

#include "fixtures/status_entry.h"

#include <gtest/gtest.h>

#include "model/config.h"
#include "fixtures/git_repo.h"
#include "model/repo_tab.h"

namespace quorvane {
namespace {

using testing::GitRepo;

using testing::entry;

RepoTab tab_with_status(std::vector<StatusEntry> status) {
    auto tab = new_repo_tab("/repo");
    // The snapshot is empty in a new tab and has to be created before its status can be set. The
    // path /repo is never read.
    tab.snapshot.emplace();
    tab.snapshot->status = std::move(status);
    return tab;
}

// Renders each row as "M a.txt", so that order, letter and path are compared together. The cast
// narrows the letter to one byte, which is enough for the ASCII letters used here.
std::vector<std::string> listed(const RepoTab& tab, bool staged) {
    std::vector<std::string> rows;
    for (const auto& row : list_status_files(tab, staged))
        rows.push_back(std::string(1, static_cast<char>(row.letter)) + " " + row.entry.path);
    return rows;
}

TEST(StatusLists, WhichListAndWhichLetter) {
    // The first letter is the staged side and the second the work tree, so both.txt belongs to
    // both lists. Conflicts go to the unstaged list alone and show as U whatever their pair,
    // including A with A and D with D.
    auto tab = tab_with_status({
        entry("both.txt", U'M', U'M'),
        entry("conflict-u.txt", U'U', U'U'),
        entry("conflict-aa.txt", U'A', U'A'),
        entry("conflict-dd.txt", U'D', U'D'),
        entry("conflict-du.txt", U'D', U'U'),
        entry("new.txt", U'?', U'?'),
        entry("staged-only.txt", U'A', U' '),
        entry("worktree-only.txt", U' ', U'D'),
    });
    tab.file_sort = FileSortOrder::ByPath;
    EXPECT_EQ(listed(tab, true), (std::vector<std::string>{"M both.txt", "A staged-only.txt"}));
    EXPECT_EQ(listed(tab, false),
              (std::vector<std::string>{"M both.txt", "U conflict-aa.txt", "U conflict-dd.txt", "U conflict-du.txt",
                                        "U conflict-u.txt", "? new.txt", "D worktree-only.txt"}));
}

TEST(StatusLists, SortOrdersAndFilter) {
    auto tab = tab_with_status({
        entry("zeta/new.txt", U'?', U'?'),
        entry("b.txt", U' ', U'M'),
        entry("deep/folder/a.txt", U' ', U'D'),
        entry("Conflict.txt", U'U', U'U'),
        entry("Alpha.txt", U' ', U'M'),
    });
    // Status order puts conflicts first, then modified, deleted and untracked files, with the path
    // deciding inside a group.
    tab.file_sort = FileSortOrder::ByStatus;
    EXPECT_EQ(listed(tab, false), (std::vector<std::string>{"U Conflict.txt", "M Alpha.txt", "M b.txt",
                                                            "D deep/folder/a.txt", "? zeta/new.txt"}));
    tab.file_sort = FileSortOrder::ByName;  // by the last component alone
    // Case is ignored: Conflict.txt comes after b.txt, where a plain byte comparison would put the
    // capital first.
    EXPECT_EQ(listed(tab, false), (std::vector<std::string>{"D deep/folder/a.txt", "M Alpha.txt", "M b.txt",
                                                            "U Conflict.txt", "? zeta/new.txt"}));
    tab.file_sort = FileSortOrder::ByPath;
    tab.status_filter = "ALPHA";
    EXPECT_EQ(listed(tab, false), (std::vector<std::string>{"M Alpha.txt"}));
    // The filter matches inside the path and folds case beyond ASCII too, so ÇÃO finds the end of
    // introdução.
    tab.status_filter = "ÇÃO";
    tab.snapshot->status.push_back(entry("docs/introdução.md", U' ', U'M'));
    EXPECT_EQ(listed(tab, false), (std::vector<std::string>{"M docs/introdução.md"}));
}

// The text is the one thing that varies, so two calls with equal texts give diffs that count as
// the same content.
Diff diff_with_line(std::string text) {
    Diff diff;
    DiffHunk hunk;
    hunk.old_start = 1;
    hunk.new_start = 1;
    hunk.lines.push_back(DiffLine{std::move(text), 1, 1, DiffLineKind::Added});
    diff.hunks.push_back(std::move(hunk));
    return diff;
}

TEST(DiffSlot, SelectionAndGenerationAcrossInstalls) {
    DiffSlot slot = new_diff_slot();
    install_diff(slot, "a.txt", U'M', diff_with_line("x"));
    // The generation moves when another file is shown or the slot is cleared, not when the content
    // changes: a.txt makes it 1, b.txt 2 and clearing 3.
    EXPECT_EQ(slot.generation, 1u);
    slot.selected_lines = {{0, 0}};
    slot.anchor = LinePosition{0, 0};

    install_diff(slot, "a.txt", U'M', diff_with_line("x"));  // same file, same content
    EXPECT_EQ(slot.generation, 1u);
    EXPECT_EQ(slot.selected_lines.size(), 1u);
    EXPECT_TRUE(slot.anchor);

    // The selected position exists in the new diff as well, but it would now point at a different
    // text, so selection and anchor are dropped.
    install_diff(slot, "a.txt", U'M', diff_with_line("y"));  // same file, new content
    EXPECT_EQ(slot.generation, 1u);
    EXPECT_TRUE(slot.selected_lines.empty());
    EXPECT_FALSE(slot.anchor);

    slot.selected_lines = {{0, 0}};
    install_diff(slot, "b.txt", U'A', diff_with_line("y"));  // another file
    EXPECT_EQ(slot.generation, 2u);
    EXPECT_TRUE(slot.selected_lines.empty());

    install_diff(slot, "b.txt", U'A', make_error("falhou"));
    // Set after the first error is in place, so that the second install is the sole one that could
    // clear it.
    slot.selected_lines = {{0, 0}};
    install_diff(slot, "b.txt", U'A', make_error("falhou"));  // equal error texts count as unchanged
    EXPECT_EQ(slot.selected_lines.size(), 1u);

    clear_diff_slot(slot);
    EXPECT_EQ(slot.generation, 3u);
    EXPECT_TRUE(slot.path.empty());
    EXPECT_FALSE(slot.diff);
}

TEST(StatusSelection, FollowsAFileFromTheStagedToTheUnstagedList) {
    GitRepo repo;
    repo.commit("base", {{"a.txt", "one\n"}, {"b.txt", "b\n"}});
    // Leaves three versions of the file: one in the commit, two in the index and three in the work
    // tree. The staged and the unstaged diff therefore both have something to show.
    repo.write("a.txt", "two\n");
    repo.git({"add", "a.txt"});
    repo.write("a.txt", "three\n");
    const Config settings = default_config();
    auto tab = new_repo_tab(repo.path());
    tab.snapshot.emplace();
    // The status is written by hand to match the work tree, so the test can change it later
    // without a load.
    tab.snapshot->status = {entry("a.txt", U'M', U'M')};

    select_status_file(tab, {"a.txt", true}, settings);
    ASSERT_EQ(tab.selected_file, (std::optional<StatusFileChoice>{{"a.txt", true}}));
    ASSERT_TRUE(tab.file_diff.diff && tab.file_diff.diff->ok());
    // One of these is listed now and the other is not; after the status changes below, neither
    // matches a row of its own list.
    tab.selected_files = {{"a.txt", true}, {"gone.txt", false}};

    // The staged change was committed elsewhere; the file is still changed in the work tree.
    tab.snapshot->status = {entry("a.txt", U' ', U'M')};
    keep_status_selection(tab, settings);
    EXPECT_EQ(tab.selected_file, (std::optional<StatusFileChoice>{{"a.txt", false}}));
    // The single choice moves over to the other list, but the multiple selection does not: an
    // entry whose exact pair of path and list is gone is removed.
    EXPECT_TRUE(tab.selected_files.empty());

    tab.snapshot->status.clear();
    keep_status_selection(tab, settings);
    // With the file in neither list there is nothing to move to, so the choice and its diff are
    // both cleared.
    EXPECT_FALSE(tab.selected_file);
    EXPECT_FALSE(tab.file_diff.diff);
}

TEST(StatusSelection, EntriesOnlyWhileTheListsAreShown) {
    auto tab = tab_with_status({entry("a.txt", U' ', U'M'), entry("b.txt", U'M', U' ')});
    tab.selected_files = {{"b.txt", true}};
    tab.view = ViewMode::History;
    EXPECT_TRUE(selected_status_entries(tab).empty());  // a commit row is selected
    // In the history view the lists are shown with the uncommitted row, so the same selected_files
    // now yield an entry.
    tab.selection = HistorySelection::uncommitted();
    ASSERT_EQ(selected_status_entries(tab).size(), 1u);
    EXPECT_EQ(selected_status_entries(tab)[0].path, "b.txt");
    // The selection is left as it was, so the empty result comes from the view alone.
    tab.view = ViewMode::Search;
    EXPECT_TRUE(selected_status_entries(tab).empty());
}

}  // namespace
}  // namespace quorvane
