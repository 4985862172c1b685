/*
 * Runs real child processes and checks what passes between parent and child: arguments, input,
 * output, environment, working folder and exit code. Most tests hand a short script to
 * run_process, which starts the child, feeds it, collects both outputs and waits. Tests about
 * timing use Process directly, taking single pipe ends from it and choosing when to write, kill or
 * wait. A non-zero exit code is an ordinary result; an error means the child could not be started.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include "fixtures/temp_dir.h"

namespace quorvane::platform {
namespace {

ProcessSpec shell(const std::string& script) {
    ProcessSpec spec;
    spec.program = "sh";
    // The text after the script becomes $0 inside it, not an argument of the script.
    spec.arguments = {"-c", script, "sh"};
    return spec;
}

TEST(Process, PassesEveryArgumentAsOneStringWithoutAShell) {
    ProcessSpec spec;
    spec.program = "printf";
    // printf repeats its format until the arguments run out, so each one is printed in its own
    // brackets and an empty one shows as "[]".
    spec.arguments = {"[%s]", "two words", "\"quoted\" 'single'", "-leading", "$HOME", "*", ""};
    auto out = run_process(spec);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->exit_code, 0);
    EXPECT_EQ(out->stdout_bytes, "[two words][\"quoted\" 'single'][-leading][$HOME][*][]");
}

TEST(Process, DrainsLargeOutputOnBothPipesAtOnce) {
    // Each stream alone fills a pipe many times over; reading one after the other would hang.
    auto out = run_process(shell("i=0; while [ $i -lt 2000 ]; do "
                                 "echo oooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooo; "
                                 "echo eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee >&2; "
                                 "i=$((i+1)); done"));
    ASSERT_TRUE(out) << out.error();
    // A line is counted with its newline, giving 158000 bytes here and 160000 on the error stream.
    EXPECT_EQ(out->stdout_bytes.size(), 2000u * 79);
    EXPECT_EQ(out->stderr_bytes.size(), 2000u * 80);
}

TEST(Process, StandardInputIsTheNullDeviceUnlessPiped) {
    auto out = run_process(shell("cat; echo end"));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stdout_bytes, "end\n");

    auto spec = shell("tr a-z A-Z");
    spec.stdin_mode = StdioMode::Pipe;
    // More than a pipe holds, so input must be written while output is read. Otherwise tr would
    // block on its full output and the parent on its full input.
    std::string big(300000, 'x');
    auto piped = run_process(spec, "abc" + big);
    ASSERT_TRUE(piped) << piped.error();
    EXPECT_EQ(piped->stdout_bytes, "ABC" + std::string(300000, 'X'));
}

TEST(Process, InputToAChildThatStoppedReadingIsNoFatalSignal) {
    auto spec = shell("exit 3");
    spec.stdin_mode = StdioMode::Pipe;
    // One MiB cannot fit in the pipe, so the write is bound to meet a closed end. SIGPIPE would by
    // default end the test program; here the exit code is still delivered.
    auto out = run_process(spec, std::string(1 << 20, 'x'));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->exit_code, 3);

    auto started = Process::start(spec);
    ASSERT_TRUE(started);
    // Once the child has been waited for, nobody reads the pipe, so the write below must fail.
    ASSERT_TRUE(started->wait());
    auto writer = started->take_stdin();
    EXPECT_FALSE(writer.write_all(std::string(1 << 20, 'x')));
}

TEST(Process, ReportsExitCodesAndStartFailures) {
    auto out = run_process(shell("echo bad >&2; exit 7"));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->exit_code, 7);
    EXPECT_EQ(out->stderr_bytes, "bad\n");

    ProcessSpec missing;
    missing.program = "quorvane-no-such-program";
    auto failed = run_process(missing);
    ASSERT_FALSE(failed);
    // Error 2 is ENOENT: the failure to find the program is reported to the parent, not as an exit
    // code.
    EXPECT_NE(failed.error().find("(os error 2)"), std::string::npos) << failed.error();

    auto in_missing_folder = shell("true");
    in_missing_folder.working_folder = "/nonexistent/quorvane/folder";
    EXPECT_FALSE(run_process(in_missing_folder));
}

TEST(Process, RunsInTheWorkingFolderWithEnvironmentChanges) {
    testing::TempDir dir;
    setenv("QUORVANE_TEST_INHERITED", "old", 1);
    setenv("QUORVANE_TEST_REMOVED", "here", 1);
    // The form with "-unset" prints that word only when the variable does not exist, so a removed
    // variable is told apart from an empty one.
    auto spec = shell("pwd; echo \"$QUORVANE_TEST_INHERITED|${QUORVANE_TEST_REMOVED-unset}|$QUORVANE_TEST_NEW\"");
    spec.working_folder = dir.path();
    spec.environment_set = {{"QUORVANE_TEST_INHERITED", "new"}, {"QUORVANE_TEST_NEW", "a b"}};
    spec.environment_remove = {"QUORVANE_TEST_REMOVED"};
    auto out = run_process(spec);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stdout_bytes, dir.path().string() + "\nnew|unset|a b\n");
    unsetenv("QUORVANE_TEST_INHERITED");
    unsetenv("QUORVANE_TEST_REMOVED");
}

TEST(Process, KillEndsTheChildAndTheProcessesItStarted) {
    // The grandchild holds the output pipe open and would write to it, unless killed with the group.
    auto spec = shell("(sleep 30; echo alive) & echo started; wait");
    auto started = Process::start(spec);
    ASSERT_TRUE(started) << started.error();
    auto out = started->take_stdout();
    char buffer[16];
    // Waiting for this line makes sure the background process was started before the kill.
    auto got = out.read(buffer, sizeof buffer);
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(buffer, *got), "started\n");
    started->kill();
    auto code = started->wait();
    ASSERT_TRUE(code);
    // SIGKILL is signal 9, reported the way shells do, as 137.
    EXPECT_EQ(*code, 128 + 9);
    // Only with the whole group gone does the output pipe reach its end without "alive".
    std::string rest;
    ASSERT_TRUE(out.read_to_end(rest));
    EXPECT_EQ(rest, "");
}

TEST(Process, TryWaitDoesNotBlock) {
    auto spec = shell("read line; exit 4");
    spec.stdin_mode = StdioMode::Pipe;
    auto started = Process::start(spec);
    ASSERT_TRUE(started);
    // The child is held in its read while the input pipe is open and empty, so it cannot have
    // ended yet.
    auto first = started->try_wait();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->has_value());
    auto in = started->take_stdin();
    ASSERT_TRUE(in.write_all("go\n"));
    in.close();
    auto code = started->wait();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 4);
    // A child can be reaped only once, so this answer has to come from the code kept by the wait
    // above.
    auto again = started->try_wait();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value_or(-1), 4);
}

}  // namespace
}  // namespace quorvane::platform
