/*
 * Runs real git through the runner and checks what a caller gets back, as raw bytes, as text,
 * through a file or cut at a line limit. The command builder supplies fixed options and
 * environment, and the caller's arguments follow them. Two kinds of failure show in the error
 * text: when git cannot be started it opens with the runner's own prefix, and when git itself
 * fails it is git's trimmed standard error.
 */
#include "engine/runner.h"

#include <gtest/gtest.h>

#include "fixtures/git_repo.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"

namespace quorvane {
namespace {

using testing::GitRepo;

TEST(BuildGitCommand, HasTheFixedOptionsEnvironmentAndNullInput) {
    GitCommand command = build_git_command("/some/repo");
    EXPECT_EQ(command.program, "git");
    // Git takes these options only before the subcommand, so a caller's arguments have to be
    // appended. They overrule the user's config, which could otherwise put colour codes or quoted
    // non-ASCII paths into the output.
    std::vector<std::string> expected = {"--no-pager", "--no-optional-locks", "-c", "color.branch=false", "-c",
                                         "color.diff=false", "-c", "color.status=false", "-c",
                                         "diff.mnemonicprefix=false", "-c", "core.quotepath=false"};
    EXPECT_EQ(command.arguments, expected);
    EXPECT_EQ(command.working_folder, std::filesystem::path("/some/repo"));
    // With these a credential prompt on the terminal fails instead of waiting, and the editor
    // "true" exits at once, leaving the text as it was. The comparison covers order as well.
    std::vector<std::pair<std::string, std::string>> env = {
        {"GIT_TERMINAL_PROMPT", "0"}, {"GIT_EDITOR", "true"}, {"GIT_LITERAL_PATHSPECS", "1"}};
    EXPECT_EQ(command.environment_set, env);
    EXPECT_TRUE(command.environment_remove.empty());
    EXPECT_EQ(command.stdin_mode, platform::StdioMode::Null);
    EXPECT_TRUE(command.no_window);
}

TEST(RunGit, ArgumentsReachGitUnchangedOneEach) {
    GitRepo repo;
    repo.commit("first");
    // A value with spaces, quotes and a leading "-" stored and read back through git itself.
    std::string value = "-a \"quoted\" 'value'  with  spaces";
    ASSERT_TRUE(run_git(repo.path(), {"config", "quorvane.test", value}));
    EXPECT_EQ(repo.git_line({"config", "quorvane.test"}), value);
    EXPECT_EQ(read_git_config(repo.path(), "quorvane.test"), value);
}

TEST(RunGit, ChildSeesTheFixedEnvironment) {
    GitRepo repo;
    // "git var GIT_EDITOR" prints the editor git would use; the literal pathspec switch makes
    // a glob match nothing.
    auto editor = run_git_capture(repo.path(), {"var", "GIT_EDITOR"});
    ASSERT_TRUE(editor) << editor.error();
    EXPECT_EQ(*editor, "true\n");
    repo.commit("c", {{"a.txt", "x"}});
    auto listed = run_git_capture(repo.path(), {"ls-files", "--", "*.txt"});
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, "");

    // A caller that removes the switch (as the check-ignore feeder does) gets globs back, even
    // though the builder set it.
    GitCommand command = build_git_command(repo.path());
    command.arguments.insert(command.arguments.end(), {"ls-files", "--", "*.txt"});
    // Removal has to win over the set list, where the builder has already put this variable;
    // otherwise the child would still see the switch.
    command.environment_remove.push_back("GIT_LITERAL_PATHSPECS");
    auto globbed = platform::run_process(command);
    ASSERT_TRUE(globbed) << globbed.error();
    EXPECT_EQ(globbed->stdout_bytes, "a.txt\n");
}

TEST(RunGit, ErrorsAreTrimmedStandardError) {
    GitRepo repo;
    auto failed = run_git(repo.path(), {"rev-parse", "--verify", "no-such-ref"});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "fatal: Needed a single revision");

    // Fails without a word on standard error.
    auto quiet = run_git(repo.path(), {"rev-parse", "--verify", "-q", "no-such-ref"});
    // Failure is judged by the exit status, so callers have to test the result and not the
    // message, which can be empty.
    ASSERT_FALSE(quiet);
    EXPECT_EQ(quiet.error(), "");

    // Succeeds with a warning on standard error: only the output comes back.
    auto warned = run_git_capture(repo.path(), {"-c", "alias.both=!echo out; echo warning >&2", "both"});
    ASSERT_TRUE(warned) << warned.error();
    EXPECT_EQ(*warned, "out\n");
}

