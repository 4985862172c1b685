/*
 * Builds git command lines, runs them and turns each outcome into a value or an error text. The
 * functions that start a process take a prepared command, choose its streams and check the outcome
 * in a fixed order: git did not start, git failed, then the output. They differ in how output is
 * taken: whole, cut after some lines, or by way of a file. The helpers for decoded text,
 * configuration values and the top-level folder are built on the plain run.
 */
#include "engine/runner.h"

#include <system_error>

#include "base/text.h"

namespace quorvane {

// The `-c` pairs override the user's configuration, so that output meant for parsing has no
// colours and keeps the usual path prefixes and unescaped non-ASCII names. `--no-optional-locks`
// keeps a background read from holding the index lock against another git.
const std::vector<std::string>& git_leading_arguments() {
    // Never destroyed: loads still running on their threads while the program exits build their
    // git commands from it.
    static const auto* arguments = new std::vector<std::string>{
        "--no-pager", "--no-optional-locks",       "-c", "color.branch=false",
        "-c",         "color.diff=false",          "-c", "color.status=false",
        "-c",         "diff.mnemonicprefix=false", "-c", "core.quotepath=false",
    };
    return *arguments;
}

GitCommand build_git_command(const std::filesystem::path& folder) {
    GitCommand command;
    command.program = "git";
    // A copy, so callers can append without changing the shared list.
    command.arguments = git_leading_arguments();
    command.working_folder = folder;
    // With no terminal prompt git fails instead of waiting for a password nobody can type. `true`
    // as the editor exits at once and leaves a proposed message as it is. Literal pathspecs make a
    // file name with `*` or a leading `:` mean just that file.
    command.environment_set = {{"GIT_TERMINAL_PROMPT", "0"}, {"GIT_EDITOR", "true"}, {"GIT_LITERAL_PATHSPECS", "1"}};
    // A command that reads input meets its end at once instead of waiting; run_git_with_input
    // replaces this with a pipe.
    command.stdin_mode = platform::StdioMode::Null;
    command.no_window = true;
    return command;
}

namespace {

// The position of the subcommand, past leading "-C"/"-c" options.
std::size_t subcommand_index(const std::vector<std::string>& args) {
    // For `-C`, `x`, `stash` the result is 2. An option without its value is not stepped over, and
    // `-c`, `a=b` alone gives 2, the size of the list, so callers must check the range.
    std::size_t i = 0;
    while (i + 1 < args.size() && (args[i] == "-C" || args[i] == "-c")) i += 2;
    return i;
}

}  // namespace

bool needs_pathspec_magic(const std::vector<std::string>& args) {
    std::size_t i = subcommand_index(args);
    return i < args.size() && (args[i] == "stash" || args[i] == "check-ignore");
}

GitCommand build_git_command(const std::filesystem::path& folder, const std::vector<std::string>& args) {
    GitCommand command = build_git_command(folder);
    auto& arguments = command.arguments;
    // The common case: the arguments are passed on unchanged and the literal switch stays set.
    if (!needs_pathspec_magic(args)) {
        arguments.insert(arguments.end(), args.begin(), args.end());
        return command;
    }
    std::erase_if(command.environment_set,
                  [](const auto& variable) { return variable.first == "GIT_LITERAL_PATHSPECS"; });
    // Taking it off the list of variables to set is not enough when the program's own environment
    // already holds it.
    command.environment_remove.push_back("GIT_LITERAL_PATHSPECS");
    // check-ignore takes no pathspec magic at all.
    const bool mark_paths = args[subcommand_index(args)] == "stash";
    bool paths = false;
    for (const auto& arg : args) {
        // The flag is raised after the `--` itself is appended, so that stays bare. `stash push --
        // a*.txt` becomes `stash push -- :(literal)a*.txt`; arguments before the `--` are never
        // marked.
        arguments.push_back(paths && mark_paths ? ":(literal)" + arg : arg);
        if (arg == "--") paths = true;
    }
    return command;
}

std::string git_start_error(const std::string& system_message) {
    return "Não foi possível executar o git: " + system_message;
}

// A git that fails without writing to standard error gives an empty text.
std::string git_failure_text(std::string_view stderr_bytes) {
    return std::string(trim_whitespace(decode_utf8_lossy(stderr_bytes)));
}

// The bytes are returned undecoded, which callers need for paths that are not UTF-8.
Result<std::string> run_git(const std::filesystem::path& folder, const std::vector<std::string>& args) {
    GitCommand command = build_git_command(folder, args);
    command.stdout_mode = platform::StdioMode::Pipe;
    command.stderr_mode = platform::StdioMode::Pipe;
    auto output = platform::run_process(command);
    if (!output) return make_error(git_start_error(output.error()));
    if (output->exit_code != 0) return make_error(git_failure_text(output->stderr_bytes));
    // A return does not move a member of a local by itself; without the move the whole output
    // would be copied.
    return std::move(output->stdout_bytes);
}

Result<CutOutput> run_git_cut(const std::filesystem::path& folder, const std::vector<std::string>& args,
                              std::size_t max_lines) {
    GitCommand command = build_git_command(folder, args);
    command.stdout_mode = platform::StdioMode::Pipe;
    command.stderr_mode = platform::StdioMode::Pipe;
    // Kept between calls of `keep_reading`, which is given the output from its beginning, so each
    // byte is looked at once.
    std::size_t scanned = 0;
    std::size_t lines = 0;
    std::size_t cut_at = std::string::npos;
    auto keep_reading = [&](const std::string& so_far) {
        for (; scanned < so_far.size(); ++scanned) {
            if (so_far[scanned] != '\n') continue;
            // With `max_lines` 2 and "a\nb\nc" the second newline is at 3, so `cut_at` is 4 and
            // "a\nb\n" is kept. A limit of 0 is never met, as the count is raised first.
            if (++lines == max_lines) {
                cut_at = scanned + 1;
                return false;
            }
        }
        return true;
    };
    auto output = platform::run_process(command, {}, keep_reading);
    if (!output) return make_error(git_start_error(output.error()));
    // Tested before the exit code, since a git that was ended early has no meaningful one.
    if (output->stopped) {
        // Drops what arrived in the same read after the last wanted line.
        output->stdout_bytes.resize(cut_at);
        return CutOutput{std::move(output->stdout_bytes), true};
    }
    if (output->exit_code != 0) return make_error(git_failure_text(output->stderr_bytes));
    return CutOutput{std::move(output->stdout_bytes), false};
}

Result<std::string> run_git_via_file(const std::filesystem::path& folder, const std::vector<std::string>& args) {
    auto file = platform::TempFile::create();
    if (!file) return run_git(folder, args);
    GitCommand command = build_git_command(folder, args);
    command.stdout_mode = platform::StdioMode::File;
    // `file` owns the handle and must live until the output has been read back below.
    command.stdout_file = file->native_handle();
    command.stderr_mode = platform::StdioMode::Pipe;
    auto output = platform::run_process(command);
    if (!output) return make_error(git_start_error(output.error()));
    if (output->exit_code != 0) return make_error(git_failure_text(output->stderr_bytes));
    auto bytes = file->read_all();
    // A file that cannot be read back is reported in the same words as a git that did not start.
    if (!bytes) return make_error(git_start_error(bytes.error()));
    return std::move(bytes).value();
}

// Invalid bytes are replaced, so use run_git where a path must still name its file.
Result<std::string> run_git_capture(const std::filesystem::path& folder, const std::vector<std::string>& args) {
    auto bytes = run_git(folder, args);
    if (!bytes) return bytes;
    return decode_utf8_lossy(std::move(bytes).value());
}

Result<std::string> run_git_with_input(const std::filesystem::path& folder, const std::vector<std::string>& args,
                                       std::string_view input) {
    GitCommand command = build_git_command(folder, args);
    command.stdin_mode = platform::StdioMode::Pipe;
    command.stdout_mode = platform::StdioMode::Pipe;
    command.stderr_mode = platform::StdioMode::Pipe;
    auto output = platform::run_process(command, input);
    if (!output) return make_error(git_start_error(output.error()));
    if (output->exit_code != 0) return make_error(git_failure_text(output->stderr_bytes));
    return std::move(output->stdout_bytes);
}

std::string read_git_config(const std::filesystem::path& folder, const std::string& key) {
    // `--get` exits with an error for a missing key, so a missing key, an empty value and a failed
    // git all look alike to the caller.
    auto value = run_git_capture(folder, {"config", "--get", key});
    if (!value) return {};
    return std::string(trim_whitespace(*value));
}

std::optional<std::filesystem::path> find_toplevel(const std::filesystem::path& path) {
    std::error_code ec;
    // The overload with an error code does not throw. The test comes first because the folder
    // becomes git's working folder.
    if (!std::filesystem::is_directory(path, ec)) return std::nullopt;
    auto output = run_git_capture(path, {"rev-parse", "--show-toplevel"});
    if (!output) return std::nullopt;
    std::string_view top = trim_whitespace(*output);
    if (top.empty()) return std::nullopt;
    return std::filesystem::path(std::string(top));
}

}  // namespace quorvane
