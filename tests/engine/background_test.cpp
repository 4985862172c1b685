/*
 * Exercises the worktree watch and the background fetch against real git repositories on disk. The
 * watch tests work from the inside out: first the path rules and directory lookups, then the
 * decision on a whole batch of changed paths, and last a live watch that is started, left to
 * settle and polled until it signals. The fetch tests check the environment given to git commands
 * that must not prompt, then read fetched repositories from a channel until its sender is gone.
 * The live tests run on real time, so the length of each wait and the order of the writes carry
 * meaning.
 */
#include "engine/background.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <thread>

#include "fixtures/git_repo.h"
#include "fixtures/scoped_env.h"
#include "engine/runner.h"

using namespace quorvane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using quorvane::testing::GitRepo;
using quorvane::testing::ScopedEnv;

namespace {

// A repository whose .gitignore ignores build/, with one tracked file.
GitRepo make_repo_ignoring_build() {
    GitRepo repo;
    repo.commit("first", {{".gitignore", "build/\n"}, {"src.txt", "one\n"}});
    return repo;
}

// Polls the watch as the application does each frame, for up to `limit`.
bool signalled_within(WatchHandle& handle, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // A poll that returns true also uses up the signal, so the next call waits for a new one;
        // the "one change, one signal" check relies on this.
        if (poll_worktree_watch(handle)) return true;
        std::this_thread::sleep_for(10ms);
    }
    // Reaching this point means the whole limit has passed, so each expectation of no signal costs
    // its full time on every run.
    return false;
}

// A watch that has had time to set up its watches before the test changes anything.
WatchHandle start_watch(const fs::path& repo) {
    // The callback does nothing because these tests learn of a signal only by polling.
    WatchHandle handle = start_worktree_watch([] {}, repo);
    std::this_thread::sleep_for(300ms);
    return handle;
}

}  // namespace

// Paths here are relative to the git directory. Matching is case-sensitive, so HEAD counts and
// head does not, and a folder such as rebase-apply counts by itself as well as through a file
// inside it. The heads left by a fetch or a reset do not count, although those of a merge, revert
// or cherry-pick do.
TEST(Watcher, RelevantGitEntriesAreTheStateATabShows) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"HEAD", true},         {"refs/heads/main", true}, {"index", true},         {"config", true},
        {"MERGE_HEAD", true},   {"packed-refs", true},     {"REVERT_HEAD", true},   {"rebase-merge/done", true},
        {"rebase-apply", true}, {"CHERRY_PICK_HEAD", true}, {"objects/ab/cdef", false}, {"logs/HEAD", false},
        {"hooks/pre-commit", false}, {"FETCH_HEAD", false}, {"ORIG_HEAD", false}, {"worktrees/x/HEAD", false},
        {"head", false},        {"", false},
    };
    for (const auto& [path, relevant] : cases) EXPECT_EQ(is_relevant_git_entry(path), relevant) << path;
}

TEST(Watcher, FindsTheGitDirectoriesAndTheFoldersToWatch) {
    GitRepo repo;
    repo.commit("first");
    GitDirs main_dirs = find_git_dirs(repo.path());
    EXPECT_EQ(main_dirs.git_dir, repo.path() / ".git");
    EXPECT_EQ(main_dirs.common_dir, main_dirs.git_dir);
    // No extra folder is needed, because .git lies inside the work tree, which is watched anyway.
    EXPECT_TRUE(list_watch_roots(main_dirs, repo.path()).empty());

    fs::path linked = repo.scratch_folder("linked");
    repo.add_worktree(linked, "side");
    GitDirs linked_dirs = find_git_dirs(linked);
    EXPECT_EQ(linked_dirs.common_dir, repo.path() / ".git");
    EXPECT_EQ(linked_dirs.git_dir, repo.path() / ".git" / "worktrees" / "linked");
    // One root is enough for both directories: .git/worktrees/linked lies below the shared .git,
    // so watching the latter covers it.
    EXPECT_EQ(list_watch_roots(linked_dirs, linked), std::vector<fs::path>{repo.path() / ".git"});

    // A separate git directory outside the work tree is watched by itself.
    GitDirs separate{"/elsewhere/repo.git", "/elsewhere/repo.git"};
    EXPECT_EQ(list_watch_roots(separate, "/work/repo"), std::vector<fs::path>{"/elsewhere/repo.git"});

    quorvane::testing::TempDir plain;
    // Outside a repository the lookup does not fail but falls back to the folder's own .git, so
    // callers get a path that may not exist.
    GitDirs none = find_git_dirs(plain.path());
    EXPECT_EQ(none.git_dir, plain.path() / ".git");
    EXPECT_EQ(none.common_dir, none.git_dir);

    // A relative path is resolved against the folder and its dots are folded away: /r/sub with
    // ../.git gives /r/.git. An absolute path replaces the folder, and its trailing slash is
    // dropped, since fs::path treats /abs/.git/ and /abs/.git as different.
    EXPECT_EQ(resolve_git_path("/r/sub", "../.git"), fs::path("/r/.git"));
    EXPECT_EQ(resolve_git_path("/r", "/abs/.git/"), fs::path("/abs/.git"));
}