TEST(RunGit, StartFailuresNameTheSystemMessage) {
    // Git can be found here; the start fails because the working folder is missing.
    auto missing_folder = run_git("/nonexistent/quorvane/folder", {"status"});
    ASSERT_FALSE(missing_folder);
    EXPECT_EQ(missing_folder.error().rfind("Não foi possível executar o git: ", 0), 0u) << missing_folder.error();

    const char* old_path = getenv("PATH");
    std::string saved = old_path ? old_path : "";
    quorvane::testing::set_env("PATH", "/nonexistent-quorvane-bin");
    // The folder "/" exists, so the missing program is the one cause left for this failure.
    auto no_git = run_git_capture("/", {"--version"});
    quorvane::testing::set_env("PATH", saved.c_str());
    ASSERT_FALSE(no_git);
    EXPECT_EQ(no_git.error(), "Não foi possível executar o git: Arquivo ou pasta não encontrado (os error 2)");
}

TEST(RunGit, InvalidUtf8IsKeptInBytesAndReplacedInText) {
    GitRepo repo;
    // The byte E9 followed by a space is not valid UTF-8. run_git returns it untouched, while
    // run_git_capture puts U+FFFD in its place, encoded as EF BF BD.
    repo.commit_raw_message("caf\xe9 au lait\n");
    auto bytes = run_git(repo.path(), {"log", "-1", "--format=%s"});
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "caf\xe9 au lait\n");
    auto text = run_git_capture(repo.path(), {"log", "-1", "--format=%s"});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "caf\xEF\xBF\xBD au lait\n");
}

// The two ways of collecting output have to agree byte for byte, and in their errors, so that a
// caller can swap one for the other.
TEST(RunGitViaFile, GivesWhatThePipeGives) {
    GitRepo repo;
    for (int i = 0; i < 30; ++i) repo.commit("commit number " + std::to_string(i));
    std::vector<std::string> log = {"log", "--format=%H %s%n%b"};
    auto piped = run_git(repo.path(), log);
    auto filed = run_git_via_file(repo.path(), log);
    ASSERT_TRUE(piped && filed) << filed.error();
    EXPECT_EQ(*filed, *piped);

    auto failed = run_git_via_file(repo.path(), {"rev-parse", "--verify", "no-such-ref"});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "fatal: Needed a single revision");
    auto missing = run_git_via_file("/nonexistent/quorvane/folder", {"log"});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().rfind("Não foi possível executar o git: ", 0), 0u);
}

TEST(ReadGitConfig, TrimsAndGivesEmptyOnAnyFailure) {
    GitRepo repo;
    repo.git({"config", "init.defaultBranch", "main"});
    EXPECT_EQ(run_git_capture(repo.path(), {"config", "--get", "init.defaultBranch"}).value(), "main\n");
    EXPECT_EQ(read_git_config(repo.path(), "init.defaultBranch"), "main");
    // An unset key and a missing folder both give an empty string, so a caller cannot tell them
    // apart.
    EXPECT_EQ(read_git_config(repo.path(), "quorvane.unset"), "");
    EXPECT_EQ(read_git_config("/nonexistent/quorvane/folder", "user.name"), "");
}

TEST(FindToplevel, OnlyForFoldersInsideARepository) {
    GitRepo repo;
    repo.commit("c", {{"sub/deeper/file.txt", "x"}});
    auto top = find_toplevel(repo / "sub/deeper");
    ASSERT_TRUE(top);
    EXPECT_EQ(*top, repo.path());
    // A file inside the repository gives no result, just as a missing folder does; the path has to
    // be an existing folder.
    EXPECT_FALSE(find_toplevel(repo / "sub/deeper/file.txt"));
    EXPECT_FALSE(find_toplevel(repo / "missing"));
    testing::TempDir outside;
    EXPECT_FALSE(find_toplevel(outside.path()));
}

TEST(RunGitCut, StopsGitAtTheLineLimit) {
    GitRepo repo;
    std::string big;
    for (int i = 0; i < 200000; ++i) big += "line " + std::to_string(i) + "\n";
    repo.commit("big", {{"big.txt", big}});
    auto cut = run_git_cut(repo.path(), {"show", "HEAD:big.txt"}, 10);
    ASSERT_TRUE(cut) << cut.error();
    EXPECT_TRUE(cut->cut);
    EXPECT_EQ(cut->text, big.substr(0, big.find("line 10\n")));
    auto whole = run_git_cut(repo.path(), {"show", "HEAD:big.txt"}, 300000);
    ASSERT_TRUE(whole);
    EXPECT_FALSE(whole->cut);
    EXPECT_EQ(whole->text, big);
    // A run that fails before reaching the limit is still an error.
    EXPECT_FALSE(run_git_cut(repo.path(), {"show", "HEAD:missing.txt"}, 10));
}

}  // namespace
}  // namespace quorvane
