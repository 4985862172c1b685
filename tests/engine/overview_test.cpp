/*
 * Compares the summary read from a repository with a hand-filled RepoOverview, then checks the
 * cache that gathers such summaries while the caller goes on. The cache tests call
 * refresh_overviews, which may start a worker, and then drain_overviews again and again, which
 * brings results into the cache's map, until running() turns false. The time is an argument of
 * refresh_overviews, so ageing is tested without waiting for it.
 */
#include "engine/overview.h"

#include <gtest/gtest.h>

#include <thread>

#include "fixtures/git_repo.h"

using namespace quorvane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using quorvane::testing::GitRepo;

TEST(RepoOverview, SummarisesBranchAheadCountAndChanges) {
    GitRepo upstream;
    upstream.commit("first", {{"a.txt", "a\n"}, {"b.txt", "b\n"}, {"c.txt", "c\n"}});
    upstream.add_bare_remote("origin");
    // The push comes before the second and third commits, so those two are the ones the remote
    // branch lacks.
    upstream.push("origin", "main");
    upstream.commit("second");
    upstream.commit("third");
    upstream.write("a.txt", "changed\n");
    upstream.write("b.txt", "changed\n");
    // git mv stages the rename while the two edits stay unstaged, so the count has to cover both
    // the index and the work tree.
    upstream.git({"mv", "c.txt", "moved.txt"});
    for (const char* name : {"new1.txt", "new2.txt", "new3.txt"}) upstream.write(name, "new\n");

    RepoOverview expected;
    expected.branch = "main";
    expected.ahead = 2;
    expected.changed = 3;  // two modified files and a rename, counted once
    expected.untracked = 3;
    EXPECT_EQ(read_repo_overview(upstream.path()), expected);
}

TEST(RepoOverview, FallsBackToEmptyValuesWhereGitHasNoAnswer) {
    GitRepo no_upstream;
    no_upstream.commit("first");
    RepoOverview clean;
    clean.branch = "main";
    EXPECT_EQ(read_repo_overview(no_upstream.path()), clean);

    // A detached HEAD is on no branch, so even the branch name falls back to empty.
    no_upstream.git({"checkout", "-q", "--detach"});
    EXPECT_EQ(read_repo_overview(no_upstream.path()), RepoOverview{});

    GitRepo unborn;
    unborn.write("x.txt", "x\n");
    RepoOverview fresh;
    fresh.branch = "main";  // HEAD names the branch before its first commit
    fresh.untracked = 1;
    EXPECT_EQ(read_repo_overview(unborn.path()), fresh);

    // A folder that exists without being a repository gives plain defaults; only a path that is
    // not there sets the missing flag.
    quorvane::testing::TempDir plain;
    EXPECT_EQ(read_repo_overview(plain.path()), RepoOverview{});

    RepoOverview missing;
    missing.missing = true;
    EXPECT_EQ(read_repo_overview(plain / "deleted"), missing);
}

namespace {

void drain_until_idle(OverviewCache& cache) {
    // The deadline turns a worker that never finishes into a failed check instead of a hung test.
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (cache.running() && std::chrono::steady_clock::now() < deadline) {
        drain_overviews(cache);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_FALSE(cache.running());
}

}  // namespace

TEST(RepoOverview, RefreshesTheCacheForNewPathsAndEveryThirtySeconds) {
    GitRepo a;
    a.commit("first");
    GitRepo b;
    b.commit("first");
    OverviewCache cache;
    auto t0 = std::chrono::steady_clock::now();
    int redraws = 0;
    auto redraw = [&] { ++redraws; };

    refresh_overviews(cache, redraw, {}, t0);
    EXPECT_FALSE(cache.running()) << "an empty list starts nothing";

    refresh_overviews(cache, redraw, {a.path().native()}, t0);
    // This holds however fast the worker is, because results that are not yet drained keep the
    // cache running.
    EXPECT_TRUE(cache.running());
    // A path added while a worker runs waits for the next worker.
    refresh_overviews(cache, redraw, {a.path().native(), b.path().native()}, t0);
    drain_until_idle(cache);
    EXPECT_EQ(cache.overviews.size(), 1u);
    EXPECT_EQ(cache.overviews.at(a.path().native()).branch, "main");
    EXPECT_EQ(redraws, 1);

    // One second is far from stale: the path of b, absent from the map, is what starts this
    // worker.
    refresh_overviews(cache, redraw, {a.path().native(), b.path().native()}, t0 + 1s);
    EXPECT_TRUE(cache.running());
    drain_until_idle(cache);
    EXPECT_EQ(cache.overviews.size(), 2u);

    refresh_overviews(cache, redraw, {a.path().native(), b.path().native()}, t0 + 29s);
    EXPECT_FALSE(cache.running()) << "complete and fresh";

    a.write("dirty.txt", "x\n");
    // This is 32 seconds after the first refresh and 31 after the second, so the entries are stale
    // counted from either.
    refresh_overviews(cache, redraw, {a.path().native(), b.path().native()}, t0 + 32s);
    EXPECT_TRUE(cache.running()) << "stale after 30 seconds";
    drain_until_idle(cache);
    EXPECT_EQ(cache.overviews.at(a.path().native()).untracked, 1u);
}

TEST(RepoOverview, ALongListArrivesOverSeveralDrains) {
    OverviewCache cache;
    std::vector<PathText> paths;
    for (int i = 0; i < 50; ++i) paths.push_back("/no/such/folder/" + std::to_string(i));
    refresh_overviews(cache, [] {}, paths, std::chrono::steady_clock::now());
    ASSERT_TRUE(cache.running());
    std::size_t drains = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (cache.running() && std::chrono::steady_clock::now() < deadline) {
        const std::size_t before = cache.overviews.size();
        const bool more = drain_overviews(cache, 8);
        EXPECT_LE(cache.overviews.size() - before, 8u);
        if (more) {
            EXPECT_TRUE(cache.running()) << "results left keep the cache running";
        }
        ++drains;
        if (!more) std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(cache.running());
    EXPECT_EQ(cache.overviews.size(), 50u);
    // Six drains of 8 bring at most 48 results, so 50 need a seventh.
    EXPECT_GE(drains, 7u);
    EXPECT_TRUE(cache.overviews.at(paths[49]).missing);
}
