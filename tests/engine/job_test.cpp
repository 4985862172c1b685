#include "engine/job.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "fixtures/git_repo.h"
#include "fixtures/no_threads.h"
#include "engine/runner.h"
#include "engine/status.h"

using namespace quorvane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using quorvane::testing::GitRepo;

namespace {

// Polls the job as the application does each frame, until it ends (or a generous limit passes).
void run_to_end(GitJob& job) {
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!poll_git_job(job)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << job.output;
        std::this_thread::sleep_for(5ms);
    }
}

// Polls until the output holds `text`.
bool wait_for_output(GitJob& job, const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (job.output.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        poll_git_job(job);
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A git command of the test's own that runs a shell snippet through an alias.
std::vector<std::string> shell_alias(const std::string& script) {
    return {"-c", "alias.snippet=!" + script, "snippet"};
}

GitJob start(const fs::path& repo, std::vector<std::vector<std::string>> commands) {
    return start_git_job(RunGit{"Test", repo, std::move(commands)}, [] {});
}

}  // namespace

TEST(GitJob, WithoutAThreadTheJobEndsAsAFailureThatSaysWhy) {
    GitRepo repo;
    std::optional<GitJob> job;
    {
        quorvane::testing::NoThreads refuse;
        job = start_git_job(RunGit{"Status", repo.path(), {{"status"}}}, {});
    }
    run_to_end(*job);
    EXPECT_EQ(job->state, kJobFailed);
    EXPECT_NE(job->output.find("os error"), std::string::npos) << job->output;
}

TEST(GitJob, AnEmptyBatchSucceedsAtOnce) {
    GitRepo repo;
    GitJob job = start(repo.path(), {});
    run_to_end(job);
    EXPECT_EQ(job.state, kJobSucceeded);
    EXPECT_EQ(job.output, "");
}

TEST(GitJob, FetchesFromABareRemoteWithProgressOnLinesOfTheirOwn) {
    GitRepo source;
    source.commit("first");
    GitRepo& remote = source.add_bare_remote("origin");
    source.push("origin", "main");
    GitRepo clone;
    clone.add_remote("origin", remote.path().string());

    int redraws = 0;
    GitJob job = start_git_job(RunGit{"Buscando", clone.path(), {{"fetch", "--progress", "origin"}}}, [&] { ++redraws; });
    run_to_end(job);
    EXPECT_EQ(job.state, kJobSucceeded) << job.output;
    EXPECT_EQ(job.output.rfind("git fetch --progress origin\n", 0), 0u) << job.output;
    EXPECT_NE(job.output.find("origin/main"), std::string::npos) << job.output;
    EXPECT_EQ(job.output.find('\r'), std::string::npos);
    EXPECT_GT(redraws, 0);
    EXPECT_EQ(clone.git_line({"rev-parse", "origin/main"}), source.head());
}

TEST(GitJob, StopsTheBatchAtTheFirstFailure) {
    GitRepo repo;
    repo.commit("first");
    GitJob job = start(repo.path(), {{"status", "--short"}, {"checkout", "no-such-branch"}, {"tag", "never"}});
    run_to_end(job);
    EXPECT_EQ(job.state, kJobFailed);
    EXPECT_NE(job.output.find("git status --short\n"), std::string::npos);
    EXPECT_NE(job.output.find("git checkout no-such-branch\n"), std::string::npos);
    EXPECT_NE(job.output.find("no-such-branch"), job.output.rfind("no-such-branch")) << "git's own error follows";
    EXPECT_EQ(job.output.find("git tag"), std::string::npos);
    EXPECT_FALSE(repo.try_git({"rev-parse", "--verify", "refs/tags/never"}));
}

// git answers a stash push with nothing to save with "No local changes to save" and exit 0.
TEST(GitJob, AStashPushThatSavesNothingFails) {
    GitRepo repo;
    repo.commit("base", {{"file.txt", "base\n"}});
    repo.write("new.txt", "untracked\n");
    struct Case {
        const char* name;
        const char* tracked_change;  // written to file.txt first when given
        std::vector<std::vector<std::string>> commands;
        std::uint8_t state;
        std::size_t stashes;  // afterwards
    };
    const Case cases[] = {
        {"only an untracked file", nullptr, {{"stash", "push"}, {"tag", "never"}}, kJobFailed, 0},
        {"untracked included", nullptr, {{"stash", "push", "--include-untracked"}}, kJobSucceeded, 1},
        {"nothing left, one stash already there", nullptr, {{"stash", "push"}}, kJobFailed, 1},
        {"a tracked change", "changed\n", {{"stash", "push", "-m", "work"}}, kJobSucceeded, 2},
    };
    for (const auto& c : cases) {
        if (c.tracked_change) repo.write("file.txt", c.tracked_change);
        GitJob job = start(repo.path(), c.commands);
        run_to_end(job);
        EXPECT_EQ(job.state, c.state) << c.name << "\n" << job.output;
        const bool reported = job.output.find(std::string(kNothingStashed) + "\n") != std::string::npos;
        EXPECT_EQ(reported, c.state == kJobFailed) << c.name;
        EXPECT_EQ(job.output.find("git tag"), std::string::npos) << c.name;
        auto list = repo.git({"stash", "list"});
        EXPECT_EQ(static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')), c.stashes) << c.name;
    }
}

// A stash push carries its work out through git's own ":/" pathspec (cleaning the saved new
// files, restoring the index): each way leaves the work tree clean of what it saved, and the
// pop brings all of it back. A path given after "--" still means that one file.
TEST(GitJob, StashPushRemovesWhatItSavedAndPopBringsItBack) {
    struct Case {
        const char* name;
        std::vector<std::string> push;
        std::string status_after_push;
        bool reset_before_pop;  // the kept index would collide with the stash's own
    };
    const Case cases[] = {
        {"new files included", {"stash", "push", "--include-untracked"}, "", false},
        {"new files included, after -C", {"-C", ".", "stash", "push", "--include-untracked"}, "", false},
        {"index kept", {"stash", "push", "--keep-index"}, "M  staged.txt\n?? n*.txt\n?? new.txt\n", true},
        {"index kept, new files included", {"stash", "push", "--keep-index", "--include-untracked"},
         "M  staged.txt\n", true},
        {"one new file named like a pattern", {"stash", "push", "--include-untracked", "--", "n*.txt"},
         " M file.txt\nM  staged.txt\n?? new.txt\n", false},
    };
    for (const auto& c : cases) {
        GitRepo repo;
        repo.commit("base", {{"file.txt", "base\n"}, {"staged.txt", "base\n"}});
        repo.write("file.txt", "changed\n");
        repo.write("staged.txt", "staged\n");
        repo.git({"add", "staged.txt"});
        repo.write("new.txt", "new\n");
        repo.write("n*.txt", "pattern\n");
        const std::string before = repo.git({"status", "--porcelain"});

        GitJob job = start(repo.path(), {c.push});
        run_to_end(job);
        EXPECT_EQ(job.state, kJobSucceeded) << c.name << "\n" << job.output;
        EXPECT_EQ(repo.git({"status", "--porcelain"}), c.status_after_push) << c.name << "\n" << job.output;

        if (c.reset_before_pop) repo.git({"reset", "-q", "--hard"});
        GitJob pop = start(repo.path(), {{"stash", "pop", "--index"}});
        run_to_end(pop);
        EXPECT_EQ(pop.state, kJobSucceeded) << c.name << "\n" << pop.output;
        EXPECT_EQ(repo.git({"status", "--porcelain"}), before) << c.name;
        EXPECT_EQ(repo.read("new.txt"), "new\n") << c.name;
    }
}

TEST(GitJob, MasksCredentialsInEchoAndOutputEvenWhenSplitAcrossReads) {
    GitRepo repo;
    // Each printf reaches the job in a read of its own; the pause makes the split certain. The
    // secret is written with an octal escape so that the echo of the command does not hold it.
    struct Case {
        std::string name;
        std::string first;
        std::string second;
        std::string expected;
        std::string hidden;
    };
    const std::vector<Case> cases = {
        {"url", "see https://al", "ice:s3\\143ret@example.com/r.git done\\n", "see https://***@example.com/r.git done\n",
         "s3cret"},
        {"quotes in the password", "fatal: unable to access \\047https://al",
         "ice:s3\\143r\\047et\\042@example.com/r.git/\\047: 403\\n",
         "fatal: unable to access 'https://***@example.com/r.git/': 403\n", "s3cr"},
        {"multibyte", "caf\\303", "\\251 ok\\n", "café ok\n", "\xEF\xBF\xBD"},
        {"carriage returns", "10%%\\r", "100%%\\r\\n", "10%\n100%\n\n", "\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GitJob job = start(repo.path(), {shell_alias("printf '" + c.first + "'; sleep 0.2; printf '" + c.second + "'")});
        run_to_end(job);
        EXPECT_EQ(job.state, kJobSucceeded) << job.output;
        EXPECT_NE(job.output.find(c.expected), std::string::npos) << job.output;
        EXPECT_EQ(job.output.find(c.hidden), std::string::npos) << job.output;
    }

    GitJob echo = start(repo.path(), {{"remote", "add", "mirror", "https://bob:hunter2@example.com/x.git"},
                                      {"remote", "get-url", "mirror"}});
    run_to_end(echo);
    EXPECT_EQ(echo.state, kJobSucceeded) << echo.output;
    EXPECT_EQ(echo.output,
              "git remote add mirror https://***@example.com/x.git\n"
              "git remote get-url mirror\n"
              "https://***@example.com/x.git\n");
}

TEST(GitJob, CancelKillsTheCommandWithItsChildrenAndStopsTheBatch) {
    GitRepo repo;
    // The background subshell would print after a second if the cancel left it running, and
    // would keep the output pipe open.
    GitJob job = start(repo.path(), {shell_alias("(sleep 1; echo survivor) & echo started; sleep 30"), {"tag", "never"}});
    ASSERT_TRUE(wait_for_output(job, "started\n")) << job.output;
    cancel_git_job(job);
    run_to_end(job);
    EXPECT_EQ(job.state, kJobFailed);
    EXPECT_NE(job.output.find("\nOperação cancelada.\n"), std::string::npos) << job.output;
    EXPECT_EQ(job.output.find("git tag"), std::string::npos);
    std::this_thread::sleep_for(1500ms);
    poll_git_job(job);
    EXPECT_EQ(job.output.find("survivor\n"), std::string::npos) << job.output;
}

// A command that ended but left a process holding its output open (a hook's background task):
// a cancel ends the wait for that output, and the rest of the batch is not run.
TEST(GitJob, CancelEndsTheWaitForOutputOfAnEndedCommand) {
    GitRepo repo;
    GitJob job = start(repo.path(), {shell_alias("(sleep 120) & echo $! > leftover.pid; echo started"), {"tag", "never"}});
    ASSERT_TRUE(wait_for_output(job, "started\n")) << job.output;
    std::this_thread::sleep_for(300ms);  // the command itself has ended by now
    cancel_git_job(job);
    run_to_end(job);
    EXPECT_EQ(job.state, kJobFailed);
    EXPECT_NE(job.output.find("\nOperação cancelada.\n"), std::string::npos) << job.output;
    EXPECT_EQ(job.output.find("git tag"), std::string::npos);
    std::ifstream pid_file(repo / "leftover.pid");
    int pid = 0;
    ASSERT_TRUE(pid_file >> pid && pid > 0);
    // The process the command left behind is ended with the cancel (gone, or a zombie).
    auto alive = [&] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pid_text, name, state;
        return stat >> pid_text >> name >> state && state != "Z";
    };
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (alive() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(alive());
    ::kill(pid, SIGKILL);
}

TEST(GitJob, ReportsAGitThatCannotBeStarted) {
    GitRepo repo;
    std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (repo.path() / "no-bin").c_str(), 1);
    GitJob job = start(repo.path(), {{"status"}, {"tag", "never"}});
    run_to_end(job);
    setenv("PATH", saved_path.c_str(), 1);
    EXPECT_EQ(job.state, kJobFailed);
    EXPECT_EQ(job.output.rfind("git status\n", 0), 0u) << job.output;
    EXPECT_GT(job.output.size(), std::string("git status\n").size() + 1);
    EXPECT_EQ(job.output.find("git tag"), std::string::npos);
}

// The one command of a batch ended well, but the cancel came before the job did: the job is
// cancelled (what was to follow it must not run).
TEST(GitJob, ACancelBeforeTheEndFailsTheJobEvenWhenItsCommandSucceeded) {
    GitRepo repo;
    GitJob job = start(repo.path(), {shell_alias("(sleep 120) & echo $! > leftover.pid; echo started")});
    ASSERT_TRUE(wait_for_output(job, "started\n")) << job.output;
    std::this_thread::sleep_for(300ms);  // the command has exited with 0; its leftover holds the output
    cancel_git_job(job);
    run_to_end(job);
    EXPECT_EQ(job.state, kJobFailed);
    EXPECT_NE(job.output.find("\nOperação cancelada.\n"), std::string::npos) << job.output;
    std::ifstream pid_file(repo / "leftover.pid");
    int pid = 0;
    if (pid_file >> pid && pid > 0) ::kill(pid, SIGKILL);
}

// A command that had already exited with 0 when the cancel came is a success, not a failure.
TEST(AwaitCommand, ASuccessStaysASuccessWhenTheCancelComesLate) {
    GitRepo repo;
    GitCommand command = build_git_command(repo.path());
    command.arguments.push_back("--version");
    command.stdout_mode = platform::StdioMode::Null;
    command.stderr_mode = platform::StdioMode::Null;
    auto started = platform::Process::start(command);
    ASSERT_TRUE(started) << started.error();
    // Until the child is a zombie: ended, not yet reaped.
    std::string stat_file = "/proc/" + std::to_string(started.value().id()) + "/stat";
    if (!fs::exists(stat_file)) GTEST_SKIP() << "no /proc";
    for (;;) {
        std::string pid, name, state;
        std::ifstream(stat_file) >> pid >> name >> state;
        if (state == "Z") break;
        std::this_thread::sleep_for(1ms);
    }
    std::atomic<bool> cancel{true};
    EXPECT_EQ(await_command(started.value(), cancel), CommandEnd::Succeeded);

    GitCommand sleeper = build_git_command(repo.path());
    sleeper.arguments.insert(sleeper.arguments.end(), {"-c", "alias.nap=!sleep 30", "nap"});
    auto running = platform::Process::start(sleeper);
    ASSERT_TRUE(running);
    EXPECT_EQ(await_command(running.value(), cancel), CommandEnd::Cancelled);
}

TEST(GitJob, RunsCommandsWithTheJobEnvironment) {
    GitRepo repo;
    GitJob job = start(repo.path(), {shell_alias("printf '%s|%s|%s\\n' \"$GCM_INTERACTIVE\" \"$GIT_TERMINAL_PROMPT\" \"$GIT_EDITOR\"")});
    run_to_end(job);
    EXPECT_EQ(job.state, kJobSucceeded) << job.output;
    EXPECT_NE(job.output.find("\nauto|0|true\n"), std::string::npos) << job.output;
}

// Closing the window while a job runs: the running command may finish, the rest of the batch
// does not start, and a command that outlasts the grace period is killed with its children.
TEST(GitJob, AtExitTheRunningCommandFinishesAndNoOtherStarts) {
    GitRepo repo;
    GitJob job = start(repo.path(), {shell_alias("echo started; sleep 0.5; echo finished"), {"tag", "never"}});
    ASSERT_TRUE(wait_for_output(job, "started\n")) << job.output;
    finish_git_job_at_exit(job, 20s);
    EXPECT_EQ(job.state, kJobFailed);
    EXPECT_NE(job.output.find("finished\n"), std::string::npos) << job.output;
    EXPECT_EQ(job.output.find("git tag"), std::string::npos) << job.output;
    EXPECT_FALSE(fs::exists(repo / ".git/refs/tags/never"));
}

TEST(GitJob, AtExitACommandOutlastingTheGraceIsKilled) {
    GitRepo repo;
    GitJob job = start(repo.path(), {shell_alias("echo started; sleep 2; touch outlived")});
    ASSERT_TRUE(wait_for_output(job, "started\n")) << job.output;
    finish_git_job_at_exit(job, 100ms);
    EXPECT_EQ(job.state, kJobFailed);
    std::this_thread::sleep_for(2500ms);
    EXPECT_FALSE(fs::exists(repo / "outlived"));
}

namespace {

// The lock files in the git folder.
std::vector<std::string> locks_in(const fs::path& git_dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(git_dir)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".lock")) names.push_back(name);
    }
    return names;
}

