#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "app/app.h"
#include "app/test_app.h"
#include "fixtures/git_repo.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "platform/process.h"
#include "engine/sourcetree_import.h"
#include "model/bookmarks.h"
#include "model/config_file.h"

namespace quorvane {
namespace {

using testing::GitRepo;
using testing::TempDir;
using testing::TestApp;

TEST(OpenRepository, TabsAndBookmarks) {
    GitRepo repo;
    repo.commit("one", {{"sub/file.txt", "x\n"}});
    TestApp app;

    // A subfolder opens the top level, in place of the active new-tab page.
    EXPECT_TRUE(open_repository_path(*app, repo.path() / "sub"));
    // The count stays at 1 because the opened repository takes the place of the new-tab page the
    // app starts with.
    ASSERT_EQ(app->tabs.size(), 1u);
    EXPECT_TRUE(paths_equal(app.tab(0).path, repo.path()));
    EXPECT_EQ(app->config.bookmarks.size(), 1u);

    // Opening it again activates that tab: no second tab, no second bookmark.
    handle_action(*app, Action::NewTab{NewTabSection::Clonar});
    // The new page goes to index 1 and becomes active, so the next open has to move back to index
    // 0 to pass.
    ASSERT_EQ(app->tabs.size(), 2u);
    EXPECT_EQ(as_new_tab_page(app->tabs[1])->section, NewTabSection::Clonar);
    EXPECT_TRUE(open_repository_path(*app, repo.path()));
    EXPECT_EQ(app->active_tab, 0u);
    EXPECT_EQ(app->tabs.size(), 2u);
    EXPECT_EQ(app->config.bookmarks.size(), 1u);

    // A folder outside any repository.
    TempDir plain;
    // A refused folder must leave the state as it was: the tab and bookmark counts below are the
    // same as before the call.
    EXPECT_FALSE(open_repository_path(*app, plain.path()));
    EXPECT_EQ(app.message(), "\"" + plain.path().string() + "\" não é um repositório Git.");
    EXPECT_EQ(app->tabs.size(), 2u);
    EXPECT_EQ(app->config.bookmarks.size(), 1u);
    app.settle();
}

TEST(TabActions, CloseCycleAndCloseOthers) {
    TestApp app;
    app->tabs.clear();
    for (int i = 0; i < 4; ++i) {
        // The folders need not exist, as these tabs are never loaded. A tab's name is the last
        // part of its path, so "/nowhere/2" is named "2".
        auto tab = std::make_unique<RepoTab>(new_repo_tab("/nowhere/" + std::to_string(i)));
        app->tabs.emplace_back(std::move(tab));
    }
    // Joins the tab names in order, with "+" for a new-tab page, so one string shows both which
    // tabs remain and their order.
    const auto names = [&] {
        std::string text;
        for (auto& entry : app->tabs) text += as_repo_tab(entry) ? as_repo_tab(entry)->name : std::string("+");
        return text;
    };
    app->active_tab = 1;
    // From 0,1,2,3 with index 1 active, removal leaves 0,2,3. The active index stays 1 and now
    // points at the tab named 2.
    close_tab(*app, 1);  // the tab after the closed one becomes active
    EXPECT_EQ(names(), "023");
    EXPECT_EQ(app->active_tab, 1u);
    app->active_tab = 2;
    // From 0,2,3 with index 2 active, removal leaves 0,2. Index 2 would be past the end, so the
    // active index drops to 1.
    close_tab(*app, 2);  // the last one, active: the new last one
    EXPECT_EQ(app->active_tab, 1u);
    close_tab(*app, 9);  // outside: nothing
    EXPECT_EQ(names(), "02");

    // With two pages added the tabs are 0,2,+,+. One step back from index 0 must land on index 3,
    // and one step forward from there on index 0.
    app->active_tab = 0;
    app->tabs.emplace_back(new_tab_page_state());
    app->tabs.emplace_back(new_tab_page_state());
    handle_action(*app, Action::CycleTab{-1});  // wraps to the last
    EXPECT_EQ(app->active_tab, 3u);
    handle_action(*app, Action::CycleTab{1});
    EXPECT_EQ(app->active_tab, 0u);

    // The argument is the index of the tab to keep, here the one named 2. It moves from index 1 to
    // index 0, and the active index has to follow it.
    handle_action(*app, Action::CloseOtherTabs{1});
    EXPECT_EQ(names(), "2");
    EXPECT_EQ(app->active_tab, 0u);
    // Closing the last remaining tab puts a new-tab page in its place, so code that reads the
    // active tab can rely on there being one.
    handle_action(*app, Action::CloseTab{});
    ASSERT_EQ(app->tabs.size(), 1u);  // never empty
    EXPECT_TRUE(as_new_tab_page(app->tabs[0]));
}

TEST(Jobs, OneAtATime) {
    GitRepo repo;
    repo.commit("one");
    TestApp app;
    start_job(*app, RunGit{"Nada", repo.path(), {}}, JobFollowUp{});
    EXPECT_FALSE(app->job);  // no commands: nothing starts, nothing is shown
    EXPECT_FALSE(app->dialog);

    // The job keeps its slot until finish_job(), which gives the next start_job something to
    // collide with even though git status is quick.
    start_job(*app, RunGit{"Status", repo.path(), {{"status"}}}, JobFollowUp{});
    ASSERT_TRUE(app->job);
    // The second request is dropped, not queued: the user gets a message and the running job keeps
    // its own request.
    start_job(*app, RunGit{"Outro", repo.path(), {{"log"}}}, JobFollowUp{});
    EXPECT_EQ(app.message(), "Espere a operação em andamento terminar.");
    EXPECT_EQ(app->job->request.title, "Status");
    app.finish_job();
    EXPECT_FALSE(app->job);  // a success without the full output closes its window
    ASSERT_EQ(app->log.size(), 1u);
    // A log entry holds the title with its outcome, followed by the command line indented by two
    // spaces.
    EXPECT_NE(app->log[0].find("  Status (concluído)\n  git status\n"), std::string::npos) << app->log[0];

    // With --verify, rev-parse exits with an error for a name it cannot resolve, which gives a
    // dependable failure that changes nothing in the repository.
    start_job(*app, RunGit{"Falha", repo.path(), {{"rev-parse", "--verify", "no-such-ref"}}}, JobFollowUp{});
    app.finish_job();
    ASSERT_TRUE(app->job);  // a failure stays shown
    // Failed jobs are logged too, as the second entry after the successful status.
    EXPECT_NE(app->log[1].find("(não deu certo)"), std::string::npos);
}

// Every git run of the program and the tests from now on goes through a `git` first on PATH that
// logs its arguments, one run a line.
class GitRunLog {
public:
    // Finds the real git before PATH is changed, writes the logging script, and sets PATH last. In
    // another order the search could find the script itself, which would then run itself without
    // end.
    GitRunLog() {
        std::string real;
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        // Walks the parts of PATH between colons. For "/a:/b", of length 5, start goes 0, 3, 6 and
        // the loop ends. The test is <= so that an empty last part is still tried.
        for (std::size_t start = 0; real.empty() && start <= path.size();) {
            // For the last part find() gives npos, which min() cuts down to the length of the
            // string.
            const auto end = std::min(path.find(':', start), path.size());
            const auto candidate = std::filesystem::path(path.substr(start, end - start)) / "git";
            if (::access(candidate.c_str(), X_OK) == 0) real = candidate.string();
            start = end + 1;
        }
        // "$*" joins the arguments into one log line, while "$@" hands them to the real git with
        // their boundaries intact. The log is appended to, so runs add up until count() removes
        // it. The exit status is git's own, because exec replaces the shell.
        dir_.write("git", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + (dir_ / "log").string() + "'\nexec '" + real +
                              "' \"$@\"\n");
        // Without the execute bit the shell's PATH search would pass over the script and go on to
        // the real git.
        std::filesystem::permissions(dir_ / "git", std::filesystem::perms::owner_all);
        path_.emplace("PATH", (dir_.path().string() + ":" + path).c_str());
    }
    // The runs logged since the last call whose arguments hold `text`.
    std::size_t count(const std::string& text) {
        // When nothing ran since the last call there is no log file. The stream then fails to
        // open, the loop body is skipped and the result is 0.
        std::ifstream in(dir_ / "log");
        std::size_t n = 0;
        for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
        // Removing the log makes the next count start from zero, whatever text was asked for.
        // Calling count("") is therefore a way to discard earlier runs.
        std::filesystem::remove(dir_ / "log");
        return n;
    }

private:
    // Declared before path_ so that it is destroyed after it: the folder with the script outlives
    // the PATH entry that names it.
    TempDir dir_;
    // Optional because the value depends on the folder and is set at the end of the constructor
    // body.
    std::optional<testing::ScopedEnv> path_;
};

std::size_t staged_count(GitRepo& repo) {
    // With -z git ends each name with a NUL, so the number of NULs is the number of paths, even
    // for names with a line break. An empty difference gives 0.
    const auto staged = repo.git({"diff", "--cached", "--name-only", "-z"});
    return static_cast<std::size_t>(std::count(staged.begin(), staged.end(), '\0'));
}

// Staging and unstaging give git all the paths of one request in one run, on standard input.
TEST(WorkingCopy, StagingRunsGitOnceForAllPathsAndUnstagingRenames) {
    GitRepo repo;
    repo.commit("base", {{"old-name.txt", "content\n"}, {"gone.txt", "g\n"}});
    TestApp app;
    ASSERT_TRUE(open_repository_path(*app, repo.path()));
    app.settle();
    GitRunLog log;

    // One deleted file plus f1 up to the limit minus one gives exactly the limit. With a limit of
    // 3 the paths would be gone.txt, f1.txt and f2.txt.
    std::vector<std::string> paths = {"gone.txt"};
    repo.remove("gone.txt");
    for (std::size_t i = 1; i < kPathsOnWindowThread; ++i) {
        paths.push_back("f" + std::to_string(i) + ".txt");
        repo.write(paths.back(), "x\n");
    }
    // The limit itself still counts as few: neither a dialog nor a job appears, and the index can
    // be checked without finish_job().
    handle_action(*app, Action::StagePaths{paths});
    EXPECT_FALSE(app->dialog);
    EXPECT_FALSE(app->job);  // as many paths as that are staged on the window's thread
    // The deletion counts as a staged path as well, so the number matches the whole request.
    EXPECT_EQ(staged_count(repo), kPathsOnWindowThread);
    // The paths travel on standard input separated by NULs, so their number is not bound by the
    // length of a command line and the log line does not hold them. The staged_count run before
    // this is logged too, but does not match the text.
    EXPECT_EQ(log.count("add -f --pathspec-from-file=- --pathspec-file-nul"), 1u);
    app.settle();

    handle_action(*app, Action::UnstagePaths{paths});
    EXPECT_EQ(staged_count(repo), 0u);
    EXPECT_EQ(log.count("reset -q --pathspec-from-file=- --pathspec-file-nul"), 1u);
    app.settle();

    // A command without paths is not run: a reset without paths would unstage everything.
    repo.git({"add", "f1.txt"});
    // Drops what was logged so far, including the test's own add, which would otherwise be counted
    // below.
    log.count("");
    run_git_now(*app, {PathsCommand{{"add", "--"}, {}},
                       PathsCommand{{"reset", "-q", "--pathspec-from-file=-", "--pathspec-file-nul"}, {}}});
    EXPECT_FALSE(app->dialog);
    EXPECT_EQ(log.count("add"), 0u);
    EXPECT_EQ(log.count("reset"), 0u);
    // The file staged just before is still staged, which shows that the reset with an empty list
    // did not reach the index.
    EXPECT_EQ(staged_count(repo), 1u);

    // Clears the index so that the rename is the one staged change.
    repo.git({"reset", "-q"});
    repo.git({"mv", "old-name.txt", "new-name.txt"});
    // The tab has to load the rename first, since the action names the new path and the old one
    // can come only from the loaded status.
    reload_tab(app.tab(0), [] {});
    app.settle();
    // A rename is staged as a deletion and an addition. Resetting the new path alone would leave
    // the deletion of old-name.txt in the index.
    handle_action(*app, Action::UnstagePaths{{"new-name.txt"}});
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only"}), "");  // the source path is unstaged too
    app.settle();
}

// Staging that may take long (many paths, a big file, a filter) runs as a job with its window,
// still one git run for all paths; other staging waits for git at once.
TEST(WorkingCopy, LongStagingRunsAsAJob) {
    // SCOPED_TRACE prints these as numbers, from 0 for FewPaths to 4 for StageAllWithFilter, so a
    // failure can be traced to its case.
    enum class Setup { FewPaths, ManyPaths, BigFile, Filter, StageAllWithFilter };
    struct Case {
        Setup setup;
        bool job;
    };
    const Case cases[] = {{Setup::FewPaths, false},
                          {Setup::ManyPaths, true},
                          {Setup::BigFile, true},
                          {Setup::Filter, true},
                          {Setup::StageAllWithFilter, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setup));
        GitRepo repo;
        repo.commit("base");
        std::vector<std::string> paths = {"a.txt", "b.txt"};
        // Adds as many paths as the limit to the two already there, which puts the request two
        // over it.
        if (c.setup == Setup::ManyPaths)
            for (std::size_t i = 0; i < kPathsOnWindowThread; ++i) paths.push_back("m" + std::to_string(i) + ".txt");
        for (const auto& path : paths) repo.write(path, "x\n");
        if (c.setup == Setup::BigFile) {
            paths.push_back("big.bin");
            repo.write("big.bin", "");
            // Extends the empty file to one byte over the limit without writing its content, so
            // size alone, with three paths, has to cause the job.
            std::filesystem::resize_file(repo / "big.bin", kBytesOnWindowThread + 1);
        }
        // No attribute assigns the filter to a file here. Its presence in the configuration is
        // enough for staging to be treated as possibly slow.
        if (c.setup == Setup::Filter || c.setup == Setup::StageAllWithFilter) repo.git({"config", "filter.slow.clean", "cat"});
        TestApp app;
        ASSERT_TRUE(open_repository_path(*app, repo.path()));
        app.settle();
        // Created after the tab has loaded, so the log starts with the runs of the action under
        // test.
        GitRunLog log;

        if (c.setup == Setup::StageAllWithFilter)
            handle_action(*app, Action::StageAll{});
        else
            handle_action(*app, Action::StagePaths{paths});
        ASSERT_EQ(app->job.has_value(), c.job);
        if (c.job) {
            const RunGit& request = app->job->request;
            // Even above the limit the paths are not split into batches, which would run git
            // several times and could leave a part of them staged.
            ASSERT_EQ(request.commands.size(), 1u);
            if (c.setup == Setup::StageAllWithFilter) {
                // Staging everything needs no path list, so this command stands without one.
                EXPECT_EQ(request.commands[0], (std::vector<std::string>{"add", "-A"}));
            } else {
                EXPECT_EQ(request.commands[0],
                          (std::vector<std::string>{"add", "-f", "--pathspec-from-file=-", "--pathspec-file-nul"}));
                // Inputs hold the text for a command's standard input. Each path ends with a NUL,
                // so counting NULs gives the number of paths, for example 3 in the big file case.
                ASSERT_EQ(request.inputs.size(), 1u);
                EXPECT_EQ(static_cast<std::size_t>(std::count(request.inputs[0].begin(), request.inputs[0].end(), '\0')),
                          paths.size());
            }
            app.finish_job();
            // A successful job has already closed its window, so an absent job counts as success.
            // The output is read just when the check fails, and then the job is still there.
            EXPECT_EQ(app->job ? app->job->state : kJobSucceeded, kJobSucceeded) << app->job->output;
        }
        EXPECT_EQ(staged_count(repo), paths.size());
        // The space before the word matches because the program puts other arguments ahead of the
        // subcommand, and the one after it excludes words that merely start with add.
        EXPECT_EQ(log.count(" add "), 1u);
    }
}

// A staging job stopped while a slow clean filter runs leaves the index as it was and no lock.
TEST(WorkingCopy, CancelledStagingJobLeavesTheIndexAndNoLock) {
    GitRepo repo;
    // The attribute sends .txt files through a filter that is not configured yet, so git commits
    // the content unchanged.
    repo.commit("base", {{"a.txt", "a\n"}, {".gitattributes", "*.txt filter=slow\n"}});
    // The filter is slow once, for the job's git.
    const auto go = repo.scratch_folder("flags") / "slow";
    // The filter sleeps when the flag file exists and removes the flag first, so one run is slow
    // and later ones behave like a plain cat. It drains standard input in both cases.
    repo.git({"config", "filter.slow.clean", "if [ -e '" + go.string() + "' ]; then rm '" + go.string() + "'; sleep 30; fi; cat"});
    repo.write("a.txt", "changed\n");
    // Mode, blob id and stage of each entry, so a changed blob would show even though the list of
    // names stays the same.
    const std::string index_before = repo.git({"ls-files", "-s"});
    TestApp app;
    ASSERT_TRUE(open_repository_path(*app, repo.path()));
    app.settle();
    // The flag is made after the tab has settled. Earlier, a git run of the loading could use it
    // up and the job would finish too soon to be stopped.
    std::ofstream(go).put('x');
    handle_action(*app, Action::StagePaths{{"a.txt"}});
    ASSERT_TRUE(app->job);
    const auto lock = std::filesystem::path(repo.git_dir()) / "index.lock";
    // Waits up to 4 seconds, 400 steps of 10 ms, for git to take its lock. A cancel before that
    // moment would not test whether the lock is cleaned up.
    for (int i = 0; i < 400 && !std::filesystem::exists(lock); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(lock));
    // The cancel is a request; finish_job() then waits for the job to end, and the index can be
    // looked at only after that.
    cancel_git_job(*app->job);
    app.finish_job();
    // A cancelled job ends in the failed state, so its window stays open with the reason in its
    // output.
    EXPECT_EQ(app->job->state, kJobFailed);
    EXPECT_NE(app->job->output.find("Operação cancelada."), std::string::npos) << app->job->output;
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_EQ(repo.git({"ls-files", "-s"}), index_before);
}

// Marking conflicts resolved stages at once only when no chosen file still holds a marker line;
// otherwise a confirmation names those files, and its button stages all the chosen ones.
TEST(WorkingCopy, MarkingResolvedAsksWhileMarkersRemain) {
    GitRepo repo;
    repo.commit("base", {{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    repo.checkout_new("side");
    repo.commit("side", {{"a.txt", "a side\n"}, {"b.txt", "b side\n"}});
    repo.checkout("main");
    repo.commit("main", {{"a.txt", "a main\n"}, {"b.txt", "b main\n"}});
    // Both branches changed the same line of both files, so the merge stops with two conflicts and
    // git reports failure.
    EXPECT_FALSE(repo.try_git({"merge", "side"}));
    // These lines only resemble markers: one has nine equals signs, the other has text directly
    // after seven. Taking them for markers would ask about a file that is already resolved.
    repo.write("b.txt", "b main\n=========\nsetext title\n=======x\n");  // resolved; no line is a marker
    TestApp app;
    app.open(repo.path());

    // The second value marks the request as resolving conflicts, which turns on the search for
    // markers.
    handle_action(*app, Action::StagePaths{{"a.txt", "b.txt"}, true});
    ASSERT_TRUE(app->dialog);
    auto* confirm = std::get_if<Dialog::Confirm>(&app->dialog->kind);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->title, "Marcar como resolvido");
    EXPECT_EQ(confirm->button, "Marcar assim mesmo");
    EXPECT_NE(confirm->message.find("\"a.txt\""), std::string::npos) << confirm->message;
    EXPECT_EQ(confirm->message.find("b.txt"), std::string::npos) << confirm->message;
    // UU means unmerged on both sides. Nothing may be staged before the answer, not even b.txt,
    // which has no marker.
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "UU a.txt\nUU b.txt\n");

    // The pending action belongs to the dialog, so it is copied before the reset destroys the
    // dialog and leaves confirm dangling.
    Action pending = clone_action(*confirm->pending);
    app->dialog.reset();
    // The confirmed action must skip the marker search, or the same question would come back. Both
    // files are staged, though a.txt still has its markers.
    handle_action(*app, std::move(pending));
    EXPECT_FALSE(app->dialog);
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "M  a.txt\nM  b.txt\n");
    app.settle();

    // With no marker left the file is staged without a word.
    repo.git({"merge", "--abort"});
    EXPECT_FALSE(repo.try_git({"merge", "side"}));
    repo.write("a.txt", "a both\n");
    handle_action(*app, Action::StagePaths{{"a.txt"}, true});
    EXPECT_FALSE(app->dialog);
    // b.txt was not in the request and keeps its conflict, although the merge is the same.
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "M  a.txt\nUU b.txt\n");
    app.settle();
}

