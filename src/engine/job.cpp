#include "engine/job.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "platform/workers.h"
#include "platform/files.h"
#include "platform/process.h"
#include "engine/runner.h"
#include "engine/status.h"
#include "base/text.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace quorvane {

namespace {

constexpr std::size_t kReadSize = 4096;
// A line longer than this is passed on in pieces, so that output without line feeds cannot grow
// without bound.
constexpr std::size_t kLongestLine = 64 * 1024;


// How many pipe readers of one command are still reading.
struct OpenReaders {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 2;
};

// Marks one reader as ended when it returns, whichever way.
struct ReaderEnd {
    std::shared_ptr<OpenReaders> readers;
    ~ReaderEnd() {
        {
            std::lock_guard lock(readers->mutex);
            --readers->count;
        }
        readers->ended.notify_all();
    }
};

// Streams one pipe of the child as whole lines: a line is decoded and sent only once its line feed
// has arrived, so that neither a character nor a URL's user information is cut between two reads.
// A carriage return ends a line too, so that progress rewritten in place shows line by line.
void run_pipe_reader_thread(platform::PipeReader pipe, Sender<JobMessage> sender, std::function<void()> request_redraw,
                            std::shared_ptr<OpenReaders> readers) {
    ReaderEnd end_mark{std::move(readers)};
    std::string pending;
    char buffer[kReadSize];
    auto send = [&](std::size_t length) {
        std::string text = decode_utf8_lossy(std::string_view(pending).substr(0, length));
        pending.erase(0, length);
        if (!sender.send(JobLine{std::move(text)})) return false;
        if (request_redraw) request_redraw();
        return true;
    };
    for (;;) {
        auto read = pipe.read(buffer, sizeof buffer);
        if (!read || read.value() == 0) break;
        std::size_t start = pending.size();
        pending.append(buffer, read.value());
        for (std::size_t i = start; i < pending.size(); ++i) {
            if (pending[i] == '\r') pending[i] = '\n';
        }
        auto end = pending.rfind('\n');
        if (end != std::string::npos && end >= start) {
            if (!send(end + 1)) return;
        } else if (pending.size() >= kLongestLine) {
            if (!send(pending.size())) return;
        }
    }
    if (!pending.empty()) (void)send(pending.size());
    pipe.close();
}

CommandEnd run_one_command(const Sender<JobMessage>& sender, const fs::path& repo, const std::vector<std::string>& args,
                           const std::string* input, const std::atomic<bool>& cancel,
                           const std::function<void()>& request_redraw) {
    GitCommand command = build_git_command(repo, args);
    command.environment_set.emplace_back("GCM_INTERACTIVE", "auto");
    if (input) command.stdin_mode = platform::StdioMode::Pipe;
    command.stdout_mode = platform::StdioMode::Pipe;
    command.stderr_mode = platform::StdioMode::Pipe;
    auto started = platform::Process::start(command);
    if (!started) {
        sender.send(JobLine{started.error() + "\n"});
        return CommandEnd::Failed;
    }
    platform::Process& child = started.value();

    // The readers are workers of their own: one left reading by a process the command left
    // behind is let go, and still ends before the program does.
    auto open_readers = std::make_shared<OpenReaders>();
    auto start_reader = [&](platform::PipeReader pipe) {
        return platform::start_worker([pipe = std::move(pipe), sender, request_redraw, open_readers]() mutable {
            run_pipe_reader_thread(std::move(pipe), std::move(sender), std::move(request_redraw), open_readers);
        });
    };
    int started_readers = 0;
    Result<void> started_worker = start_reader(child.take_stdout());
    if (started_worker) {
        ++started_readers;
        started_worker = start_reader(child.take_stderr());
    }
    if (started_worker) {
        ++started_readers;
        // Written by a worker of its own, so that a git that reads its input late (or never)
        // neither blocks the cancel nor the readers; a killed git ends the write.
        if (input)
            started_worker = platform::start_worker([pipe = child.take_stdin(), text = *input]() mutable {
                (void)pipe.write_all(text);
                pipe.close();
            });
    }
    if (!started_worker) {
        child.kill();
        (void)child.wait();
        {
            std::unique_lock lock(open_readers->mutex);
            open_readers->count -= 2 - started_readers;
            open_readers->ended.wait(lock, [&] { return open_readers->count == 0; });
        }
        sender.send(JobLine{started_worker.error() + "\n"});
        return CommandEnd::Failed;
    }

    CommandEnd end = await_command(child, cancel);
    if (end == CommandEnd::Cancelled) {
        // What the command started (a filter, a hook, a git of its own) goes with it.
        child.kill_group();
        // The readers' last lines may follow the notice.
        sender.send(JobLine{"\nOperação cancelada.\n"});
        return end;
    }
    // A process the command left behind (a hook's background task) can keep the pipes open after
    // the command ended; a cancel stops waiting for it (after one more pause, so that the
    // command's last lines still come before the end), and the command's own result stays.
    {
        std::unique_lock lock(open_readers->mutex);
        std::optional<std::chrono::steady_clock::time_point> give_up;
        while (open_readers->count > 0) {
            auto now = std::chrono::steady_clock::now();
            if (!give_up && cancel) give_up = now + 40ms;
            if (give_up && now >= *give_up) break;
            open_readers->ended.wait_until(lock, give_up ? *give_up : now + 40ms);
        }
        if (open_readers->count > 0) {
            lock.unlock();
            child.kill_group();
            return end;
        }
    }
    return end;
}

bool is_stash_push(const std::vector<std::string>& args) {
    return args.size() >= 2 && args[0] == "stash" && args[1] == "push";
}

// The commit refs/stash names; none when there is no stash (or git cannot tell).
std::optional<std::string> stash_tip(const fs::path& repo) {
    auto tip = run_git(repo, {"rev-parse", "-q", "--verify", "refs/stash"});
    if (!tip) return std::nullopt;
    return std::string(trim_whitespace(tip.value()));
}

// The lock files a git killed in the middle of its work can leave in its git folder.
std::set<std::string> lock_files(const fs::path& git_dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(git_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == "index.lock" || (name.starts_with("index.stash.") && name.ends_with(".lock"))) names.insert(name);
    }
    return names;
}