// Waits until the filter has started (it touches `mark`) and git holds a lock.
bool wait_for_filter_and_lock(const fs::path& mark, const fs::path& git_dir) {
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!fs::exists(mark) || locks_in(git_dir).empty()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

}  // namespace

// A rebase cancelled while a slow smudge filter writes a picked commit's file: git's lock is gone
// and the repository is in git's own paused rebase, which the output names and which git can
// still abort.
TEST(GitJob, CancelledRebaseIsLeftPausedWithoutLocks) {
    GitRepo repo;
    repo.commit("base", {{".gitattributes", "t*.txt filter=slow\n"}});
    repo.checkout_new("topic");
    repo.commit("one", {{"t1.txt", "1\n"}});
    repo.commit("two", {{"t2.txt", "2\n"}});
    const std::string topic = repo.head();
    repo.checkout("main");
    repo.commit("other", {{"m.txt", "m\n"}});
    repo.checkout("topic");
    const fs::path mark = repo.scratch_folder("marks") / "smudge";
    repo.git({"config", "filter.slow.smudge", "touch '" + mark.string() + "'; sleep 30; cat"});
    repo.git({"config", "filter.slow.clean", "cat"});
    const fs::path git_dir = repo.git_dir();

    GitJob job = start(repo.path(), {{"rebase", "main"}, {"tag", "never"}});
    ASSERT_TRUE(wait_for_filter_and_lock(mark, git_dir)) << job.output;
    ASSERT_TRUE(fs::exists(git_dir / "rebase-merge"));
    cancel_git_job(job);
    run_to_end(job);
    EXPECT_EQ(job.state, kJobFailed);
    EXPECT_NE(job.output.find("\nOperação cancelada.\n"), std::string::npos) << job.output;
    EXPECT_NE(job.output.find("O rebase ficou parado no meio"), std::string::npos) << job.output;
    EXPECT_EQ(job.output.find("git tag"), std::string::npos);
    EXPECT_EQ(locks_in(git_dir), std::vector<std::string>{});
    EXPECT_EQ(read_operation_state(repo.path()), OperationState::Rebase);

    repo.git({"config", "filter.slow.smudge", "cat"});
    repo.git({"rebase", "--abort"});
    EXPECT_EQ(repo.head(), topic);
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "");
}