// Before the first commit HEAD names no commit, so there is no earlier version to restore in the
// index. Unstaging has to turn the file back into an untracked one and keep it on disk.
TEST(WorkingCopy, UnstagingWithoutCommits) {
    GitRepo repo;
    repo.write("a.txt", "a\n");
    repo.git({"add", "a.txt"});
    TestApp app;
    ASSERT_TRUE(open_repository_path(*app, repo.path()));
    app.settle();
    handle_action(*app, Action::UnstagePaths{{"a.txt"}});
    // The message is read only if the check fails, and then a dialog exists.
    EXPECT_FALSE(app->dialog) << *app.message();
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "?? a.txt\n");
    app.settle();
}

TEST(IgnorePatterns, AppendedWithoutTouchingWhatIsThere) {
    struct Case {
        // No value means that there is no .gitignore at all, which differs from an empty one.
        std::optional<std::string> before;
        std::string pattern;
        std::string after;
    };
    const std::string latin1 = "caf\xe9\n";  // not UTF-8: kept byte for byte
    // The pattern is trimmed and ends with a line feed. A missing final break is added first, so
    // "a\nb" gains one before "*.log" instead of becoming "b*.log". Existing CRLF endings stay,
    // while the new line gets a plain LF.
    const Case cases[] = {
        {std::nullopt, "build/", "build/\n"},
        {"", "  *.o \t", "*.o\n"},
        {"a\nb", "  *.log  ", "a\nb\n*.log\n"},
        {"a\r\nb\r\n", "c", "a\r\nb\r\nc\n"},
        {latin1, "*.tmp", latin1 + "*.tmp\n"},
    };
    for (const auto& c : cases) {
        TempDir repo;
        if (c.before) repo.write(".gitignore", *c.before);
        ASSERT_TRUE(append_ignore_pattern(repo.path(), c.pattern).ok());
        EXPECT_EQ(repo.read(".gitignore"), c.after);
    }
    TempDir repo;
    repo.write(".gitignore", "keep\n");
    // A line break inside a pattern would write two rules. In "x\n!important" the second would be
    // a negation that takes files out of the ignored ones.
    for (const std::string bad : {"a\nb", "a\rb", "x\n!important"}) {
        auto result = append_ignore_pattern(repo.path(), bad);
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error().find("quebra de linha"), std::string::npos);
    }
    // The refusal comes before any write, so the file keeps its content after three bad patterns.
    EXPECT_EQ(repo.read(".gitignore"), "keep\n");
}

