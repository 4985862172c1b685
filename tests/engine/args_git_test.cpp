// The argument vectors run by real git: working-copy commands, and fetch, push and pull against
// a local bare remote, with names that begin with "-".
#include <gtest/gtest.h>

#include "engine/args.h"
#include "fixtures/git_repo.h"
#include "engine/runner.h"
#include "fixtures/status_entry.h"
#include "engine/status.h"

namespace quorvane {
namespace {

using testing::GitRepo;

// Puts builder output to the test in real repositories and judges it by what git leaves behind:
// status, config, refs and file contents. A test prepares its state with GitRepo's helpers, passes
// the built commands to run_git or a run_all overload, then reads the result back. One overload
// takes plain vectors, the other commands whose paths go in through standard input. Steps inside a
// test build on each other, so a check depends on the state that earlier steps left. The last test
// uses git as the judge of the branch name rule instead.
void run_all(const std::filesystem::path& folder, const CommandList& commands) {
    for (const auto& args : commands) {
        auto result = run_git(folder, args);
        // A fatal assertion returns only from this helper: the remaining commands are skipped,
        // while the calling test goes on to its own checks. args.front() is read only on failure
        // and needs a vector that isn't empty.
        ASSERT_TRUE(result.ok()) << args.front() << ": " << result.error();
    }
}

void run_all(const std::filesystem::path& folder, const std::vector<PathsCommand>& commands) {
    for (const auto& command : commands) {
        // The arguments tell git to read its paths from "-", so they mean nothing without the
        // input that belongs to the same command.
        auto result = run_git_with_input(folder, command.args, command.input);
        ASSERT_TRUE(result.ok()) << command.args.front() << ": " << result.error();
    }
}

// Lists new files one by one instead of folding a new folder into one line, in the format that git
// keeps stable for scripts.
std::string status(GitRepo& repo) { return repo.git({"status", "--porcelain", "--untracked-files=all"}); }

using testing::entry;

TEST(ArgsWithGit, StageUnstageAndDiscard) {
    GitRepo repo;
    repo.commit("base", {{"-n", "n\n"}, {"kept.txt", "k\n"}, {"old name.txt", "r\n"}, {"gone.txt", "g\n"}});
    repo.write("-n", "changed\n");
    repo.remove("gone.txt");
    repo.write("new ä \"q\".txt", "new\n");
    // gone.txt no longer exists on disk, so it has to be recorded as a deletion while the other
    // two are added; one list of paths gives both kinds of command.
    run_all(repo.path(), build_stage_commands(repo.path(), {"-n", "gone.txt", "new ä \"q\".txt"}));
    // The first column is the index, the second the work tree; a letter followed by a blank means
    // staged with nothing left over. Git quotes the last name and writes ä as its two UTF-8 bytes
    // in octal, \303\244.
    EXPECT_EQ(status(repo), "M  -n\nD  gone.txt\nA  \"new \\303\\244 \\\"q\\\".txt\"\n");

    // The flag says that HEAD exists, so the index goes back to it and the files on disk keep
    // their changes: "M " turns into " M", and the added file is untracked again.
    ASSERT_TRUE(run_git(repo.path(), build_unstage_args({"-n", "gone.txt", "new ä \"q\".txt"}, true)).ok());
    EXPECT_EQ(status(repo), " M -n\n D gone.txt\n?? \"new \\303\\244 \\\"q\\\".txt\"\n");
    // The same paths read from standard input; names with "*", ":" or a line feed are taken
    // literally.
    repo.write("*.txt", "star\n");
    // Read as a pattern, this name would mean "x" at the top of the work tree, and "*.txt" would
    // match other files as well.
    repo.write(":(top)x", "magic\n");
    repo.write("line\nfeed", "lf\n");
    run_all(repo.path(), build_stage_commands(repo.path(), {"-n", "gone.txt", "*.txt", ":(top)x", "line\nfeed"}));
    // The length is given because the text holds NUL bytes: 6 + 3 + 8 + 9 + 10 = 36. It has to
    // change with the names. With -z git quotes nothing, and the names come in byte order.
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only", "-z"}), std::string("*.txt\0-n\0:(top)x\0gone.txt\0line\nfeed\0", 36));
    // The optional holds a value because the path list isn't empty. The braces make it a list of
    // one, which selects the overload with standard input.
    run_all(repo.path(), {*build_unstage_command({"-n", "gone.txt", "*.txt", ":(top)x", "line\nfeed"}, true)});
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only"}), "");
    repo.remove("*.txt");
    repo.remove(":(top)x");
    repo.remove("line\nfeed");
    // Unstaging left the index equal to HEAD for these two, so a plain checkout restores them.
    // Only the untracked "new ä" file remains for the discard below.
    repo.git({"checkout", "--", "gone.txt", "-n"});

    // Everything back as in HEAD, also a staged rename and an untracked file.
    repo.git({"mv", "old name.txt", "new name.txt"});
    repo.write("kept.txt", "staged\n");
    repo.git({"add", "kept.txt"});
    repo.write("kept.txt", "staged and changed\n");
    // These entries describe by hand what status would report now, and must match the repository,
    // as the builder gets only them and two flags. The rename carries its old path so that the old
    // file can be brought back.
    const std::vector<StatusEntry> entries = {entry("kept.txt", 'M', 'M'), entry("new name.txt", 'R', ' ', "old name.txt"),
                                              entry("new ä \"q\".txt", '?', '?')};
    run_all(repo.path(), build_discard_commands(entries, true, true));
    // Untracked files would be listed too, so an empty status also shows that "new name.txt" and
    // the untracked file are gone from disk.
    EXPECT_EQ(status(repo), "");
    EXPECT_EQ(repo.read("kept.txt"), "k\n");
    EXPECT_EQ(repo.read("-n"), "n\n");
    EXPECT_EQ(repo.read("old name.txt"), "r\n");

    // Without the staged changes, only the work tree goes back to the index.
    repo.write("kept.txt", "staged\n");
    repo.git({"add", "kept.txt"});
    repo.write("kept.txt", "staged and changed\n");
    run_all(repo.path(), build_discard_commands({entry("kept.txt", 'M', 'M')}, false, true));
    EXPECT_EQ(repo.read("kept.txt"), "staged\n");
    EXPECT_EQ(status(repo), "M  kept.txt\n");
}

TEST(ArgsWithGit, UnstageWithoutCommits) {
    GitRepo repo;
    repo.write("a.txt", "a\n");
    repo.git({"add", "a.txt"});
    // A file staged before the first commit has no earlier version to return to. With false the
    // builder takes it out of the index with rm --cached, and the file stays on disk.
    ASSERT_TRUE(run_git(repo.path(), build_unstage_args({"a.txt"}, false)).ok());
    EXPECT_EQ(status(repo), "?? a.txt\n");
}

TEST(ArgsWithGit, FetchPushAndPullWithABareRemote) {
    GitRepo repo;
    repo.commit("base");
    GitRepo& origin = repo.add_bare_remote("origin");
    // A second name for the same bare repository, so what is pushed through "-r" can be read back
    // in origin.
    repo.git({"remote", "add", "--", "-r", origin.path().string()});

    // A first push that sets the upstream, to a remote whose name begins with "-".
    repo.branch("topic");
    // An empty target means the branch's own name, so main goes to main and topic goes to other.
    // Only main asks for an upstream, which puts the two in separate push commands.
    std::vector<PushBranchItem> items = {{"main", "", true, false, UpstreamTracking::Set},
                                         {"topic", "other", true, false, UpstreamTracking::Leave}};
    run_all(repo.path(), build_push_commands("-r", items, true, false));
    EXPECT_EQ(repo.git_line({"config", "branch.main.remote"}), "-r");
    EXPECT_EQ(origin.git_line({"rev-parse", "refs/heads/other"}), repo.head());

    run_all(repo.path(), build_fetch_commands({"-r", "origin"}, true, false));
    EXPECT_EQ(repo.git_line({"rev-parse", "refs/remotes/-r/main"}), repo.head());

    // Removing the upstream of a branch pushed under its own name unsets it.
    run_all(repo.path(), build_push_commands("-r", {{"main", "", true, true, UpstreamTracking::Remove}}, false, false));
    // git config fails when the key is absent, so the failed read is the proof.
    EXPECT_FALSE(repo.try_git({"config", "branch.main.merge"}).ok());

    // Someone else pushes; pull brings it in.
    GitRepo other;
    other.add_remote("origin", origin.path().string());
    other.git({"fetch", "-q", "origin"});
    // The second repository starts main from the fetched branch, so its commit lies directly on
    // top of repo's base and the pull can fast-forward.
    other.git({"checkout", "-q", "-b", "main", "origin/main"});
    std::string theirs = other.commit("theirs", {{"theirs.txt", "t\n"}});
    other.git({"push", "-q", "origin", "main"});

    // main has lost its upstream by now, so the pull depends on the remote and branch named in the
    // vector.
    auto pull = build_pull_args("origin", "main", {});
    ASSERT_TRUE(pull.ok());
    ASSERT_TRUE(run_git(repo.path(), *pull).ok());
    // Equal hashes mean a fast-forward; a merge commit would have a hash of its own.
    EXPECT_EQ(repo.head(), theirs);

    // A remote named like an option is never handed to git pull.
    auto refused = build_pull_args("-r", "main", {});
    EXPECT_FALSE(refused.ok());
}

TEST(ArgsWithGit, LocalBranchesNamedLikeOptions) {
    GitRepo repo;
    std::string base = repo.commit("base");
    // git branch refuses to create names that begin with "-", so the refs are written directly.
    repo.git({"update-ref", "refs/heads/-x", "HEAD"});
    repo.git({"update-ref", "refs/heads/--force", "HEAD"});
    ASSERT_TRUE(run_git(repo.path(), build_rename_branch_args("-x", "renamed")).ok());
    EXPECT_EQ(repo.git_line({"rev-parse", "refs/heads/renamed"}), base);
    EXPECT_FALSE(repo.try_git({"rev-parse", "--verify", "-q", "refs/heads/-x"}).ok());

    // The branch points at HEAD and so counts as merged, which the unforced delete requires.
    auto deleted = run_git(repo.path(), build_delete_branch_args("--force", false));
    ASSERT_TRUE(deleted.ok()) << deleted.error();
    EXPECT_EQ(repo.git_line({"for-each-ref", "--format=%(refname)", "refs/heads/"}), "refs/heads/main\nrefs/heads/renamed");
}

TEST(ArgsWithGit, MergeStashWorktreeAndCommit) {
    GitRepo repo;
    repo.commit("base", {{"file.txt", "base\n"}});
    repo.checkout_new("feature");
    std::string feature = repo.commit("feature", {{"f.txt", "f\n"}});
    repo.checkout("main");
    // main has no commits of its own since feature was branched off, so the merge only moves it
    // forward to the same hash.
    ASSERT_TRUE(run_git(repo.path(), build_merge_args("feature", true, false, false)).ok());
    EXPECT_EQ(repo.head(), feature);

    repo.write("file.txt", "stashed\n");
    auto pushed = run_git(repo.path(), build_stash_push_args("-work", false, false));
    ASSERT_TRUE(pushed.ok()) << pushed.error();
    EXPECT_EQ(repo.git_line({"stash", "list", "--format=%gs"}), "On main: -work");
    ASSERT_TRUE(run_git(repo.path(), build_stash_apply_args("stash@{0}", true, false)).ok());
    // Stashing had put the file back to "base", so this content can only have come from the stash.
    EXPECT_EQ(repo.read("file.txt"), "stashed\n");

    auto folder = repo.scratch_folder("wt") / "linked tree";
    // A new branch takes two commands: a detached worktree first, then a switch inside the folder
    // which that command created.
    run_all(repo.path(), build_worktree_add_commands("new-branch", folder.string(), true));
    // symbolic-ref fails on a detached HEAD, so this also shows that the second command took
    // effect.
    auto branch = run_git_capture(folder, {"symbolic-ref", "--short", "HEAD"});
    ASSERT_TRUE(branch.ok());
    EXPECT_EQ(*branch, "new-branch\n");

    repo.write(".git/QUORVANE_COMMIT_MSG", "Message from the file\n");
    // The commit takes what is in the index, so the restored change has to be staged first.
    repo.git({"add", "file.txt"});
    CommitForm form{repo / ".git/QUORVANE_COMMIT_MSG", "Ana <ana@example.org>", false, false, true};
    ASSERT_TRUE(run_git(repo.path(), build_commit_args(form)).ok());
    EXPECT_EQ(repo.git_line({"log", "-1", "--format=%an|%s"}), "Ana|Message from the file");
}

// The names git itself refuses as a new branch ("check-ref-format --branch") are the ones the
// rule refuses, each with a reason; the rule refuses beyond git only white space and control
// characters outside ASCII.
TEST(ArgsWithGit, BranchNameRefusalsFollowGit) {
    GitRepo repo;
    repo.commit("base");
    // "@{-1}" stands for the branch checked out before this one. No other branch was checked out
    // here, so git has nothing to resolve it to and refuses it.
    const char* names[] = {
        "feature/login", "v1.2", "a.lockx", "lock", "a./b", "a-", "@", "a@b", "@a", "a/@", "HEAD/x", "a/HEAD",
        "head", "a]b", "a{b", "a}b", "a<b", "a\"b", "a'b", "a!b", "correção-ä", "refs/heads/x", "x/y/z",
        "-x", "HEAD", "a b", "a\tb", "a\nb", "del\x7f", "a~b", "a^b", "a:b", "a?b", "a*b", "a[b", "a\\b",
        "a..b", "..", ".", "a@{b", "@{-1}", "/a", "a/", "a//b", ".a", "a/.b", "x/.", "./x", "a.", "a/b.",
        "a.lock", ".lock", "a.lock/b", "a/b.lock/c", "a/..",
    };
    for (const char* name : names) {
        const bool git_accepts = repo.try_git({"check-ref-format", "--branch", name}).ok();
        const auto refusal = branch_name_refusal(name);
        // A refusal is the reason as text and no value means accepted, hence the negation before
        // comparing with git's answer.
        EXPECT_EQ(!refusal, git_accepts) << "\"" << name << "\": " << refusal.value_or("accepted");
        EXPECT_EQ(is_valid_branch_name(name), git_accepts) << name;
        if (refusal) {
            EXPECT_FALSE(refusal->empty()) << name;
        }
    }
    // Git bars control characters by their ASCII bytes only, so the UTF-8 forms of U+00A0, U+0085
    // and U+3000 pass there and are refused by the rule alone.
    for (const char* beyond : {"nbsp\xC2\xA0", "c1\xC2\x85", "ideo\xE3\x80\x80"}) {
        EXPECT_TRUE(repo.try_git({"check-ref-format", "--branch", beyond}).ok()) << beyond;
        EXPECT_TRUE(branch_name_refusal(beyond)) << beyond;
    }
}

}  // namespace
}  // namespace quorvane
