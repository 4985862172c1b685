/*
 * Builds throwaway git repositories through the GitRepo fixture, loads them with load_refs and
 * compares the returned RepoRefs with what was set up. Setup steps depend on their order, since
 * later git commands use the commits and tracking refs that earlier ones left. The last three
 * tests feed literal text or a hand-filled RepoRefs to the parsers and list helpers, so they need
 * no repository.
 */
#include "engine/refs.h"

#include <gtest/gtest.h>

#include "fixtures/git_repo.h"
#include "base/paths.h"
#include "engine/runner.h"

namespace quorvane {
namespace {

using testing::GitRepo;
using Strings = std::vector<std::string>;

// The result points into refs, so it is valid only while that RepoRefs lives; nullptr means that
// no branch has the name.
const LocalBranch* branch_named(const RepoRefs& refs, const std::string& name) {
    for (const auto& b : refs.local_branches)
        if (b.name == name) return &b;
    return nullptr;
}

TEST(LoadRefs, ReadsBranchesUpstreamsTagsRemotesAndStashes) {
    GitRepo repo;
    repo.commit("one");
    GitRepo& origin = repo.add_bare_remote("origin");
    repo.push("origin", "main");
    repo.commit("two");
    repo.commit("three");
    // origin/main moves on without us: 2 ahead, 1 behind.
    origin.git({"update-ref", "refs/heads/main", repo.git_line({"rev-parse", "HEAD~2"})});
    repo.git({"fetch", "-q", "origin"});
    // commit-tree writes a commit without moving a branch, so the remote gains a child of "one"
    // while local main stays on "three". From that fork main alone has "two" and "three" and
    // origin/main alone has "theirs", hence 2 ahead and 1 behind.
    std::string other = repo.git_line({"commit-tree", "-p", "origin/main", "-m", "theirs", "HEAD^{tree}"});
    repo.git({"push", "-q", "origin", other + ":refs/heads/main"});
    repo.git({"fetch", "-q", "origin"});
    repo.branch("no-upstream");
    repo.branch("gone");
    // -u records the upstream in the config. Deleting the remote branch removes the tracking ref
    // but not that record, so the branch is left with an upstream setting that leads nowhere.
    repo.git({"push", "-q", "-u", "origin", "gone"});
    repo.git({"push", "-q", "origin", "--delete", "gone"});
    repo.git({"fetch", "-q", "--prune", "origin"});
    repo.tag("v1.0");
    repo.annotated_tag("v2.0", "second");
    repo.stash("first stash");
    repo.stash("second stash");
    repo.add_remote("spaced", "/tmp/a folder with spaces/repo.git");

    auto refs = load_refs(repo.path());
    ASSERT_TRUE(refs) << refs.error();
    EXPECT_EQ(refs->head_branch, "main");
    EXPECT_EQ(refs->head_commit, repo.head());

    const LocalBranch* main = branch_named(*refs, "main");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->commit_id, repo.head());
    EXPECT_EQ(main->upstream, "origin/main");
    EXPECT_EQ(main->push_target, (PushTarget{"origin", "main"}));
    EXPECT_EQ(main->ahead, 2u);
    EXPECT_EQ(main->behind, 1u);

    const LocalBranch* none = branch_named(*refs, "no-upstream");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->upstream, std::nullopt);
    EXPECT_EQ(none->push_target, std::nullopt);

    const LocalBranch* gone = branch_named(*refs, "gone");
    ASSERT_TRUE(gone);
    // A configured upstream whose tracking ref has gone reads as no upstream with zero counts, yet
    // the push target survives.
    EXPECT_EQ(gone->upstream, std::nullopt);
    EXPECT_EQ(gone->ahead, 0u);
    EXPECT_EQ(gone->behind, 0u);
    EXPECT_EQ(gone->push_target, (PushTarget{"origin", "gone"}));

