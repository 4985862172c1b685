#pragma once
// Every git child process starts from build_git_command: the installed git, the fixed leading
// options, the fixed environment, the repository as working folder and the null device as input.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/url_credentials.h"  // redact_credentials, for the many that show git's output
#include "platform/process.h"
#include "base/result.h"

namespace quorvane {

// One git child process as described before it starts. Callers append arguments, change the
// environment and choose pipes, then start it with platform::Process::start or run_process.
struct GitCommand : platform::ProcessSpec {};

// The twelve arguments every git command begins with.
const std::vector<std::string>& git_leading_arguments();

GitCommand build_git_command(const std::filesystem::path& folder);

// Whether the command must run without GIT_LITERAL_PATHSPECS: "stash" carries its work out
// through pathspecs of its own (a push cleans and checks out ":/", which the switch takes as a
// file name matching nothing), and check-ignore refuses to run under it. Leading "-C"/"-c"
// options are skipped.
bool needs_pathspec_magic(const std::vector<std::string>& args);

// build_git_command with `args` appended. A command that needs pathspec magic runs without the
// literal switch; a stash command's paths after "--" are marked ":(literal)" instead, so each
// still means one file.
GitCommand build_git_command(const std::filesystem::path& folder, const std::vector<std::string>& args);

// The standard output bytes, or the trimmed standard error on a non-zero exit, or
// "Não foi possível executar o git: " and the system's message when git cannot be run.
Result<std::string> run_git(const std::filesystem::path& folder, const std::vector<std::string>& args);
// run_git with the output decoded as UTF-8 (invalid bytes replaced); not trimmed.
// The standard output of a command read only up to its first `max_lines` lines: git is ended
// there, so that a huge output costs neither the memory nor the time of reading it whole.
struct CutOutput {
    std::string text;
    bool cut = false;  // git was ended before the end of its output
};
Result<CutOutput> run_git_cut(const std::filesystem::path& folder, const std::vector<std::string>& args,
                              std::size_t max_lines);
Result<std::string> run_git_capture(const std::filesystem::path& folder, const std::vector<std::string>& args);

// run_git with the standard output written to an anonymous temporary file and read once git has
// ended (for large outputs, which a pipe slows down); falls back to run_git without such a file.
Result<std::string> run_git_via_file(const std::filesystem::path& folder, const std::vector<std::string>& args);

// run_git with `input` written to the command's standard input.
Result<std::string> run_git_with_input(const std::filesystem::path& folder, const std::vector<std::string>& args,
                                       std::string_view input);

// The error text of a git command that could not be started.
std::string git_start_error(const std::string& system_message);
// The error of a finished git command: its standard error decoded and trimmed.
std::string git_failure_text(std::string_view stderr_bytes);

// The value of one configuration key with surrounding white space removed; empty on any failure.
std::string read_git_config(const std::filesystem::path& folder, const std::string& key);

// The repository top level that contains `path`, as git prints it; none when `path` is not an
// existing folder, when git fails or prints only white space.
std::optional<std::filesystem::path> find_toplevel(const std::filesystem::path& path);

}  // namespace quorvane
