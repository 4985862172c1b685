/*
 * Loads whole snapshots of throwaway repositories and checks how commits, status, refs and graph
 * rows fit together, including the extra graph row that uncommitted changes add. Further tests
 * cover failing readers, a longer page built from an earlier snapshot's commits and tips, and the
 * loader function, which sends its result through a channel and then calls back for a redraw.
 */
#include "engine/repo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <thread>

#include "fixtures/git_repo.h"
#include "fixtures/scoped_env.h"

namespace quorvane {
namespace {

using testing::GitRepo;

TEST(BuildSnapshot, ReadsEverythingOfARepository) {
    GitRepo repo;
    repo.commit("one");
    std::string head = repo.commit("two");
    repo.branch("topic");
    repo.tag("v1");
    auto snapshot = build_snapshot(repo.path(), HistoryQuery{});
    ASSERT_TRUE(snapshot) << snapshot.error();
    ASSERT_EQ(snapshot->commits.size(), 2u);
    EXPECT_EQ(snapshot->commits[0].id, head);
    // A clean work tree has no uncommitted row.
    EXPECT_TRUE(snapshot->status.empty());
    ASSERT_EQ(snapshot->graph.size(), 2u);
    EXPECT_EQ(snapshot->graph[0].node_color, lane_palette[0]);
    EXPECT_EQ(snapshot->refs.head_branch, "main");
    EXPECT_EQ(snapshot->refs.local_branches.size(), 2u);
    EXPECT_EQ(snapshot->refs.tags, std::vector<std::string>{"v1"});
    EXPECT_EQ(snapshot->identity, (GitIdentity{"Quorvane Test", "test@example.com"}));
    EXPECT_EQ(snapshot->operation, OperationState::None);
    EXPECT_FALSE(snapshot->has_more);
    EXPECT_TRUE(std::regex_match(snapshot->loaded_at, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4})")))
        << snapshot->loaded_at;

    // has_more says that the page is full, not that a further commit was seen: two commits under a
    // limit of 2 report more although none is left.
    HistoryQuery exact;
    exact.max_count = 2;
    EXPECT_TRUE(build_snapshot(repo.path(), exact)->has_more);
}

TEST(BuildSnapshot, EmptyRepositoryWithNewFilesHasAnUncommittedRowWithoutParents) {
    GitRepo repo;
    repo.write("new file.txt", "x");
    auto snapshot = build_snapshot(repo.path(), HistoryQuery{});
    ASSERT_TRUE(snapshot) << snapshot.error();
    EXPECT_TRUE(snapshot->commits.empty());
    ASSERT_EQ(snapshot->status.size(), 1u);
    ASSERT_EQ(snapshot->graph.size(), 1u);
    GraphRow row = snapshot->graph[0];
    EXPECT_EQ(row.node_color, uncommitted_lane_color);
    ASSERT_EQ(row.cells.size(), 1u);
    // Without a commit there is no parent to draw a line to, so the row's one cell has an empty
    // target.
    EXPECT_EQ(row.cells[0].target_id, "");
    EXPECT_FALSE(snapshot->has_more);
    HistoryQuery none;
    none.max_count = 0;
    // A limit of 0 is already full with 0 commits, so even an empty repository reports more.
    EXPECT_TRUE(build_snapshot(repo.path(), none)->has_more);
}

TEST(BuildSnapshot, MergeInProgressGivesTheUncommittedRowEveryParent) {
    GitRepo repo;
    repo.commit("base", {{"f.txt", "base\n"}});
    repo.checkout_new("topic");
    std::string theirs = repo.commit("topic", {{"f.txt", "topic\n"}});
    repo.checkout("main");
    std::string ours = repo.commit("main", {{"f.txt", "main\n"}});
    // Both branches changed the same line of f.txt, so the merge has to stop on a conflict. Had it
    // succeeded, there would be a merge commit and no uncommitted row to check.
    ASSERT_FALSE(repo.try_git({"merge", "topic"}));
    auto snapshot = build_snapshot(repo.path(), HistoryQuery{});
    ASSERT_TRUE(snapshot) << snapshot.error();
    EXPECT_EQ(snapshot->operation, OperationState::Merge);
    // HEAD comes first and the merged commit after it, and the row's cells keep that order.
    EXPECT_EQ(collect_uncommitted_parents(snapshot->refs.head_commit, repo.path()),
              (std::vector<std::string>{ours, theirs}));
    GraphRow row = snapshot->graph[0];
    ASSERT_EQ(row.cells.size(), 2u);
    EXPECT_EQ(row.cells[0].target_id, ours);
    EXPECT_EQ(row.cells[1].target_id, theirs);
    EXPECT_EQ(row.cells[1].color, uncommitted_lane_color);
    EXPECT_EQ(snapshot->graph.size(), snapshot->commits.size() + 1);
}

TEST(BuildSnapshot, ReportsTheFirstFailingReader) {
    testing::TempDir outside;
    auto not_a_repo = build_snapshot(outside.path(), HistoryQuery{});
    ASSERT_FALSE(not_a_repo);
    EXPECT_NE(not_a_repo.error().find("not a git repository"), std::string::npos) << not_a_repo.error();

    // Without git on the search path the history reader's start failure is the load's error.
    std::string saved = getenv("PATH") ? getenv("PATH") : "";
    quorvane::testing::set_env("PATH", "/nonexistent-quorvane-bin");
    auto no_git = build_snapshot(outside.path(), HistoryQuery{});
    // PATH is restored before the next ASSERT, which returns from the test on failure and would
    // leave later tests in this process without git. The old value was copied because getenv's
    // pointer may not outlive the change.
    quorvane::testing::set_env("PATH", saved.c_str());
    ASSERT_FALSE(no_git);
    EXPECT_EQ(no_git.error().rfind("Não foi possível executar o git: ", 0), 0u) << no_git.error();

    // Only the status fails: its error is the load's, and nothing else is delivered.
    GitRepo repo;
    repo.commit("one");
    // History and refs can be read without the index, but status cannot.
    std::ofstream(std::filesystem::path(repo.git_dir()) / "index", std::ios::trunc) << "garbage";
    auto broken = build_snapshot(repo.path(), HistoryQuery{});
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("index"), std::string::npos) << broken.error();
}

// A longer page after an earlier one lists the same as a whole load of it; it keeps the earlier
// commits only while nothing the log starts from moved.
TEST(BuildNextPage, ListsWhatAWholeLoadListsKeepingTheEarlierPageOnlyWhileNothingMoved) {
    struct Case {
        const char* name;
        void (*change)(GitRepo&);
        bool kept;
    };
    // The commits are c0 to c5 with topic on c3, and the first page holds c5, c4 and c3. The tag
    // case moves no branch, yet a kept page would show c4 without its tag. Moving topic back to c1
    // leaves the commit order alone but takes the label off c3.
    const Case cases[] = {
        {"nothing moved", [](GitRepo&) {}, true},
        {"a new commit", [](GitRepo& r) { r.commit("seven"); }, false},
        {"a tag on a listed commit", [](GitRepo& r) { r.tag("v1", "HEAD~1"); }, false},
        {"a branch moved back", [](GitRepo& r) { r.git({"branch", "-f", "topic", "HEAD~4"}); }, false},
        {"HEAD elsewhere", [](GitRepo& r) { r.git({"checkout", "-q", "--detach", "HEAD~5"}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GitRepo repo;
        for (int i = 0; i < 6; ++i) repo.commit("c" + std::to_string(i));
        repo.branch("topic", "HEAD~2");
        HistoryQuery query;
        query.max_count = 3;
        auto first = build_snapshot(repo.path(), query);
        ASSERT_TRUE(first.ok());
        ASSERT_EQ(first->commits.size(), 3u);
        c.change(repo);

        // The limit covers the earlier page too, so 5 asks for two commits beyond the first 3.
        query.max_count = 5;
        auto page = build_next_page(repo.path(), query, first->commits, first->tips);
        auto whole = build_snapshot(repo.path(), query);
        ASSERT_TRUE(page.ok() && whole.ok());
        ASSERT_EQ(page->commits.size(), whole->commits.size());
        for (std::size_t i = 0; i < page->commits.size(); ++i) {
            EXPECT_EQ(page->commits[i].id, whole->commits[i].id) << i;
            EXPECT_EQ(page->commits[i].refs, whole->commits[i].refs) << i;
        }
        EXPECT_EQ(page->has_more, whole->has_more);
        EXPECT_EQ(page->graph.size(), whole->graph.size());
        EXPECT_EQ(page->graph.rows(0, 5), whole->graph.rows(0, 5));
        // Equal storage shows that the earlier commits were reused; matching ids alone could not
        // tell reuse from a fresh read.
        EXPECT_EQ(page->commits[0].storage == first->commits[0].storage, c.kept);
    }
}

TEST(RunRepoLoadThread, SendsOneResultThenAsksForARedraw) {
    GitRepo repo;
    repo.commit("one");
    auto [sender, receiver] = make_channel<RepoLoadResult>();
    std::atomic<int> redraws = 0;
    // The sender moves into the thread and is gone once the load ends, which is why the receiver
    // then reports disconnected. The counter is atomic because the callback runs on the loader's
    // thread.
    std::thread loader(run_repo_load_thread, std::move(sender), repo.path(), HistoryQuery{}, [&] { ++redraws; });
    // Joining first means that the result is already waiting when try_receive looks for it.
    loader.join();
    auto result = receiver.try_receive();
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->ok());
    EXPECT_EQ((*result)->commits.size(), 1u);
    EXPECT_TRUE(receiver.disconnected());
    EXPECT_EQ(redraws, 1);

    // A tab that dropped its receiver: the load ends quietly and still asks for a redraw.
    auto [orphan, gone] = make_channel<RepoLoadResult>();
    gone.close();
    run_repo_load_thread(std::move(orphan), repo.path(), HistoryQuery{}, [&] { ++redraws; });
    EXPECT_EQ(redraws, 2);
}

}  // namespace
}  // namespace quorvane
