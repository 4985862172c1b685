#pragma once
// The one background git job: a batch of git commands run in order in one repository on a worker
// thread, stopped at the first failure, with output streamed line by line and a cancel flag.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/channel.h"

namespace quorvane::platform {
class Process;
}  // namespace quorvane::platform

namespace quorvane {

// A request for the job; moved whole into it.
struct RunGit {
    std::string title;
    std::filesystem::path repo_path;
    std::vector<std::vector<std::string>> commands;  // without "git" and the fixed options
    // The standard input of command i for i < inputs.size() (paths read with
    // "--pathspec-from-file=-"); the other commands read the null device.
    std::vector<std::string> inputs = {};
};

// One piece of output: a command's echo, one whole line of its output, an error or the cancel notice.
struct JobLine {
    std::string text;
};

// The batch has ended; success only when every command ran and exited with 0.
struct JobDone {
    bool success = false;
};

using JobMessage = std::variant<JobLine, JobDone>;

inline constexpr std::uint8_t kJobFailed = 0;
inline constexpr std::uint8_t kJobSucceeded = 1;
inline constexpr std::uint8_t kJobRunning = 2;

struct GitJob {
    Receiver<JobMessage> messages;
    RunGit request;
    std::string output;  // everything received, credentials masked
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<std::atomic<bool>> stop_after_command;  // finish the running command, start no other
    std::uint8_t state = kJobRunning;
};

// The end of a batch whose "stash push" saved nothing (git says so but exits with 0): the batch
// stops there and fails with this line.
inline constexpr std::string_view kNothingStashed = "Nada foi guardado: não há mudanças em arquivos já versionados.";

// Starts the worker; `request_redraw` is called after each message it sends. Whether a job may
// start at all (one at a time) is the caller's decision.
GitJob start_git_job(RunGit request, std::function<void()> request_redraw);

// Takes every waiting message without blocking; true when the end arrived during this call.
bool poll_git_job(GitJob& job);

// Asks the worker to stop: it kills the running command's process group and runs no further
// command. The lock files the killed git left in the git folder (index.lock, index.stash.*.lock)
// are removed once no other git runs in the repository; an operation git left paused (a rebase)
// and a stash already saved are told in the output.
void cancel_git_job(GitJob& job);

// At exit: lets the running command finish (no further command starts), waiting at most `grace`;
// then kills it and waits briefly for the worker to end, so that no git process outlives the
// program. Takes the remaining messages into the job.
void finish_git_job_at_exit(GitJob& job, std::chrono::milliseconds grace);

enum class CommandEnd { Succeeded, Failed, Cancelled };

// Waits for a started command as the worker does, polling every 40 ms and killing the child's
// process group while a cancel is asked for. A command that had already exited with 0 when the
// cancel came counts as a success.
CommandEnd await_command(platform::Process& child, const std::atomic<bool>& cancel);

}  // namespace quorvane