// One relevant path makes the whole batch relevant, and an empty batch never is. Lock files are
// left out even in the work tree, but a file named just .lock is an ordinary file. When unsure, as
// with a path outside the repository, the answer is true: a needless refresh costs less than a
// missed change.
TEST(Watcher, DecidesWhichChangesOfAMainWorkTreeAreRelevant) {
    GitRepo repo = make_repo_ignoring_build();
    const fs::path r = repo.path();
    const GitDirs dirs = find_git_dirs(r);
    struct Case {
        std::string name;
        std::vector<fs::path> paths;
        bool relevant;
    };
    std::vector<fs::path> many_ignored;
    // The two lists sit on either side of the limit: 500 paths are still checked against the
    // ignore rules, while 501 are reported as relevant without asking git, although every one of
    // them is ignored.
    for (int i = 0; i < 500; ++i) many_ignored.push_back(r / "build" / ("o" + std::to_string(i)));
    std::vector<fs::path> too_many = many_ignored;
    too_many.push_back(r / "build" / "one-more");
    const std::vector<Case> cases = {
        {"nothing", {}, false},
        {"tracked file", {r / "src.txt"}, true},
        {"new file", {r / "new file é.txt"}, true},
        {"ignored output", {r / "build" / "a.o", r / "build" / "b.o"}, false},
        {"ignored and tracked", {r / "build" / "a.o", r / "src.txt"}, true},
        {"lock files", {r / ".git" / "index.lock", r / "src.txt.lock"}, false},
        {"index after its lock", {r / ".git" / "index.lock", r / ".git" / "index"}, true},
        {"a file named .lock", {r / ".lock"}, true},
        {"fetch and reflog", {r / ".git" / "FETCH_HEAD", r / ".git" / "logs" / "HEAD"}, false},
        {"objects", {r / ".git" / "objects" / "ab" / "cd"}, false},
        {"branch ref", {r / ".git" / "refs" / "heads" / "main"}, true},
        {"outside the repository", {"/somewhere/else"}, true},
        {"the work tree itself", {r}, true},
        {"500 ignored files ask git", many_ignored, false},
        {"501 files decide without git", too_many, true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_change_relevant(r, dirs, c.paths), c.relevant) << c.name;
}

// From a linked worktree, the shared directory matters only in part. Its refs, packed-refs, config
// and HEAD count, but its index belongs to the main work tree and does not. The records of other
// worktrees count as well, except their logs.
TEST(Watcher, DecidesWhichChangesOfALinkedWorktreeAreRelevant) {
    GitRepo repo;
    repo.commit("first");
    fs::path linked = repo.scratch_folder("linked");
    repo.add_worktree(linked, "side");
    const GitDirs dirs = find_git_dirs(linked);
    const fs::path common = dirs.common_dir;
    const std::vector<std::pair<fs::path, bool>> cases = {
        {dirs.git_dir / "HEAD", true},
        {dirs.git_dir / "index", true},
        {dirs.git_dir / "logs" / "HEAD", false},
        {common / "index", false},  // the main work tree's index
        {common / "HEAD", true},
        {common / "refs" / "heads" / "main", true},
        {common / "packed-refs", true},
        {common / "config", true},
        {common / "FETCH_HEAD", false},
        {common / "worktrees" / "other" / "gitdir", true},
        {common / "worktrees" / "other" / "locked", true},
        {common / "worktrees" / "other" / "logs" / "HEAD", false},
        {linked / "file.txt", true},
    };
    // Each path goes in alone, so a relevant one cannot hide a wrong answer for another.
    for (const auto& [path, relevant] : cases) EXPECT_EQ(is_change_relevant(linked, dirs, {path}), relevant) << path;
}

TEST(Watcher, SignalsAfterAWorkTreeChangeButNotForIgnoredOutputOrGitNoise) {
    GitRepo repo = make_repo_ignoring_build();
    WatchHandle handle = start_watch(repo.path());

    fs::create_directories(repo / "build" / "deep");
    // With 400 files the batch stays below the 500-path limit, so silence here shows that the
    // ignore rules were applied; a larger batch would signal without that check.
    for (int i = 0; i < 400; ++i) repo.write("build/deep/out" + std::to_string(i) + ".o", "x");
    repo.write(".git/FETCH_HEAD", "");
    // The wait is longer than the one second that may separate two signals, so one that was merely
    // held back would still show up.
    EXPECT_FALSE(signalled_within(handle, 1500ms));

    repo.write("src.txt", "two\n");
    EXPECT_TRUE(signalled_within(handle, 5000ms));
    EXPECT_FALSE(signalled_within(handle, 500ms)) << "one change, one signal";

    // A commit through git: index, refs and HEAD change.
    repo.git({"commit", "-qam", "second"});
    // src.txt was already changed and signalled above, and committing it leaves the file alone, so
    // this signal has to come from the git directory.
    EXPECT_TRUE(signalled_within(handle, 5000ms));
}

TEST(Watcher, SignalsAtMostOncePerSecond) {
    GitRepo repo = make_repo_ignoring_build();
    WatchHandle handle = start_watch(repo.path());
    repo.write("src.txt", "a\n");
    ASSERT_TRUE(signalled_within(handle, 5000ms));
    // Taken after the poll noticed the signal, so it can lie slightly later than the signal
    // itself. That is why the check below asks for 900ms and not a full second.
    auto first = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(300ms);
    // This write falls about 300ms after the first signal, inside the quiet second. It must be
    // delayed, not dropped: the next poll loop still has to see it, but no sooner than 900ms after
    // the first.
    repo.write("src.txt", "b\n");
    ASSERT_TRUE(signalled_within(handle, 5000ms));
    EXPECT_GE(std::chrono::steady_clock::now() - first, 900ms);
}

TEST(Watcher, SeesChangesOfALinkedWorktreeInTheSharedDirectory) {
    GitRepo repo;
    repo.commit("first");
    fs::path linked = repo.scratch_folder("linked");
    repo.add_worktree(linked, "side");
    WatchHandle handle = start_watch(linked);

    // Nothing inside the linked folder changes here, so a watch on that folder alone would stay
    // silent.
    repo.commit("on main");  // changes the shared refs
    EXPECT_TRUE(signalled_within(handle, 5000ms));
}

TEST(BackgroundFetch, AddsBatchModeSshOnlyWithoutTheUsersOwnSshCommand) {
    GitRepo repo;
    // Held for the whole test, because a GIT_SSH inherited from the machine would suppress the
    // batch-mode entry that several cases expect.
    ScopedEnv no_ssh("GIT_SSH", nullptr);
    using Env = std::vector<std::pair<std::string, std::string>>;
    const Env base = {{"GCM_INTERACTIVE", "never"}, {"SSH_ASKPASS_REQUIRE", "never"}};
    Env batch = base;
    batch.emplace_back("GIT_SSH_COMMAND", "ssh -o BatchMode=yes");
    {
        ScopedEnv unset("GIT_SSH_COMMAND", nullptr);
        EXPECT_EQ(noninteractive_environment(repo.path()), batch);
    }
    {
        ScopedEnv empty("GIT_SSH_COMMAND", "");
        EXPECT_EQ(noninteractive_environment(repo.path()), base);
    }
    {
        ScopedEnv unset("GIT_SSH_COMMAND", nullptr);
        // A user's own ssh program may not understand the BatchMode option, so with GIT_SSH set
        // only the two base entries remain.
        ScopedEnv own("GIT_SSH", "/usr/bin/my-ssh");
        EXPECT_EQ(noninteractive_environment(repo.path()), base);
    }
    {
        // The command itself gets it too.
        ScopedEnv unset("GIT_SSH_COMMAND", nullptr);
        // An alias starting with an exclamation mark runs as a shell command, and git starts it at
        // the top of the work tree, which is why env.txt can be read from the repository
        // afterwards.
        EXPECT_TRUE(run_git_noninteractive(repo.path(), {"-c", "alias.env=!env > env.txt", "env"}));
        std::string env = repo.read("env.txt");
        // GIT_TERMINAL_PROMPT is not among the entries compared above, so it is visible only in
        // the environment of a command that really ran. The newline in each text makes sure the
        // value ends there.
        for (const char* line : {"GCM_INTERACTIVE=never\n", "SSH_ASKPASS_REQUIRE=never\n",
                                 "GIT_SSH_COMMAND=ssh -o BatchMode=yes\n", "GIT_TERMINAL_PROMPT=0\n"}) {
            EXPECT_NE(env.find(line), std::string::npos) << line;
        }
        EXPECT_FALSE(run_git_noninteractive(repo.path(), {"no-such-command"}));
    }
    {
        ScopedEnv unset("GIT_SSH_COMMAND", nullptr);
        // The repository's own setting counts too, which is why the function takes a path. This
        // case comes last because the setting stays in the config and would change the cases
        // above.
        repo.git({"config", "core.sshCommand", "ssh -i key"});
        EXPECT_EQ(noninteractive_environment(repo.path()), base);
    }
}

namespace {

// Every FetchedRepo of a batch, until its thread ends.
std::vector<fs::path> collect_fetched(Receiver<FetchedRepo>& fetched) {
    std::vector<fs::path> paths;
    // One deadline covers the whole batch, not each message, so a stuck fetch cannot hold the test
    // for longer than two minutes.
    auto deadline = std::chrono::steady_clock::now() + 120s;
    while (auto message = fetched.receive_until(deadline)) paths.push_back(message->path);
    // The loop ends both on a closed channel and on the deadline; this tells the two apart, so a
    // timeout is not taken for a finished batch.
    EXPECT_TRUE(fetched.disconnected());
    return paths;
}

}  // namespace

TEST(BackgroundFetch, FetchesEveryRepositoryWithRemotesAndSkipsTheRest) {
    GitRepo upstream;
    upstream.commit("first");
    GitRepo& bare = upstream.add_bare_remote("origin");
    upstream.push("origin", "main");

    GitRepo first;
    first.add_remote("origin", bare.path().string());
    GitRepo without_remotes;
    GitRepo third;
    // An unreachable remote before a good one: it fails quietly, and the good one is still fetched.
    third.add_remote("dead", "ssh://git@127.0.0.1:1/nothing.git");
    third.add_remote("origin", bare.path().string());
    quorvane::testing::TempDir not_a_repo;
    ScopedEnv unset("GIT_SSH_COMMAND", nullptr);

    // A folder inside a repository is none of its own, and a repository named twice is fetched once.
    fs::create_directories(first.path() / "sub");
    // Six folders go in and two come out, in the order given. The last two arguments are the prune
    // and tags choices, both off here.
    auto fetched = start_auto_fetch([] {},
                                    {first.path().native(), without_remotes.path().native(), not_a_repo.path().native(),
                                     (first.path() / "sub").native(), (first.path() / "").native(), third.path().native()},
                                    false, false);
    EXPECT_EQ(collect_fetched(fetched), (std::vector<fs::path>{first.path(), third.path()}));
    EXPECT_EQ(first.git_line({"rev-parse", "origin/main"}), upstream.head());
    // Being listed is not enough, since a message alone does not prove that objects arrived; the
    // remote-tracking branch must have reached the upstream commit.
    EXPECT_EQ(third.git_line({"rev-parse", "origin/main"}), upstream.head());
}

TEST(BackgroundFetch, PrunesAndFetchesTagsAsChosen) {
    struct Case {
        bool prune;
        bool tags;
    };
    // Each case turns one option on and the other off, so two rounds show both options in both
    // states and reveal them if swapped.
    for (const auto& c : std::vector<Case>{{true, false}, {false, true}}) {
        SCOPED_TRACE(std::to_string(c.prune) + " " + std::to_string(c.tags));
        GitRepo upstream;
        upstream.commit("first");
        upstream.branch("gone");
        GitRepo& bare = upstream.add_bare_remote("origin");
        upstream.push("origin", "main");
        upstream.push("origin", "gone");
        GitRepo clone;
        clone.add_remote("origin", bare.path().string());
        // This first fetch gives the clone an origin/gone to prune. The branch is deleted and the
        // tag pushed only afterwards, so the clone knows of neither change until the background
        // fetch.
        clone.git({"fetch", "-q", "--no-tags", "origin"});
        upstream.git({"push", "-q", "origin", "--delete", "gone"});
        upstream.tag("v1");
        upstream.git({"push", "-q", "origin", "v1"});

        auto fetched = start_auto_fetch([] {}, {clone.path().native()}, c.prune, c.tags);
        EXPECT_EQ(collect_fetched(fetched).size(), 1u);
        EXPECT_EQ(clone.try_git({"rev-parse", "--verify", "-q", "refs/remotes/origin/gone"}).ok(), !c.prune);
        // Git by default also brings tags that point at commits it already has, so v1 stays away
        // only if the fetch turns that off.
        EXPECT_EQ(clone.try_git({"rev-parse", "--verify", "-q", "refs/tags/v1"}).ok(), c.tags);
    }
}
