/*
 * Runs the suite's own child program to check how processes are started, fed, read, killed and
 * waited for on Windows. The child's first argument chooses what it does, such as printing its
 * arguments, exiting with a code or flooding both outputs. Most tests go through run_process;
 * those about timing, killing and moving hold a Process and take its pipe ends themselves. PATH,
 * other variables and the current folder are shared by the whole process, so tests restore them
 * before their temporary folders go.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"

namespace quorvane::platform {
namespace {

using quorvane::testing::ScopedEnv;
using quorvane::testing::TempDir;
namespace fs = std::filesystem;

// The child program of the test suite, built beside the test program.
fs::path child_program() {
    wchar_t name[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    // Only the folder of the running program is kept, so the child is found wherever the tests are
    // started from.
    return fs::path(std::wstring(name, length)).parent_path() / L"quorvane_test_child.exe";
}

std::string utf8(const fs::path& path) {
    // Program names and arguments are held as UTF-8 in plain strings, so the char8_t text is
    // copied byte by byte.
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The program is given by its full path, so these tests do not depend on the PATH search.
ProcessSpec child(std::vector<std::string> arguments) {
    ProcessSpec spec;
    spec.program = utf8(child_program());
    spec.arguments = std::move(arguments);
    return spec;
}

TEST(WindowsProcess, PassesEveryArgumentAsOneString) {
    struct Case {
        std::vector<std::string> arguments;
        std::string printed;
    };
    // Windows hands a child one command line, so arguments must be quoted by the parent and split
    // again by the child. Backslashes before a quote are the hard part: an argument ending in one,
    // like "with space\", needs it doubled, or it would escape the closing quote.
    const Case cases[] = {
        {{"two words", "-leading", "*", ""}, "[two words][-leading][*][]"},
        {{"\"quoted\" 'single'"}, "[\"quoted\" 'single']"},
        {{"trailing\\", "with space\\", "a\\\"b"}, "[trailing\\][with space\\][a\\\"b]"},
        {{"C:\\Program Files\\x", "\\\\server\\share\\"}, "[C:\\Program Files\\x][\\\\server\\share\\]"},
        {{"tab\there", "ação ü 日本"}, "[tab\there][ação ü 日本]"},
    };
    for (const Case& c : cases) {
        // The leading "args" selects the printing and is not printed itself.
        std::vector<std::string> arguments = {"args"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        auto out = run_process(child(arguments));
        ASSERT_TRUE(out) << out.error();
        EXPECT_EQ(out->exit_code, 0);
        EXPECT_EQ(out->stdout_bytes, c.printed);
    }
}

TEST(WindowsProcess, ReportsExitCodesAndStartFailures) {
    // Exit codes are 32 bits wide here, so 1000 must come back whole; cut to eight bits it would
    // be 232.
    for (int code : {0, 3, 7, 255, 1000}) {
        auto out = run_process(child({"exit", std::to_string(code)}));
        ASSERT_TRUE(out) << out.error();
        EXPECT_EQ(out->exit_code, code);
    }
    ProcessSpec missing;
    missing.program = "quorvane-no-such-program";
    auto failed = run_process(missing);
    ASSERT_FALSE(failed);
    // Windows also uses 2 for a file that is not found, so the same text is expected as on POSIX
    // systems.
    EXPECT_NE(failed.error().find("(os error 2)"), std::string::npos) << failed.error();

    auto in_missing_folder = child({"exit", "0"});
    in_missing_folder.working_folder = "C:\\nonexistent\\quorvane\\folder";
    EXPECT_FALSE(run_process(in_missing_folder));
}

TEST(WindowsProcess, StandardInputIsTheNullDeviceUnlessPiped) {
    // Input is given but the mode is not Pipe, so it is dropped and the child reads the end of its
    // input at once.
    auto out = run_process(child({"upper"}), "ignored");
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stdout_bytes, "");

    auto spec = child({"upper"});
    spec.stdin_mode = StdioMode::Pipe;
    // The input is larger than a pipe's usual buffer, so writing and reading have to overlap for
    // both sides to finish.
    auto piped = run_process(spec, "abc" + std::string(300000, 'x'));
    ASSERT_TRUE(piped) << piped.error();
    EXPECT_EQ(piped->stdout_bytes, "ABC" + std::string(300000, 'X'));
}

TEST(WindowsProcess, DrainsLargeOutputOnBothPipesAtOnce) {
    // Each stream alone fills a pipe many times over; reading one after the other would hang.
    auto out = run_process(child({"flood", "4000"}));
    ASSERT_TRUE(out) << out.error();
    // With 79 and 80 bytes a line, the child sends 316000 bytes on one stream and 320000 on the
    // other.
    EXPECT_EQ(out->stdout_bytes.size(), 4000u * 79);
    EXPECT_EQ(out->stderr_bytes.size(), 4000u * 80);
}

TEST(WindowsProcess, InputToAChildThatStoppedReadingIsAnError) {
    auto spec = child({"exit", "3"});
    spec.stdin_mode = StdioMode::Pipe;
    // The child never reads, so the write breaks off, yet run_process still succeeds and gives the
    // exit code.
    auto out = run_process(spec, std::string(1 << 20, 'x'));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->exit_code, 3);

    auto started = Process::start(spec);
    ASSERT_TRUE(started) << started.error();
    // With the child ended there is no reader left, so the writer itself must report the failure
    // that run_process passes over.
    ASSERT_TRUE(started->wait());
    auto writer = started->take_stdin();
    EXPECT_FALSE(writer.write_all(std::string(1 << 20, 'x')));
}

TEST(WindowsProcess, KillEndsTheChildAndTheProcessesItStarted) {
    // The grandchild holds the output pipe open and would write to it, unless killed with the job.
    auto started = Process::start(child({"spawn-wait"}));
    ASSERT_TRUE(started) << started.error();
    auto out = started->take_stdout();
    std::string first;
    char buffer[16];
    // One read may return only part of the line, so pieces are joined until the newline. A read of
    // zero bytes means the pipe has ended, and the check on it keeps the loop from running
    // forever.
    while (first.find('\n') == std::string::npos) {
        auto got = out.read(buffer, sizeof buffer);
        ASSERT_TRUE(got) << got.error();
        ASSERT_GT(*got, 0u);
        first.append(buffer, *got);
    }
    EXPECT_EQ(first, "started\n");
    started->kill();
    auto code = started->wait();
    ASSERT_TRUE(code) << code.error();
    // Windows has no signals; a killed child is given the same 137 as on POSIX systems, so callers
    // can treat both alike.
    EXPECT_EQ(*code, 128 + 9);
    std::string rest;
    // The pipe ends only when the last process holding its write end is gone, so this would wait
    // for a surviving grandchild.
    ASSERT_TRUE(out.read_to_end(rest));
    EXPECT_EQ(rest, "");
}

TEST(WindowsProcess, TryWaitDoesNotBlock) {
    auto spec = child({"read-exit", "4"});
    spec.stdin_mode = StdioMode::Pipe;
    auto started = Process::start(spec);
    ASSERT_TRUE(started) << started.error();
    // The child is still waiting for a line of input, so the answer must be "not ended yet", which
    // is an empty optional and not an error.
    auto first = started->try_wait();
    ASSERT_TRUE(first) << first.error();
    EXPECT_FALSE(first->has_value());
    auto in = started->take_stdin();
    ASSERT_TRUE(in.write_all("go\n"));
    in.close();
    auto code = started->wait();
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, 4);
    // The exit code stays available after the wait, so asking again gives 4 rather than an error.
    auto again = started->try_wait();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value_or(-1), 4);
}

TEST(WindowsProcess, AMovedFromProcessHasNoChildToWaitFor) {
    auto started = Process::start(child({"exit", "5"}));
    ASSERT_TRUE(started) << started.error();
    // The Result still holds a Process, now without a child, so it can be asked again. Waiting on
    // it must give an error rather than block, while the new owner gets the exit code 5.
    Process moved = std::move(*started);
    EXPECT_FALSE(started->running());
    EXPECT_FALSE(started->wait());
    EXPECT_FALSE(started->try_wait());
    auto code = moved.wait();
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, 5);
}

TEST(WindowsProcess, RunsInTheWorkingFolderWithEnvironmentChanges) {
    TempDir dir;
    // Both variables exist in the parent first, so the child shows one overridden, one removed and
    // one added.
    ScopedEnv inherited("QUORVANE_TEST_INHERITED", "old");
    ScopedEnv removed("QUORVANE_TEST_REMOVED", "here");
    auto spec = child({"folder", "QUORVANE_TEST_INHERITED", "QUORVANE_TEST_REMOVED", "QUORVANE_TEST_NEW"});
    spec.working_folder = dir.path();
    spec.environment_set = {{"QUORVANE_TEST_INHERITED", "new"}, {"QUORVANE_TEST_NEW", "a b"}};
    // Windows names are compared without case.
    spec.environment_remove = {"quorvane_test_removed"};
    auto out = run_process(spec);
    ASSERT_TRUE(out) << out.error();
    // The child prints its working folder, then a line for each name it was asked about, with
    // "unset" where there is no variable.
    EXPECT_EQ(out->stdout_bytes, utf8(dir.path()) +
                                     "\nQUORVANE_TEST_INHERITED=new\nQUORVANE_TEST_REMOVED unset\nQUORVANE_TEST_NEW=a b\n");
}

// A bare name is looked up in the folders of PATH only: a program of that name in the current
// folder (a repository's work tree, say) is never started in its place.
TEST(WindowsProcess, BareNamesAreFoundOnThePathNotInTheCurrentFolder) {
    struct Case {
        const char* name;
        bool in_current;
        bool on_path;
        const char* found;  // "path", "current" or nullptr: not started
    };
    // With a copy in both folders the one on PATH must win; with a copy only in the current folder
    // nothing may start. Windows' own search for a bare name can look in the current folder too,
    // so the fourth case would show it being used.
    const Case cases[] = {
        {"quorvane-probe", true, true, "path"},
        {"quorvane-probe.exe", true, true, "path"},
        {"quorvane-probe", false, true, "path"},
        {"quorvane-probe", true, false, nullptr},
        {"QUORVANE-PROBE", false, true, "path"},
    };
    const fs::path before = fs::current_path();
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directories(dir / "current");
        fs::create_directories(dir / "on path");
        if (c.in_current) fs::copy_file(child_program(), dir / "current" / "quorvane-probe.exe");
        if (c.on_path) fs::copy_file(child_program(), dir / "on path" / "quorvane-probe.exe");
        // The variable is declared after the folder, so at the end of each case PATH is restored
        // before the folder goes.
        ScopedEnv path("PATH", (utf8(dir / "on path") + ";C:\\windows\\system32").c_str());
        fs::current_path(dir / "current");
        ProcessSpec spec;
        spec.program = c.name;
        spec.arguments = {"where"};
        auto out = run_process(spec);
        // Done straight after the run, before the checks that can leave the loop body, because
        // Windows does not delete a folder that is still current.
        fs::current_path(before);
        // A null name must be handled first, since building a std::string from it below would be
        // undefined.
        if (!c.found) {
            EXPECT_FALSE(out) << c.name;
            continue;
        }
        ASSERT_TRUE(out) << c.name << ": " << out.error();
        const fs::path expected = dir / (std::string(c.found) == "path" ? "on path" : "current") / "quorvane-probe.exe";
        // The child reports where it ran from. Comparing the files themselves, not the texts, lets
        // the same file match under another spelling, such as a short name or different case.
        EXPECT_TRUE(fs::equivalent(fs::u8path(out->stdout_bytes), expected)) << c.name << ": " << out->stdout_bytes;
    }
}

TEST(WindowsProcess, OutputIntoATemporaryFile) {
    auto file = TempFile::create();
    ASSERT_TRUE(file) << file.error();
    auto spec = child({"args", "one", "two"});
    spec.stdout_mode = StdioMode::File;
    // The child writes through the handle of a file this test owns, so the file must stay alive
    // until the run is over and the text has been read.
    spec.stdout_file = file->native_handle();
    auto out = run_process(spec);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->exit_code, 0);
    auto written = file->read_all();
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, "[one][two]");
    // Read again from the start: the read does not move the writer's place.
    EXPECT_EQ(file->read_all().value_or("?"), "[one][two]");
}

TEST(WindowsProcess, DetachedChildrenStart) {
    // Only the start is reported for a detached child, not how it ends. A program that cannot be
    // found still gives an error, as the second call checks.
    EXPECT_TRUE(spawn_detached(child({"exit", "0"})));
    ProcessSpec missing;
    missing.program = "quorvane-no-such-program";
    EXPECT_FALSE(spawn_detached(missing));
}

}  // namespace
}  // namespace quorvane::platform