bool path_within(const fs::path& path, const fs::path& folder) {
    const auto [mismatch, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    (void)rest;
    return mismatch == folder.end();
}

// Whether some live git process works in the repository (its working folder lies in the work
// tree or the git folder). Known only where /proc tells; elsewhere none is seen.
bool git_running_in(const fs::path& repo, const fs::path& git_dir) {
    std::error_code ec;
    const fs::path top = fs::weakly_canonical(repo, ec);
    const fs::path git_folder = fs::weakly_canonical(git_dir, ec);
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string name, stat_pid, stat_name, state;
        if (!std::getline(std::ifstream(it->path() / "comm"), name)) continue;
        if (name != "git" && !name.starts_with("git-")) continue;
        std::ifstream stat(it->path() / "stat");
        if (stat >> stat_pid >> stat_name >> state && state == "Z") continue;
        std::error_code link_error;
        const fs::path cwd = fs::read_symlink(it->path() / "cwd", link_error);
        if (link_error) continue;
        if (path_within(cwd, top) || path_within(cwd, git_folder)) return true;
    }
    return false;
}

// After a cancel: removes the lock files that appeared while the killed command ran, once no git
// runs in the repository any more (waiting a little for one that is ending); a lock another git
// still works under is kept and named.
void clear_left_locks(const Sender<JobMessage>& sender, const fs::path& repo, const fs::path& git_dir,
                      const std::set<std::string>& before) {
    std::set<std::string> left;
    for (const auto& name : lock_files(git_dir))
        if (!before.contains(name)) left.insert(name);
    if (left.empty()) return;
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (git_running_in(repo, git_dir)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            for (const auto& name : left)
                sender.send(JobLine{"Outro git está trabalhando neste repositório: o arquivo de trava " + name +
                                    " foi mantido.\n"});
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
    for (const auto& name : left) {
        std::error_code ec;
        fs::remove(git_dir / name, ec);
    }
}

// After a cancel: says in which state git left the repository when that is not as before.
void tell_state_after_cancel(const Sender<JobMessage>& sender, const fs::path& repo, bool stash_saved) {
    const char* paused = nullptr;
    switch (read_operation_state(repo)) {
        case OperationState::Rebase: paused = "O rebase ficou parado no meio"; break;
        case OperationState::Merge: paused = "A mesclagem ficou parada no meio"; break;
        case OperationState::CherryPick: paused = "O cherry-pick ficou parado no meio"; break;
        case OperationState::Revert: paused = "A reversão ficou parada no meio"; break;
        case OperationState::None: break;
    }
    if (paused)
        sender.send(JobLine{std::string(paused) +
                            ", no estado em que o git pausa uma operação: na visão Status, use \"Continuar\" ou "
                            "\"Cancelar a operação\".\n"});
    if (stash_saved)
        sender.send(JobLine{"As mudanças já tinham sido guardadas no stash quando a operação foi cancelada.\n"});
}

std::optional<fs::path> absolute_git_dir(const fs::path& repo) {
    auto dir = run_git(repo, {"rev-parse", "--absolute-git-dir"});
    if (!dir) return std::nullopt;
    return fs::path(std::string(trim_whitespace(dir.value())));
}

void run_git_job_thread(Sender<JobMessage> sender, fs::path repo, std::vector<std::vector<std::string>> commands,
                        std::vector<std::string> inputs, std::shared_ptr<std::atomic<bool>> cancel,
                        std::shared_ptr<std::atomic<bool>> stop, std::function<void()> request_redraw) {
    const std::optional<fs::path> git_dir = commands.empty() ? std::nullopt : absolute_git_dir(repo);
    bool success = true;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i > 0 && (*cancel || *stop)) {
            sender.send(JobLine{"\nOperação cancelada.\n"});
            success = false;
            break;
        }
        std::string echo = "git";
        for (const auto& arg : commands[i]) echo += " " + arg;
        sender.send(JobLine{redact_credentials(echo) + "\n"});
        if (request_redraw) request_redraw();
        // git ends a stash push that found nothing to save with success; the stash ref tells.
        std::optional<std::string> stash_before;
        const bool stash_push = is_stash_push(commands[i]);
        if (stash_push) stash_before = stash_tip(repo);
        const std::set<std::string> locks_before = git_dir ? lock_files(*git_dir) : std::set<std::string>{};
        const std::string* input = i < inputs.size() ? &inputs[i] : nullptr;
        const CommandEnd end = run_one_command(sender, repo, commands[i], input, *cancel, request_redraw);
        if (end == CommandEnd::Cancelled) {
            if (git_dir) clear_left_locks(sender, repo, *git_dir, locks_before);
            tell_state_after_cancel(sender, repo, stash_push && stash_tip(repo) != stash_before);
        }
        if (end != CommandEnd::Succeeded) {
            success = false;
            break;
        }
        if (stash_push && stash_tip(repo) == stash_before) {
            sender.send(JobLine{std::string(kNothingStashed) + "\n"});
            success = false;
            break;
        }
    }
    // A cancel that came after the last command had ended still ends the job as cancelled, so
    // that nothing the job was to be followed by (a push after a commit) runs.
    if (success && *cancel) {
        sender.send(JobLine{"\nOperação cancelada.\n"});
        success = false;
    }
    sender.send(JobDone{success});
    if (request_redraw) request_redraw();
}

}  // namespace

