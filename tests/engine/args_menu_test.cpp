// The builders of the menus' and context menus' commands, as a table, and the ones that name
// remotes and branches run by real git with names that begin with "-".
#include <gtest/gtest.h>

#include "engine/args.h"
#include "engine/runner.h"
#include "fixtures/git_repo.h"

namespace quorvane {
namespace {

using testing::GitRepo;
using V = ArgVector;

// Checks the menu command builders in two ways: a table compares vectors word for word without
// starting git, and two further tests run built commands in real repositories. In those runs the
// order of steps counts, because a later step uses the tag, upstream or conflict that an earlier
// one left. A second remote name that begins with "-" points at the same bare repository as
// origin, so its effect can be read there.
TEST(MenuArgs, Vectors) {
    struct Case {
        const char* name;
        V actual;
        V expected;
    };
    // Where a vector has "--", options stand before it and names after it, so "-r" or "-b" reaches
    // git as a name. Pushed branches and tags are written as full refs: topic to feature/x becomes
    // refs/heads/topic:refs/heads/feature/x, which can't be confused with a tag of the same name.
    const Case cases[] = {
        {"push tag", build_push_tag_args("origin", "v1"), {"push", "--progress", "--", "origin", "refs/tags/v1"}},
        {"fetch one remote", build_fetch_remote_args("-r"), {"fetch", "--progress", "--", "-r"}},
        {"remove remote", build_remove_remote_args("-r"), {"remote", "remove", "--", "-r"}},
        {"drop stash", build_stash_drop_args("stash@{1}"), {"stash", "drop", "stash@{1}"}},
        {"update submodule", build_submodule_update_args("lib/a b"),
         {"submodule", "update", "--init", "--recursive", "--", "lib/a b"}},
        {"push to upstream", build_push_branch_args("origin", "topic", "feature/x", false),
         {"push", "--progress", "--", "origin", "refs/heads/topic:refs/heads/feature/x"}},
        {"push and track", build_push_branch_args("origin", "-b", "-b", true),
         {"push", "--progress", "--set-upstream", "--", "origin", "refs/heads/-b:refs/heads/-b"}},
        {"set upstream", build_set_upstream_args("-b", "origin/main"),
         {"branch", "--set-upstream-to=origin/main", "--", "-b"}},
        {"unset upstream", build_set_upstream_args("main", std::nullopt), {"branch", "--unset-upstream", "--", "main"}},
        {"continue rebase", build_operation_step_args("rebase", false), {"rebase", "--continue"}},
        {"abort cherry-pick", build_operation_step_args("cherry-pick", true), {"cherry-pick", "--abort"}},
        {"abort merge", build_operation_step_args("merge", true), {"merge", "--abort"}},
        {"remove files", build_remove_files_args({"a", "-b"}, false), {"rm", "-r", "-q", "--", "a", "-b"}},
        {"stop tracking", build_remove_files_args({"a"}, true), {"rm", "--cached", "-r", "-q", "--", "a"}},
        {"lfs install", build_lfs_args(LfsCommand::Install), {"lfs", "install", "--local"}},
        {"lfs pull", build_lfs_args(LfsCommand::Pull), {"lfs", "pull"}},
        {"lfs fetch", build_lfs_args(LfsCommand::Fetch), {"lfs", "fetch"}},
        {"lfs checkout", build_lfs_args(LfsCommand::Checkout), {"lfs", "checkout"}},
        {"lfs prune", build_lfs_args(LfsCommand::Prune), {"lfs", "prune"}},
        {"lfs track", build_lfs_track_args("big.bin"), {"lfs", "track", "--filename", "--", "big.bin"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;

    // The checkout alone leaves the path marked as unmerged; adding it afterwards records the
    // conflict as resolved. -f lets the add through for an ignored path too.
    EXPECT_EQ(build_resolve_conflict_commands("a.txt", false),
              (CommandList{{"checkout", "--ours", "--", "a.txt"}, {"add", "-f", "--", "a.txt"}}));
    // The flag swaps --ours for --theirs; only the first command is compared here.
    EXPECT_EQ(build_resolve_conflict_commands("a.txt", true).front(), (V{"checkout", "--theirs", "--", "a.txt"}));
}

// Reports a failed command with git's own text, but returns only from here, so the calling test
// goes on.
void run(const std::filesystem::path& folder, const V& args) {
    auto result = run_git(folder, args);
    ASSERT_TRUE(result.ok()) << args.front() << ": " << result.error();
}

TEST(MenuArgsWithGit, OptionLikeRemoteAndBranchStayNames) {
    GitRepo repo;
    repo.commit("base");
    GitRepo& bare = repo.add_bare_remote("origin");
    repo.git({"remote", "add", "--", "-mirror", bare.path().string()});
    repo.tag("v1");

    run(repo.path(), build_push_tag_args("-mirror", "v1"));
    EXPECT_EQ(bare.git_line({"tag", "--list"}), "v1");
    // The last argument asks for tracking, so one push both sends main and records "-mirror/main"
    // as its upstream.
    run(repo.path(), build_push_branch_args("-mirror", "main", "main", true));
    EXPECT_EQ(repo.git_line({"rev-parse", "--abbrev-ref", "main@{upstream}"}), "-mirror/main");
    run(repo.path(), build_set_upstream_args("main", std::nullopt));
    // The lookup has to fail once the upstream is unset, so it goes through run_git, whose result
    // can be checked for failure.
    EXPECT_FALSE(run_git(repo.path(), {"rev-parse", "--abbrev-ref", "main@{upstream}"}).ok());
    run(repo.path(), build_fetch_remote_args("-mirror"));
    // Needs the tracking ref refs/remotes/-mirror/main, which the push and the fetch above leave
    // behind. The upstream is joined to its option with "=", so its leading "-" isn't read as an
    // option.
    run(repo.path(), build_set_upstream_args("main", "-mirror/main"));
    EXPECT_EQ(repo.git_line({"rev-parse", "--abbrev-ref", "main@{upstream}"}), "-mirror/main");
    run(repo.path(), build_remove_remote_args("-mirror"));
    EXPECT_EQ(repo.git_line({"remote"}), "origin");
}

TEST(MenuArgsWithGit, ResolvingAConflictTakesOneSide) {
    GitRepo repo;
    repo.commit("base", {{"a.txt", "base\n"}});
    repo.checkout_new("other");
    repo.commit("theirs", {{"a.txt", "theirs\n"}});
    repo.checkout("main");
    repo.commit("ours", {{"a.txt", "ours\n"}});
    // Both branches changed the same line of a.txt since base, so the merge stops with a conflict,
    // and git reports that as a failure.
    EXPECT_FALSE(run_git(repo.path(), {"merge", "other"}).ok());
    // true takes the side being merged in, here the branch other. The order matters: the file is
    // replaced first, then staged.
    for (const V& args : build_resolve_conflict_commands("a.txt", true)) run(repo.path(), args);
    EXPECT_EQ(repo.read("a.txt"), "theirs\n");
    // No "U" is left, so the conflict is resolved; "M" in the first column is the staged
    // difference from our own version in HEAD.
    EXPECT_EQ(repo.git_line({"status", "--porcelain"}), "M  a.txt");
    // Nothing was committed, so the merge is still in progress and can be aborted, which brings
    // back the version in HEAD.
    run(repo.path(), build_operation_step_args("merge", true));
    EXPECT_EQ(repo.read("a.txt"), "ours\n");
}

}  // namespace
}  // namespace quorvane