// A stash push cancelled while a slow clean filter reads the changed file: no lock is left (also
// not git's index.stash.<pid>.lock), no stash was made, and the change is still in the work tree.
TEST(GitJob, CancelledStashLeavesTheRepositoryAsBeforeWithoutLocks) {
    GitRepo repo;
    repo.commit("base", {{".gitattributes", "*.txt filter=slow\n"}, {"a.txt", "a\n"}});
    const fs::path mark = repo.scratch_folder("marks") / "clean";
    repo.git({"config", "filter.slow.clean", "touch '" + mark.string() + "'; sleep 30; cat"});
    repo.git({"config", "filter.slow.smudge", "cat"});
    repo.write("a.txt", "changed\n");
    const fs::path git_dir = repo.git_dir();

    GitJob job = start(repo.path(), {{"stash", "push"}});
    ASSERT_TRUE(wait_for_filter_and_lock(mark, git_dir)) << job.output;
    cancel_git_job(job);
    run_to_end(job);
    EXPECT_EQ(job.state, kJobFailed);
    EXPECT_NE(job.output.find("\nOperação cancelada.\n"), std::string::npos) << job.output;
    EXPECT_EQ(locks_in(git_dir), std::vector<std::string>{});
    EXPECT_FALSE(repo.try_git({"rev-parse", "-q", "--verify", "refs/stash"}).ok());
    EXPECT_EQ(repo.read("a.txt"), "changed\n");
    EXPECT_EQ(read_operation_state(repo.path()), OperationState::None);
}