CommandEnd await_command(platform::Process& child, const std::atomic<bool>& cancel) {
    std::optional<int> code;
    for (;;) {
        if (cancel) child.kill();
        auto exited = child.try_wait();
        if (!exited) {  // counts as a failure; the child must not keep the pipes open
            child.kill();
            break;
        }
        if (exited.value()) {
            code = exited.value();
            break;
        }
        std::this_thread::sleep_for(40ms);
    }
    if (code == 0) return CommandEnd::Succeeded;
    if (cancel) {
        child.kill();
        return CommandEnd::Cancelled;
    }
    return CommandEnd::Failed;
}

GitJob start_git_job(RunGit request, std::function<void()> request_redraw) {
    auto [sender, receiver] = make_channel<JobMessage>();
    GitJob job;
    job.messages = std::move(receiver);
    job.cancel = std::make_shared<std::atomic<bool>>(false);
    job.stop_after_command = std::make_shared<std::atomic<bool>>(false);
    job.request = std::move(request);
    Sender<JobMessage> fallback = sender;
    auto started = platform::start_worker([sender = std::move(sender), repo = job.request.repo_path,
                                           commands = job.request.commands, inputs = job.request.inputs,
                                           cancel = job.cancel, stop = job.stop_after_command,
                                           request_redraw = std::move(request_redraw)]() mutable {
        run_git_job_thread(std::move(sender), std::move(repo), std::move(commands), std::move(inputs),
                           std::move(cancel), std::move(stop), std::move(request_redraw));
    });
    if (!started) {
        // Without its thread the job ends at once, as a failure the user can read.
        fallback.send(JobLine{started.error() + "\n"});
        fallback.send(JobDone{false});
    }
    return job;
}

bool poll_git_job(GitJob& job) {
    bool ended = false;
    while (auto message = job.messages.try_receive()) {
        if (auto* line = std::get_if<JobLine>(&*message)) {
            job.output += redact_credentials(line->text);
        } else {
            job.state = std::get<JobDone>(*message).success ? kJobSucceeded : kJobFailed;
            ended = true;
        }
    }
    return ended;
}

void cancel_git_job(GitJob& job) {
    if (job.cancel) *job.cancel = true;
}

namespace {
// Takes messages until the end arrives or the deadline passes; true when it arrived.
bool receive_end_until(GitJob& job, std::chrono::steady_clock::time_point deadline) {
    if (job.state != kJobRunning) return true;
    while (auto message = job.messages.receive_until(deadline)) {
        if (auto* line = std::get_if<JobLine>(&*message)) {
            job.output += redact_credentials(line->text);
        } else {
            job.state = std::get<JobDone>(*message).success ? kJobSucceeded : kJobFailed;
            return true;
        }
    }
    return false;
}
}  // namespace

void finish_git_job_at_exit(GitJob& job, std::chrono::milliseconds grace) {
    if (job.state != kJobRunning) return;
    if (job.stop_after_command) *job.stop_after_command = true;
    if (receive_end_until(job, std::chrono::steady_clock::now() + grace)) return;
    cancel_git_job(job);
    (void)receive_end_until(job, std::chrono::steady_clock::now() + 3s);
}

}  // namespace quorvane