    EXPECT_EQ(refs->remote_branches, (Strings{"origin/main"}));
    EXPECT_EQ(refs->tags, (Strings{"v1.0", "v2.0"}));
    ASSERT_EQ(refs->remotes.size(), 2u);
    EXPECT_EQ(refs->remotes[0], (Remote{"origin", origin.path().string()}));
    EXPECT_EQ(refs->remotes[1], (Remote{"spaced", "/tmp/a folder with spaces/repo.git"}));
    ASSERT_EQ(refs->stashes.size(), 2u);
    // Stashes come newest first, so the second one made has selector 0.
    EXPECT_EQ(refs->stashes[0], (Stash{"stash@{0}", "On main: second stash"}));
    EXPECT_EQ(refs->stashes[1].selector, "stash@{1}");
    ASSERT_EQ(refs->worktrees.size(), 1u);
    EXPECT_TRUE(refs->worktrees[0].is_current);
    EXPECT_TRUE(refs->submodules.empty());
}

TEST(LoadRefs, EmptyRepositoryAndDetachedHead) {
    GitRepo empty;
    auto unborn = load_refs(empty.path());
    ASSERT_TRUE(unborn) << unborn.error();
    // HEAD already names main before the first commit, so there is a branch name without a commit
    // id or a local branch.
    EXPECT_EQ(unborn->head_branch, "main");
    EXPECT_EQ(unborn->head_commit, std::nullopt);
    EXPECT_TRUE(unborn->local_branches.empty());

    GitRepo repo;
    repo.commit("one");
    repo.commit("two");
    repo.branch("feature");
    // Checking out a commit detaches HEAD, so no branch is current and the list below leaves
    // neither of them out.
    repo.checkout("HEAD~1");
    auto detached = load_refs(repo.path());
    ASSERT_TRUE(detached);
    EXPECT_EQ(detached->head_branch, std::nullopt);
    EXPECT_EQ(find_current_local_branch(*detached), std::nullopt);
    auto items = list_remote_branches_without_head(*detached);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (DeleteBranchItem{"feature", false, false}));
    EXPECT_EQ(items[1], (DeleteBranchItem{"main", false, false}));
}

TEST(LoadRefs, FailsOnlyOutsideARepository) {
    testing::TempDir outside;
    auto refs = load_refs(outside.path());
    ASSERT_FALSE(refs);
    EXPECT_NE(refs.error().find("not a git repository"), std::string::npos) << refs.error();
}

TEST(LoadRefs, SubmodulesAndWorktrees) {
    GitRepo library;
    library.commit("library");
    GitRepo repo;
    repo.commit("one");
    repo.add_submodule(library, "libs/with space");
    auto linked = repo.scratch_folder("linked");
    repo.add_worktree(linked / "feature", "feature");
    repo.add_worktree(linked / "doomed", "doomed");
    // The folder is deleted without telling git, which keeps its record of the worktree and
    // reports it as prunable.
    std::filesystem::remove_all(linked / "doomed");

    auto refs = load_refs(repo.path());
    ASSERT_TRUE(refs) << refs.error();
    EXPECT_EQ(refs->submodules, (Strings{"libs/with space"}));
    ASSERT_EQ(refs->worktrees.size(), 3u);
    // Git lists the main worktree first from wherever it is run, so index 0 is repo here and in
    // the load from the linked folder below.
    EXPECT_EQ(refs->worktrees[0].path, repo.path());
    EXPECT_TRUE(refs->worktrees[0].is_current);
    EXPECT_FALSE(refs->worktrees[0].prunable);
    auto of_branch = [](const RepoRefs& r, const std::string& name) -> const Worktree* {
        for (const auto& w : r.worktrees)
            if (w.branch == name) return &w;
        return nullptr;
    };
    const Worktree* feature = of_branch(*refs, "feature");
    const Worktree* doomed = of_branch(*refs, "doomed");
    ASSERT_TRUE(feature && doomed);
    EXPECT_FALSE(feature->is_current);
    EXPECT_FALSE(feature->prunable);
    EXPECT_TRUE(doomed->prunable);

    auto elsewhere = find_worktree_of_branch(*refs, "feature");
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->path, normalize_path_lexically(linked / "feature"));
    // main is checked out as well, but in the worktree the refs were loaded from, which does not
    // count.
    EXPECT_FALSE(find_worktree_of_branch(*refs, "main"));

    // Seen from the linked worktree, that one is current.
    auto from_linked = load_refs(linked / "feature");
    ASSERT_TRUE(from_linked);
    EXPECT_FALSE(from_linked->worktrees[0].is_current);
    EXPECT_TRUE(of_branch(*from_linked, "feature")->is_current);
}

