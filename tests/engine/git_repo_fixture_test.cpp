/*
 * Asks git itself what the repository fixture's helper calls have produced, since other tests rely
 * on them. One test compares two separate repositories, and the other grows a single repository
 * step by step, so its later checks depend on the branches and commits made before them.
 */
#include "fixtures/git_repo.h"

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

TEST(GitRepoFixture, CommitsAreReproducible) {
    GitRepo a, b;
    // A commit's id covers its author, committer and both dates, so the ids match only if the
    // fixture fixes these as well as the content.
    EXPECT_EQ(a.commit("one", {{"x.txt", "1"}}), b.commit("one", {{"x.txt", "1"}}));
    EXPECT_EQ(a.git_line({"log", "-1", "--format=%an <%ae> %ci|%cn %ct"}),
              "Quorvane Test <test@example.com> 2024-01-01 12:01:00 +0000|Quorvane Test 1704110460");
    // The global configuration is the fixture's own, under its private HOME.
    EXPECT_NE(a.git_line({"config", "--global", "--list", "--show-origin"}).find(getenv("HOME")), std::string::npos);
}

TEST(GitRepoFixture, BuildsEveryKindOfReference) {
    GitRepo repo;
    repo.commit("base");
    repo.checkout_new("topic");
    repo.commit("on topic");
    repo.checkout("main");
    repo.commit("on main");
    std::string merge = repo.merge("topic", "Merge topic");
    // With --parents git prints the merge and its two parents: three 40-digit ids and two spaces,
    // 122 characters.
    EXPECT_EQ(repo.git_line({"rev-list", "--parents", "-1", merge}).size(), 3 * 40 + 2);
    repo.tag("v1");
    repo.annotated_tag("v2", "release");
    repo.stash("work in progress");
    EXPECT_EQ(repo.git_line({"stash", "list", "--format=%gs"}), "On main: work in progress");

    GitRepo& origin = repo.add_bare_remote();
    repo.push("origin", "main");
    EXPECT_EQ(origin.git_line({"rev-parse", "main"}), repo.head());
    EXPECT_EQ(repo.git_line({"rev-parse", "--abbrev-ref", "main@{upstream}"}), "origin/main");

    GitRepo library;
    library.commit("library");
    repo.add_submodule(library, "libs/library");
    EXPECT_EQ(repo.git_line({"config", "--file", ".gitmodules", "submodule.libs/library.path"}), "libs/library");

    auto linked = repo.scratch_folder("linked");
    repo.add_worktree(linked / "wt", "feature");
    EXPECT_NE(repo.git({"worktree", "list"}).find("[feature]"), std::string::npos);
}

}  // namespace
}  // namespace quorvane::testing
