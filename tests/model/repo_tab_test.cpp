/*
 * Drives a repository tab through its load cycle against real git repositories. reload_tab()
 * starts a load that finishes later, and poll_tab_loader() installs the result once it has
 * arrived; a further poll reads the details of the commit that was chosen. Between those two polls
 * the selection may change, and further reloads may be asked for, so the tests stop at each of
 * these points and look at the tab's state. Nothing moves forward unless a test polls.
 */
#include "model/repo_tab.h"

#include <gtest/gtest.h>

#include <thread>

#include "model/config.h"
#include "fixtures/git_repo.h"

namespace quorvane {
namespace {

using testing::GitRepo;

// Polls until the tab's load has been installed.
void wait_for_load(RepoTab& tab, const Config& settings) {
    // The loop is bounded so that a load that never ends fails the test instead of hanging it:
    // 3000 rounds of 5 ms are about 15 seconds.
    for (int i = 0; i < 3000 && tab.loading(); ++i) {
        poll_tab_loader(tab, [] {}, settings);
        if (tab.loading()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A failed ASSERT leaves just this helper, which must therefore return void; the calling test
    // carries on after it.
    ASSERT_FALSE(tab.loading());
}

TEST(RepoTab, NewTabState) {
    // The folder need not exist, because a new tab loads nothing until it is asked to.
    const auto tab = new_repo_tab("/work/projects/site");
    EXPECT_EQ(tab.name, "site");
    EXPECT_EQ(tab.query.max_count, 100u);
    EXPECT_TRUE(tab.query.show_remote_branches);
    EXPECT_FALSE(tab.query.topo_order);
    EXPECT_EQ(tab.view, ViewMode::History);
    EXPECT_EQ(tab.open_sections, (std::set<std::string>{"branches", "worktrees"}));
    EXPECT_TRUE(tab.selection.is_none());
    EXPECT_FALSE(tab.loading());
}

TEST(RepoTab, FirstLoadSelectsHeadAndScrolls) {
    GitRepo repo;
    repo.commit("first");
    const auto second = repo.commit("second");
    // The untracked file gives the history its working-copy row above the commits, and later
    // serves as the file that is selected by itself.
    repo.write("new.txt", "untracked\n");
    const Config settings = default_config();
    auto tab = new_repo_tab(repo.path());
    reload_tab(tab, [] {});
    ASSERT_TRUE(tab.loading());
    wait_for_load(tab, settings);
    ASSERT_TRUE(tab.snapshot);
    ASSERT_NE(tab.selection.commit_id(), nullptr);
    EXPECT_EQ(*tab.selection.commit_id(), second);
    EXPECT_EQ(tab.scroll_to_row, std::optional<std::size_t>(1));  // the working-copy row is row 0
    // The rows show first; the next poll reads the chosen commit's details.
    EXPECT_FALSE(tab.details);
    poll_tab_loader(tab, [] {}, settings);
    ASSERT_TRUE(tab.details);
    EXPECT_EQ(tab.details->info.id, second);
    // The untracked file is shown from the unstaged list.
    EXPECT_EQ(tab.selected_file, (std::optional<StatusFileChoice>{{"new.txt", false}}));

    // A later load keeps a selection that is still listed and does not scroll again.
    tab.scroll_to_row.reset();
    // Commits are listed newest first, so index 1 is the older one. The id is copied because the
    // next load replaces the snapshot it comes from.
    const std::string first_id(tab.snapshot->commits[1].id);
    select_commit(tab, std::string(first_id), settings, false);
    repo.commit("third");
    reload_tab(tab, [] {});
    wait_for_load(tab, settings);
    EXPECT_EQ(*tab.selection.commit_id(), first_id);
    EXPECT_FALSE(tab.scroll_to_row);
}

// A selection made before the first load's details were read is not overwritten by them.
TEST(RepoTab, PendingDetailsYieldToANewerSelection) {
    GitRepo repo;
    const auto first = repo.commit("first");
    repo.commit("second");
    repo.write("new.txt", "untracked\n");
    const Config settings = default_config();
    auto tab = new_repo_tab(repo.path());
    reload_tab(tab, [] {});
    wait_for_load(tab, settings);
    ASSERT_TRUE(tab.details_pending);
    // The selection is assigned directly, not through select_commit(), so details_pending stays
    // set and the next poll has to notice by itself that the choice has changed.
    tab.selection = HistorySelection::uncommitted();
    poll_tab_loader(tab, [] {}, settings);
    EXPECT_FALSE(tab.details);
    EXPECT_TRUE(tab.selection.is_uncommitted());

    auto fresh = new_repo_tab(repo.path());
    reload_tab(fresh, [] {});
    wait_for_load(fresh, settings);
    select_commit(fresh, first, settings, false);  // chosen at once: read at once
    ASSERT_TRUE(fresh.details);
    EXPECT_EQ(fresh.details->info.id, first);
    // The details that were pending for the second commit must not replace those just read for the
    // first.
    poll_tab_loader(fresh, [] {}, settings);
    EXPECT_EQ(fresh.details->info.id, first);
}

TEST(RepoTab, ReloadsDuringALoadCollapseIntoOne) {
    GitRepo repo;
    repo.commit("only");
    const Config settings = default_config();
    auto tab = new_repo_tab(repo.path());
    reload_tab(tab, [] {});
    // A load is already running, so these ten calls start nothing and leave one flag behind.
    for (int i = 0; i < 10; ++i) reload_tab(tab, [] {});
    EXPECT_TRUE(tab.reload_pending);
    // The first result arrives: exactly one further load starts, and nothing is pending after it.
    for (int i = 0; i < 3000 && !tab.snapshot; ++i) {
        // The loop watches the snapshot and not loading(), because the poll that installs the
        // first result also starts the queued load, and loading() therefore stays true throughout.
        poll_tab_loader(tab, [] {}, settings);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(tab.snapshot);
    EXPECT_TRUE(tab.loading());
    EXPECT_FALSE(tab.reload_pending);
    wait_for_load(tab, settings);
    EXPECT_FALSE(tab.reload_pending);
}

TEST(RepoTab, FailedLoadKeepsTheOldSnapshot) {
    GitRepo repo;
    repo.commit("only");
    const Config settings = default_config();
    auto tab = new_repo_tab(repo.path());
    reload_tab(tab, [] {});
    wait_for_load(tab, settings);
    ASSERT_TRUE(tab.snapshot);
    // Copied before the reload, so that the comparison at the end does not depend on what the tab
    // holds by then.
    const auto selected = *tab.selection.commit_id();

    // Without .git the folder is still there but git can no longer read it, which makes the second
    // load fail after a good one.
    std::filesystem::remove_all(repo.path() / ".git");
    reload_tab(tab, [] {});
    wait_for_load(tab, settings);
    ASSERT_TRUE(tab.load_error);
    EXPECT_FALSE(tab.load_error->empty());
    // The error stands beside the old data: the commit list and the selection remain usable.
    ASSERT_TRUE(tab.snapshot);
    EXPECT_EQ(tab.snapshot->commits.size(), 1u);
    EXPECT_EQ(*tab.selection.commit_id(), selected);
}

TEST(RepoTab, RepositoryWithoutCommits) {
    GitRepo repo;
    repo.write("a.txt", "a\n");
    const Config settings = default_config();
    auto tab = new_repo_tab(repo.path());
    reload_tab(tab, [] {});
    wait_for_load(tab, settings);
    ASSERT_TRUE(tab.snapshot);
    // A repository with no commits is a successful load with nothing to select, even though it has
    // an untracked file.
    EXPECT_TRUE(tab.selection.is_none());
    EXPECT_FALSE(tab.details);
    EXPECT_FALSE(tab.load_error);
}

TEST(RepoTab, LoaderThatEndsWithoutAResultBecomesAnError) {
    const Config settings = default_config();
    auto tab = new_repo_tab("/nowhere");
    {
        // The channel is made by hand in place of a real load. Both ends live in this scope, and
        // moving the receiver into the tab lets it outlive the sender.
        auto [sender, receiver] = make_channel<LoadResult>();
        tab.loader = std::move(receiver);
        // With no reload queued, the poll has no reason to start another load, so loading() can be
        // expected to end as false.
        tab.reload_pending = false;
    }  // the sending side is gone without a message
    poll_tab_loader(tab, [] {}, settings);
    EXPECT_FALSE(tab.loading());
    EXPECT_EQ(tab.load_error, std::optional<std::string>(make_load_failure_error()));
}

}  // namespace
}  // namespace quorvane