TEST(Revisions, OptionLikeRevisionIsRefusedAndOthersShown) {
    GitRepo repo;
    const auto first = repo.commit("first");
    repo.commit("second");
    TestApp app;
    ASSERT_TRUE(open_repository_path(*app, repo.path()));
    app.settle();

    TempDir witness;
    const auto target = witness.path() / "written";
    // Git would read this text as an option and write its output to the named file. The absence of
    // that file below shows that the text did not reach git as an option.
    handle_action(*app, Action::ShowRevision{"--output=" + target.string()});
    ASSERT_TRUE(app.message());
    EXPECT_NE(app.message()->find("não pode começar com \"-\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(target));

    // Clears the refusal, so that the next check sees just what the valid revision does.
    app->dialog.reset();
    handle_action(*app, Action::ShowRevision{"HEAD~1"});
    EXPECT_FALSE(app->dialog);
    ASSERT_NE(app.tab(0).selection.commit_id(), nullptr);
    // HEAD~1 is resolved to the full id of the first commit before it is selected, so the
    // selection does not move when HEAD does.
    EXPECT_EQ(*app.tab(0).selection.commit_id(), first);
    EXPECT_EQ(app.tab(0).view, ViewMode::History);

    // A well-formed name passes the check for a leading dash and fails in git itself.
    handle_action(*app, Action::ShowRevision{"no-such-branch"});
    EXPECT_TRUE(app.message());  // git's own message
}

TEST(Views, SwitchingToTheSearchViewGivesItsFieldTheKeyboard) {
    GitRepo repo;
    repo.commit("first");
    TestApp app;
    ASSERT_TRUE(open_repository_path(*app, repo.path()));
    app.settle();
    handle_action(*app, Action::ShowView{ViewMode::Search});
    // The flag is a request for the view to focus its field; the test clears it by hand, as no
    // view is drawn here.
    EXPECT_TRUE(app.tab(0).search.focus_field);
    // Asked again while it is shown (its shortcut), the field the person is in is left alone.
    app.tab(0).search.focus_field = false;
    handle_action(*app, Action::ShowView{ViewMode::Search});
    EXPECT_FALSE(app.tab(0).search.focus_field);
    // Changing to a view without the search field must not set the flag.
    handle_action(*app, Action::ShowView{ViewMode::History});
    EXPECT_FALSE(app.tab(0).search.focus_field);
}

TEST(Commit, MessageFileCommitAndPushAfter) {
    GitRepo repo;
    repo.commit("base");
    repo.add_bare_remote("origin");
    repo.write("a.txt", "change\n");
    repo.git({"add", "a.txt"});
    TestApp app;
    ASSERT_TRUE(open_repository_path(*app, repo.path()));
    app.settle();

    auto& tab = app.tab(0);
    // The trailing blank lines and spaces are there to be trimmed; the file written below ends in
    // a single line break.
    tab.commit_form.message = "Mensagem do commit\n\n  ";
    tab.commit_form.push_after_commit = true;
    tab.commit_form.signoff = true;
    handle_action(*app, Action::Commit{});
    // The message file is complete as soon as the action returns, since the git job reads it
    // afterwards.
    EXPECT_EQ(repo.read(".git/QUORVANE_COMMIT_MSG"), "Mensagem do commit\n");
    app.finish_job();  // the commit, then the push starts as the next job
    // The message is cleared once its commit succeeded, so the same text is not committed twice.
    // Options such as signoff carry over to the next commit.
    EXPECT_TRUE(app.tab(0).commit_form.message.empty());
    EXPECT_TRUE(app.tab(0).commit_form.signoff);  // kept
    ASSERT_TRUE(app->job);
    EXPECT_EQ(app->job->request.title, "Enviando");
    app.finish_job();
    EXPECT_FALSE(app->job) << (app->job ? app->job->output : "");
    EXPECT_EQ(repo.git_line({"log", "-1", "--format=%s"}), "Mensagem do commit");
    EXPECT_EQ(repo.git_line({"rev-parse", "origin/main"}), repo.head());
    // The branch had no upstream before, so the push has to set one as well as send the commit.
    EXPECT_EQ(repo.git_line({"rev-parse", "--abbrev-ref", "main@{upstream}"}), "origin/main");
    app.settle();
}

TEST(Commit, FailedCommitDropsTheFollowUp) {
    GitRepo repo;
    repo.commit("base");
    TestApp app;
    ASSERT_TRUE(open_repository_path(*app, repo.path()));
    app.settle();
    app.tab(0).commit_form.message = "nothing staged";
    app.tab(0).commit_form.push_after_commit = true;
    // Nothing is staged, so git refuses to commit and the job fails.
    handle_action(*app, Action::Commit{});
    app.finish_job();
    ASSERT_TRUE(app->job);
    EXPECT_EQ(app->job->state, kJobFailed);
    EXPECT_EQ(app.tab(0).commit_form.message, "nothing staged");  // the message stays in the panel
    // The push was waiting for the commit. If it stayed in place, the next job to succeed could
    // set it off.
    EXPECT_TRUE(std::holds_alternative<JobFollowUp::None>(app->follow_up.value));
    app.settle();
}

TEST(RemoteStatus, NeedsARemote) {
    GitRepo repo;
    repo.commit("base");
    TestApp app;
    ASSERT_TRUE(open_repository_path(*app, repo.path()));
    // There is no settle() before this, so the answer cannot depend on a finished load.
    handle_action(*app, Action::RefreshRemoteStatus{});  // before the first load
    EXPECT_EQ(app.message(), "Este repositório não tem remotos.");
    app.settle();
}

// Sets an environment variable for the scope, restoring what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string because setenv may invalidate the pointer from
        // getenv. A variable that was not set leaves old_ empty, which is different from one set
        // to an empty text.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // Restores the old value, or removes the variable if there was none. It also runs when an
    // ASSERT leaves the test early, so later tests in the process see the environment they expect.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // The pointer is kept, not the text, so the name has to outlive the object. The uses here pass
    // string literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Found counts the distinct repositories in the lists, added those that were not bookmarked yet,
// so added is at most found.
std::string import_message(std::size_t found, std::size_t added) {
    return "Encontrados " + std::to_string(found) + " repositórios; " + std::to_string(added) +
           " novos entraram nos favoritos. Nada foi alterado no SourceTree.";
}

TEST(ImportSourceTree, ReadsBothListsAndBookmarksNewFolders) {
    TempDir data;
    // Points the import at a temporary data folder, so the result does not depend on the lists of
    // whoever runs the tests.
    ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    TempDir repos;
    const auto root = repos.path().string();
    // A .git folder with a HEAD file is enough for the import to accept a folder, so no git has to
    // run.
    repos.write("tabbed/.git/HEAD", "ref: refs/heads/main\n");
    repos.write("R&D/.git/HEAD", "ref: refs/heads/main\n");
    repos.write("x&lt;y/.git/HEAD", "ref: refs/heads/main\n");  // "&amp;lt;" decodes once only
    repos.write("linked/.git", "gitdir: /elsewhere\n");          // a worktree's .git file
    repos.write("bookmarked/.git/HEAD", "ref: refs/heads/main\n");
    repos.write("attributed/.git/HEAD", "ref: refs/heads/main\n");
    repos.write("plain/file.txt", "no repository\n");

    // White space around a path is trimmed and entities are decoded once, so "R&amp;D" gives "R&D"
    // and "x&amp;lt;y" gives "x&lt;y". A folder without .git and one that does not exist are
    // dropped. The unclosed entry must not swallow the proper one that follows it.
    const std::string opentabs =
        "<?xml version=\"1.0\"?>\n<ArrayOfString>\n"
        "  <string>" + root + "/tabbed</string>\n"
        "  <string>\n\t " + root + "/R&amp;D  \n</string>\n"
        "  <string>" + root + "/x&amp;lt;y</string>\n"
        "  <string>" + root + "/tabbed/</string>\n"          // the same folder again
        "  <string id=\"1\">" + root + "/attributed</string>\n"  // tag with attributes: not one
        "  <STRING>" + root + "/attributed</STRING>\n"           // other letter case: not one
        "  <string>" + root + "/plain</string>\n"
        "  <string>" + root + "/gone</string>\n"
        "  <string>" + root + "/linked\n"                         // no closing tag before the next
        "  <string>" + root + "/linked</string>\n"
        "</ArrayOfString>\n";
    // The doubled slash names a folder that the first list already has, so this list adds one new
    // path.
    const std::string bookmarks =
        "<ArrayOfTreeViewNode><TreeViewNode><Path>" + root + "//tabbed</Path></TreeViewNode>"
        "<TreeViewNode><Path>" + root + "/bookmarked</Path></TreeViewNode></ArrayOfTreeViewNode>\n";
    data.write("Atlassian/SourceTree/opentabs.xml", opentabs);
    data.write("Atlassian/SourceTree/bookmarks.xml", bookmarks);

    // Open tabs come first, then bookmarks, in the order of the lists and with repeated folders
    // left out.
    const std::vector<std::filesystem::path> expected = {
        root + "/tabbed", root + "/R&D", root + "/x&lt;y", root + "/linked", root + "/bookmarked"};
    EXPECT_EQ(import_sourcetree_bookmarks(), expected);

    TestApp app;
    // One of the five folders is bookmarked beforehand, so the import finds 5, adds 4 and ends
    // with 5 bookmarks.
    add_bookmark(app->config, repos.path() / "bookmarked");
    handle_action(*app, Action::ImportSourceTree{});
    EXPECT_EQ(app.message(), import_message(5, 4));
    EXPECT_EQ(std::get<Dialog::Message>(app->dialog->kind).title, "Importação");
    EXPECT_EQ(app->config.bookmarks.size(), 5u);
    // Reads the configuration back from storage, which a check of the state in memory could not
    // prove.
    EXPECT_EQ(load_config().bookmarks.size(), 5u);  // saved

    // Importing again adds nothing; the lists are never touched.
    handle_action(*app, Action::ImportSourceTree{});
    EXPECT_EQ(app.message(), import_message(5, 0));
    EXPECT_EQ(data.read("Atlassian/SourceTree/opentabs.xml"), opentabs);
    EXPECT_EQ(data.read("Atlassian/SourceTree/bookmarks.xml"), bookmarks);
}

TEST(ImportSourceTree, MissingOrUnreadableListsFindNothing) {
    TempDir data;
    ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
    TestApp app;
    // Neither list exists here. That counts as nothing found and gives the usual message, not an
    // error.
    handle_action(*app, Action::ImportSourceTree{});
    EXPECT_EQ(app.message(), import_message(0, 0));

    // A list that is not UTF-8 is skipped; the other one is still read.
    TempDir repos;
    repos.write("r/.git/HEAD", "ref: refs/heads/main\n");
    // The byte 0xff cannot occur in UTF-8, so the list is rejected as a whole, including the
    // readable entry before it.
    data.write("Atlassian/SourceTree/opentabs.xml",
                        "<string>" + repos.path().string() + "/r</string>\xff\n");
    data.write("Atlassian/SourceTree/bookmarks.xml",
                        "<Path>" + repos.path().string() + "/r</Path>\n");
    handle_action(*app, Action::ImportSourceTree{});
    EXPECT_EQ(app.message(), import_message(1, 1));
}

TEST(ImportSourceTree, EntityReplacement) {
    // Matches are literal, so the cut-off "&am" at the end stays as it is.
    EXPECT_EQ(replace_entity("a&amp;&amp;b&am", "&amp;", "&"), "a&&b&am");
    // The search goes on after each match: positions 0 and 1 give one x, positions 2 and 3 the
    // other. Overlapping matches would give more.
    EXPECT_EQ(replace_entity("&&&&", "&&", "x"), "xx");
    EXPECT_EQ(replace_entity("none", "&lt;", "<"), "none");
}

// On a new-tab page the Actions on the active repository do nothing and say nothing, an option-like
// revision included; the web pages say why there is none.
TEST(TabActions, OnANewTabPageRepositoryActionsSayNothing) {
    TestApp app;
    // The option-like values are refused with a message when a repository is open. Here the check
    // for an active repository must come first, or they would open a dialog.
    const Action quiet[] = {
        Action::ShowView{ViewMode::Status},   Action::ShowFileHistory{"a.txt"},
        Action::SelectCommit{"abc"},          Action::ShowCommit{"abc"},
        Action::ShowRevision{"--output=x"},   Action::SelectUncommitted{},
        Action::Refresh{},                    Action::LoadMore{},
        Action::RunSearch{},                  Action::StagePaths{{"a.txt"}},
        Action::UnstagePaths{{"a.txt"}},      Action::StageAll{},
        Action::CommitFiles{std::nullopt},    Action::Commit{},
        Action::ReadRecentSubjects{},         Action::ExportCommitPatch{"abc"},
        Action::CreatePatch{},                Action::ExportZip{"HEAD"},
        Action::ApplyPatch{},                 Action::AddIgnorePattern{"*.o"},
        Action::OpenGitignore{},              Action::RefreshRemoteStatus{},
        Action::ShowStash{"--output=x"},      Action::ShowBlame{"a.txt", "--output=x"},
        Action::RunGitInActiveTab{"t", {"status"}}, Action::OpenRepoTerminal{},
        Action::ShowRepoFolder{},
    };
    for (const Action& action : quiet) {
        // Hands over a clone, so the array keeps its action and the failure text can name its
        // position in the variant.
        handle_action(*app, clone_action(action));
        EXPECT_FALSE(app->dialog) << action.index();
        EXPECT_FALSE(app->job) << action.index();
    }
    ASSERT_EQ(app->tabs.size(), 1u);
    EXPECT_TRUE(as_new_tab_page(app->tabs[0]));

    // These two do answer without a repository, in the same words as for a repository that has no
    // suitable remote.
    handle_action(*app, Action::OpenOnWeb{std::nullopt});
    EXPECT_EQ(app.message(), "Este repositório não tem um remoto com página na web.");
    handle_action(*app, Action::CreatePullRequest{"main"});
    EXPECT_EQ(app.message(), "Só sei abrir pull requests no GitHub, GitLab e Bitbucket.");
}

TEST(LauncherActions, WithoutAWebPageTheySayWhy) {
    GitRepo repo;
    repo.commit("one");
    TestApp app;
    ASSERT_TRUE(open_repository_path(*app, repo.path()));
    app.settle();
    struct Case {
        Action action;
        const char* message;
    };
    const Case cases[] = {
        {Action::OpenOnWeb{std::nullopt}, "Este repositório não tem um remoto com página na web."},
        {Action::CreatePullRequest{"main"}, "Só sei abrir pull requests no GitHub, GitLab e Bitbucket."},
    };
    for (const Case& c : cases) {
        handle_action(*app, clone_action(c.action));
        ASSERT_TRUE(app->dialog);
        const auto& message = std::get<Dialog::Message>(app->dialog->kind);
        EXPECT_EQ(message.title, "Algo não deu certo");
        EXPECT_EQ(message.text, c.message);
        // Removes the dialog so that the next case cannot pass on the message of this one.
        app->dialog.reset();
    }
    // A remote now exists, but its host is none of the three services, so having a remote is not
    // enough for a pull request page.
    repo.git({"remote", "add", "origin", "https://git.example.com/a/b.git"});
    // The tab works from what it loaded, so it needs a reload to learn of the remote added behind
    // its back.
    reload_tab(app.tab(0), [] {});
    app.settle();
    handle_action(*app, Action::CreatePullRequest{"main"});
    ASSERT_TRUE(app->dialog);
    EXPECT_EQ(std::get<Dialog::Message>(app->dialog->kind).text, "Só sei abrir pull requests no GitHub, GitLab e Bitbucket.");
}

TEST(OpenGitignore, CreatesAMissingFileAndKeepsAnExistingOne) {
    // The file opens through the desktop's opener; a stand-in takes its place here.
    testing::TempDir bin;
    bin.write("xdg-open", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.path().string() + ":" + old_path).c_str(), 1);
    // Restores PATH at the end of the scope, also when an ASSERT returns early. It is declared
    // after the folder and so runs before that folder is removed.
    struct RestorePath {
        std::string path;
        ~RestorePath() { setenv("PATH", path.c_str(), 1); }
    } restore{old_path};
    GitRepo repo;
    repo.commit("one");
    TestApp app;
    ASSERT_TRUE(open_repository_path(*app, repo.path()));

    // A missing file is created empty first, so that the opener has something to open.
    handle_action(*app, Action::OpenGitignore{});
    EXPECT_FALSE(app->dialog);
    ASSERT_TRUE(std::filesystem::is_regular_file(repo / ".gitignore"));
    EXPECT_EQ(repo.read(".gitignore"), "");

    const std::string bytes = "build/\n*.o";  // no final line break
    repo.write(".gitignore", bytes);
    handle_action(*app, Action::OpenGitignore{});
    EXPECT_FALSE(app->dialog);
    // The missing final line break shows that opening does not rewrite or tidy the file.
    EXPECT_EQ(repo.read(".gitignore"), bytes);

    // A folder in its place cannot be opened: the system's error is shown.
    repo.remove(".gitignore");
    std::filesystem::create_directory(repo / ".gitignore");
    handle_action(*app, Action::OpenGitignore{});
    ASSERT_TRUE(app.message());
    EXPECT_EQ(std::get<Dialog::Message>(app->dialog->kind).title, "Algo não deu certo");
    // The expected text comes from the same helper the program uses, so the check does not depend
    // on the system's wording for EISDIR.
    EXPECT_EQ(*app.message(), platform::describe_os_error(EISDIR));
    app.settle();
}

TEST(ShowFileHistory, LoadsTheFileAcrossRenamesAndReplacesTheWindow) {
    GitRepo repo;
    // The move is committed apart from the later edit, so the content is identical across the
    // rename and git can follow it.
    repo.commit("add", {{"old.txt", "one\ntwo\nthree\nfour\n"}, {"other.txt", "x\n"}});
    repo.git({"mv", "old.txt", "new.txt"});
    repo.commit("rename");
    repo.commit("edit", {{"new.txt", "one\ntwo\nthree\nfour\nfive\n"}});
    TestApp app;

    handle_action(*app, Action::ShowFileHistory{"new.txt"});  // no repository tab: nothing
    EXPECT_FALSE(app->file_log);

    ASSERT_TRUE(open_repository_path(*app, repo.path()));
    // The log can be read right after the action, without settle(): the entries are loaded before
    // the call returns.
    handle_action(*app, Action::ShowFileHistory{"other.txt"});
    ASSERT_TRUE(app->file_log);
    EXPECT_EQ(app->file_log->entries.size(), 1u);

    // A second request replaces the log of other.txt instead of adding to it.
    handle_action(*app, Action::ShowFileHistory{"new.txt"});
    ASSERT_TRUE(app->file_log);
    EXPECT_EQ(app->file_log->file, "new.txt");
    EXPECT_TRUE(app->file_log->error.empty());
    std::vector<std::string> subjects;
    for (const auto& entry : app->file_log->entries) subjects.emplace_back(entry.commit.subject);
    EXPECT_EQ(subjects, (std::vector<std::string>{"edit", "rename", "add"}));
    // Entries run from newest to oldest, and each has the path the file had in that commit, so the
    // last one holds the name before the rename.
    EXPECT_EQ(app->file_log->entries.back().path, "old.txt");
    app.settle();
}

TEST(ApplyHunk, GoesToTheNamedRepositoryElseToTheActiveTab) {
    GitRepo shown, other;
    shown.commit("one", {{"a.txt", "a\n"}});
    other.commit("one", {{"a.txt", "a\n"}});
    // The hunk turns the one line "a" into "a" and "b", so applying it and reversing it give two
    // index contents that are easy to tell apart.
    const std::string patch = "diff --git a/a.txt b/a.txt\n--- a/a.txt\n+++ b/a.txt\n@@ -1,1 +1,2 @@\n a\n+b\n";
    TestApp app;

    handle_action(*app, Action::ApplyHunk{patch, {"--cached"}});  // no repository tab, no repository: nothing
    handle_action(*app, Action::ApplyHunk{patch, {"--cached"}, other.path()});  // a window of its own
    // The form ":a.txt" names the version in the index, which is the one that --cached changes.
    EXPECT_EQ(other.git({"show", ":a.txt"}), "a\nb\n");

    ASSERT_TRUE(open_repository_path(*app, shown.path()));
    // The named repository wins over the active tab: the reversed patch brings the other index
    // back to "a", and the shown one stays without changes.
    handle_action(*app, Action::ApplyHunk{patch, {"--cached", "-R"}, other.path()});
    EXPECT_EQ(other.git({"show", ":a.txt"}), "a\n");
    EXPECT_EQ(shown.git({"diff", "--cached"}), "");
    handle_action(*app, Action::ApplyHunk{patch, {"--cached"}});
    EXPECT_EQ(shown.git({"show", ":a.txt"}), "a\nb\n");
    EXPECT_FALSE(app.message());
    app.settle();
}

// A zenity first on PATH that writes its arguments to "args" in its folder and answers with the
// file "answer" there (a cancel while that file is missing).
struct FakeChooser {
    // Declared before the environment entry, whose initial value uses its path; in the other order
    // that value would read a folder not yet constructed.
    TempDir bin;
    ScopedEnv path{"PATH", bin.path().string() + ":" + std::getenv("PATH")};
    FakeChooser() {
        const auto answer = bin.path() / "answer";
        // The arguments go one to a line, and > replaces those of the previous call. The answer
        // file is looked for at each run, so a test can switch from a cancel to a choice by
        // writing it in between.
        bin.write("zenity", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + (bin.path() / "args").string() + "'\n"
                            "[ -f '" + answer.string() + "' ] || exit 1\ncat '" + answer.string() + "'\n");
        std::filesystem::permissions(bin.path() / "zenity", std::filesystem::perms::owner_all);
    }
};

TEST(BrowseForRepository, CancelledPickerDoesNothingAndAChosenFolderOpens) {
    GitRepo repo;
    repo.commit("one");
    FakeChooser chooser;
    TempDir& bin = chooser.bin;

    TestApp app;
    // The chooser gets this folder with a slash at its end, which makes it start inside the folder
    // instead of selecting it in its parent.
    app->config.projects_dir = "/projects";
    handle_action(*app, Action::BrowseForRepository{});
    EXPECT_FALSE(app->dialog);
    ASSERT_EQ(app->tabs.size(), 1u);
    EXPECT_TRUE(as_new_tab_page(app->tabs[0]));
    EXPECT_TRUE(app->config.bookmarks.empty());
    EXPECT_EQ(bin.read("args"), "--file-selection\n--directory\n--filename=/projects/\n");

    // The line break copies what the real program prints after the path, so it has to be removed
    // before the folder is opened.
    bin.write("answer", repo.path().string() + "\n");
    // Without a projects folder the start argument is left out altogether, so it is not passed as
    // an empty path.
    app->config.projects_dir.clear();
    handle_action(*app, Action::BrowseForRepository{});
    EXPECT_EQ(bin.read("args"), "--file-selection\n--directory\n");
    ASSERT_TRUE(as_repo_tab(app->tabs[0]));
    EXPECT_TRUE(paths_equal(app.tab(0).path, repo.path()));
    EXPECT_EQ(load_config().bookmarks.size(), 1u);  // saved
    app.settle();
}

TEST(PickFolder, TheChosenFolderGoesToTheFieldThatAskedAndACancelChangesNothing) {
    FakeChooser chooser;
    TempDir& bin = chooser.bin;

    TestApp app;
    // The reference stays valid because no action in this test adds, closes or replaces a tab.
    NewTabPage& page = *as_new_tab_page(app->tabs[0]);
    handle_action(*app, Action::PickFolder{FolderField::CreateDestination, "/projects"});
    EXPECT_EQ(bin.read("args"), "--file-selection\n--directory\n--filename=/projects/\n");
    // After a cancel the field stays without a value, so the form can tell it from a choice and
    // keep what was typed.
    EXPECT_FALSE(page.picked);
    EXPECT_FALSE(app->dialog);

    bin.write("answer", "/tmp/novo\n");
    handle_action(*app, Action::PickFolder{FolderField::CreateDestination, "/projects"});
    ASSERT_TRUE(page.picked);
    // The field travels with the folder, since a page has several folder fields and must know
    // which of them asked.
    EXPECT_EQ(page.picked->first, FolderField::CreateDestination);
    EXPECT_EQ(page.picked->second, "/tmp/novo");

    // The new-worktree form's folder, while that form is open.
    app->dialog = Dialog{Dialog::NewWorktree{}};
    // The answer file is still there, so the same folder comes back. This field belongs to the
    // dialog, and the result goes there instead of to the page.
    handle_action(*app, Action::PickFolder{FolderField::WorktreeFolder, "/projects"});
    EXPECT_EQ(std::get<Dialog::NewWorktree>(app->dialog->kind).folder, "/tmp/novo");
}

TEST(PickFolder, WithoutAChooserTheErrorIsShown) {
    TempDir bin;
    // PATH is replaced by an empty folder, so a zenity installed on the machine cannot be found.
    ScopedEnv path("PATH", bin.path().string());
    TestApp app;
    handle_action(*app, Action::PickFolder{FolderField::AddPath, "/projects"});
    ASSERT_TRUE(app.message());
    EXPECT_EQ(*app.message(), "O programa zenity não está instalado; instale-o para escolher pastas e arquivos.");
    EXPECT_FALSE(as_new_tab_page(app->tabs[0])->picked);
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(MissingHelpers, ChoosersAndLaunchersSayWhichProgramToInstall) {
    GitRepo repo;
    repo.commit("first");
    TestApp app;
    app.open(repo.path());
    // Only git is on the search path.
    TempDir bin;
    std::filesystem::create_directories(bin / "bin");
    std::filesystem::path git;
    const std::string search = std::getenv("PATH");
    for (std::size_t start = 0; git.empty() && start <= search.size();) {
        std::size_t end = std::min(search.find(':', start), search.size());
        const auto candidate = std::filesystem::path(search.substr(start, end - start)) / "git";
        // An empty part of PATH would give the bare name "git", relative to the current folder,
        // and a link to that would not resolve from the new place.
        if (!candidate.parent_path().empty() && std::filesystem::exists(candidate)) git = candidate;
        start = end + 1;
    }
    ASSERT_FALSE(git.empty());
    // Linking the one program keeps its neighbours off the search path; adding git's own folder
    // could bring in zenity or xdg-open as well.
    std::filesystem::create_symlink(git, bin / "bin" / "git");
    testing::ScopedEnv path("PATH", (bin / "bin").c_str());
    testing::ScopedEnv terminal("TERMINAL", nullptr);
    const std::string zenity = "O programa zenity não está instalado; instale-o para escolher pastas e arquivos.";
    const std::string xdg_open = "O programa xdg-open (pacote xdg-utils) não está instalado";
    struct Case {
        Action action;
        std::string says;
    };
    const Case cases[] = {
        {Action::ApplyPatch{}, zenity},
        {Action::CreatePatch{}, zenity},
        {Action::ExportZip{"HEAD"}, zenity},
        {Action::BrowseForRepository{}, zenity},
        {Action::ShowRepoFolder{}, xdg_open},
        {Action::OpenUrl{"https://example.com/"}, xdg_open},
        {Action::OpenRepoTerminal{}, "Nenhum programa de terminal está instalado"},
    };
    for (const Case& c : cases) {
        // Cleared before each action, so the message checked is the one that this action gave.
        app->dialog.reset();
        handle_action(*app, c.action);
        ASSERT_TRUE(app.message()) << c.says;
        EXPECT_NE(app.message()->find(c.says), std::string::npos) << *app.message();
        // The raw system error must not show through; the user is told which program to install
        // instead.
        EXPECT_EQ(app.message()->find("os error"), std::string::npos) << *app.message();
    }
    EXPECT_FALSE(app->job);  // nothing was started
}

}  // namespace
}  // namespace quorvane