// A count that does not parse or fit in 32 bits reads as 0 instead of failing: 4294967295 still
// fits, 99999999999 does not, and "3x" is not read as 3. A leading plus is accepted, a minus is
// not.
TEST(ParseAheadBehind, ReadsOnlyPlainUnsignedCounts) {
    struct Case {
        const char* track;
        std::uint32_t ahead, behind;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"[ahead 3, behind 12]", 3, 12},
             {"[behind 2]", 0, 2},
             {"[ahead 99999999999]", 0, 0},
             {"[ahead 4294967295]", 4294967295u, 0},
             {"[ahead +5]", 5, 0},
             {"[ahead -1]", 0, 0},
             {"[ahead +]", 0, 0},
             {"[ahead 3x]", 0, 0},
             {"[gone]", 0, 0},
             {"", 0, 0},
         }) {
        auto [ahead, behind] = parse_ahead_behind(c.track);
        EXPECT_EQ(ahead, c.ahead) << c.track;
        EXPECT_EQ(behind, c.behind) << c.track;
    }
}

TEST(ParseWorktreeList, ReadsRecordsAndDropsABareMain) {
    using namespace std::string_literals;
    // The s suffix keeps the literal's full length; as a C string it would end at the first NUL.
    // One NUL ends an attribute, and a second closes the record.
    std::string z = "worktree /srv/main.git\0bare\0\0"s +
                    "worktree /srv/wt//one/\0HEAD abc\0branch refs/heads/one\0locked reason\0\0"s +
                    "worktree /srv/two\0HEAD def\0detached\0prunable gitdir file points nowhere\0\0"s;
    auto list = parse_worktree_list(z, '\0');
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, std::filesystem::path("/srv/wt/one"));
    EXPECT_EQ(list[0].head, "abc");
    EXPECT_EQ(list[0].branch, "one");
    EXPECT_TRUE(list[0].locked);
    EXPECT_FALSE(list[0].prunable);
    EXPECT_EQ(list[1].branch, std::nullopt);
    EXPECT_TRUE(list[1].prunable);

    // An attribute before the first worktree line belongs to no record and is dropped, a ref
    // outside refs/heads/ gives no branch, and the last record counts although no blank line
    // closes it.
    auto lines = parse_worktree_list("HEAD ignored\nworktree /a\nbranch refs/remotes/x\n\nworktree /b\nlocked\n", '\n');
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].branch, std::nullopt);
    EXPECT_TRUE(lines[1].locked);
}

TEST(ListRemoteBranchesWithoutHead, SkipsTheCurrentBranchAndSymbolicHeads) {
    RepoRefs refs;
    refs.head_branch = "main";
    refs.local_branches = {{"main", "1", {}, {}, 0, 0}, {"topic", "2", {}, {}, 0, 0}};
    refs.remote_branches = {"origin/HEAD", "origin/main"};
    auto items = list_remote_branches_without_head(refs);
    // main is left out as the current branch, but its remote counterpart origin/main stays. Local
    // branches come before remote ones, and the first flag is true for the remote one.
    EXPECT_EQ(items, (std::vector<DeleteBranchItem>{{"topic", false, false}, {"origin/main", true, false}}));
    auto current = find_current_local_branch(refs);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->commit_id, "1");
}

}  // namespace
}  // namespace quorvane