// A lock another git still works under is neither removed nor waited for without end.
TEST(GitJob, ALockOfAnotherRunningGitIsKept) {
    GitRepo repo;
    repo.commit("base", {{"a.txt", "a\n"}});
    const fs::path git_dir = repo.git_dir();
    // The other git: its lock appears while the job's command runs, and it keeps running.
    platform::ProcessSpec other;
    other.program = "git";
    other.arguments = {"-c", "alias.hold=!touch \"$(git rev-parse --git-dir)/index.lock\"; echo held; sleep 30", "hold"};
    other.working_folder = repo.path();
    other.stdout_mode = platform::StdioMode::Pipe;
    GitJob job = start(repo.path(), {shell_alias("echo started; sleep 30")});
    ASSERT_TRUE(wait_for_output(job, "started\n")) << job.output;
    auto holder = platform::Process::start(other);
    ASSERT_TRUE(holder.ok()) << holder.error();
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!fs::exists(git_dir / "index.lock") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(fs::exists(git_dir / "index.lock"));
    cancel_git_job(job);
    run_to_end(job);
    EXPECT_TRUE(fs::exists(git_dir / "index.lock"));
    EXPECT_NE(job.output.find("o arquivo de trava index.lock foi mantido"), std::string::npos) << job.output;
    holder->kill();
    (void)holder->wait();
    fs::remove(git_dir / "index.lock");
}
