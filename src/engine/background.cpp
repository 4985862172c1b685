/*
 * Tells the owner of a repository view when its work tree or git state has changed, and fetches
 * remotes in the background, each job on its own worker thread that reports through a channel.
 * Platform events pass from the watcher's callback over a private channel to the watcher thread,
 * which batches them, drops batches that touch only ignored files or git's internal data, and
 * sends at most one signal a second. The owner collects signals with poll_worktree_watch and
 * shares an atomic stop flag with that thread. The fetch thread walks its folders one after
 * another and ends early once nobody receives its reports.
 */
#include "engine/background.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string_view>
#include <thread>

#include "platform/workers.h"
#include "engine/args.h"
#include "platform/process.h"
#include "platform/watcher.h"
#include "engine/runner.h"
#include "base/paths.h"
#include "base/text.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace quorvane {

namespace {

// The components of a path, without the empty ones a trailing separator leaves.
std::vector<fs::path> components_of(const fs::path& path) {
    std::vector<fs::path> parts;
    for (const auto& part : path) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

// The components of `path` below `folder`, or nothing when it does not lie inside it.
std::optional<std::vector<fs::path>> relative_components(const fs::path& path, const fs::path& folder) {
    auto inner = components_of(path);
    auto outer = components_of(folder);
    // A shorter path cannot lie inside, and returning here also keeps inner[i] below within
    // bounds.
    if (inner.size() < outer.size()) return std::nullopt;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        // Whole components are compared, so "/src/app-old" does not count as inside "/src/app", as
        // a text prefix test would have it.
        if (inner[i] != outer[i]) return std::nullopt;
    }
    // Equal paths give an empty list, not nullopt; callers rely on that difference to recognise
    // the folder itself.
    return std::vector<fs::path>(inner.begin() + static_cast<std::ptrdiff_t>(outer.size()), inner.end());
}

bool lies_inside(const fs::path& path, const fs::path& folder) { return relative_components(path, folder).has_value(); }

fs::path join_components(const std::vector<fs::path>& parts) {
    fs::path joined;
    for (const auto& part : parts) joined /= part;
    return joined;
}

// A name whose text after the last dot is "lock", that dot not being the first character.
bool is_lock_file(const fs::path& path) {
    std::string name = path_bytes(path.filename()).value_or(std::string());
    auto dot = name.rfind('.');
    // "index.lock" matches; ".lock" does not, its dot being at 0, nor does "a.lock.txt", where the
    // text after the last dot is "txt".
    return dot != std::string::npos && dot != 0 && name.compare(dot + 1, std::string::npos, "lock") == 0;
}

bool is_relevant_in_git_dir(const std::vector<fs::path>& relative) {
    return !relative.empty() && is_relevant_git_entry(join_components(relative));
}

// Entries of check-ignore's NUL-separated output that are not empty.
std::size_t count_nul_entries(std::string_view output) {
    std::size_t count = 0;
    while (!output.empty()) {
        auto end = output.find('\0');
        // A last entry without its NUL counts too, since npos is not 0: "a\0b" gives 2, while
        // "\0a\0" gives 1.
        if (end != 0) ++count;
        if (end == std::string_view::npos) break;
        output.remove_prefix(end + 1);
    }
    return count;
}

// How many of the candidates git reports as ignored; 0 when git cannot be run or read.
std::size_t count_ignored(const fs::path& repo, const std::vector<std::string>& candidates) {
    GitCommand command = build_git_command(repo, {"check-ignore", "-z", "--stdin"});
    command.stdin_mode = platform::StdioMode::Pipe;
    command.stdout_mode = platform::StdioMode::Pipe;
    command.stderr_mode = platform::StdioMode::Null;
    std::string input;
    join_nul_terminated(candidates, input);
    auto output = platform::run_process(command, input);
    // The exit code is not consulted, because check-ignore also exits non-zero when no path is
    // ignored. A failed run counts as 0 ignored, which leads the caller to report a change rather
    // than miss one.
    return output ? count_nul_entries(output->stdout_bytes) : 0;
}

// What the platform watcher hands the watcher thread: changed paths, or word that events were lost.
struct ChangedPaths {
    std::vector<fs::path> paths;
    bool lost = false;
};

void forward_watch_event(const Sender<ChangedPaths>& sender, const Result<platform::WatchEvent>& event) {
    // Reads change nothing, so access events end here. A rescan event may carry no paths; its lost
    // flag alone makes the thread act.
    if (!event || event->kind == platform::WatchEventKind::Access) return;
    (void)sender.send({event->paths, event->kind == platform::WatchEventKind::Rescan});
}

void run_watcher_thread(Sender<WorktreeChanged> sender, fs::path repo, std::shared_ptr<std::atomic<bool>> stop,
                        std::function<void()> request_redraw) {
    auto [path_sender, paths] = make_channel<ChangedPaths>();
    auto watcher = platform::FileWatcher::create(
        [tx = std::move(path_sender)](const Result<platform::WatchEvent>& event) { forward_watch_event(tx, event); });
    // Leaving here destroys the sender, so the handle simply never yields a signal. The work tree
    // is watched before git is asked for its directories, so changes made meanwhile wait in the
    // channel.
    if (!watcher || !watcher.value()->watch_recursive(repo)) return;
    const GitDirs dirs = find_git_dirs(repo);
    for (const auto& root : list_watch_roots(dirs, repo)) (void)watcher.value()->watch_recursive(root);

    // One more than the 500 candidates is_change_relevant is willing to hand to git, so a full
    // batch of work-tree files is still recognised as too large there.
    constexpr std::size_t kPendingCap = 501;
    std::set<fs::path> pending;
    bool overflowed = false;  // paths were dropped or the system lost events: decide without them
    std::optional<std::chrono::steady_clock::time_point> last_signal;
    while (!*stop) {
        // While idle, the 250 ms timeout bounds how late the stop flag is noticed. With something
        // pending, 100 ms without a new event closes the batch, so a burst of writes is judged
        // once.
        auto wait = pending.empty() && !overflowed ? 250ms : 100ms;
        auto received = paths.receive_until(std::chrono::steady_clock::now() + wait);
        if (received) {
            overflowed = overflowed || received->lost;
            for (auto& path : received->paths) {
                if (pending.size() >= kPendingCap) {
                    // A path already in the full set loses nothing; only a new one that has to be
                    // dropped marks the batch as overflowed.
                    if (!pending.count(path)) overflowed = true;
                } else {
                    pending.insert(std::move(path));
                }
            }
            continue;
        }
        if (paths.disconnected()) return;
        if (pending.empty() && !overflowed) continue;

        std::vector<fs::path> changed(pending.begin(), pending.end());
        // After an overflow the list is incomplete, so the change counts as relevant without
        // running git.
        bool relevant = overflowed || is_change_relevant(repo, dirs, changed);
        pending.clear();
        overflowed = false;
        if (!relevant) continue;
        if (last_signal) {
            auto next = *last_signal + 1s;
            // Spaces signals a second apart: after one at 0 s, a batch judged at 0.3 s is sent at
            // about 1 s. Sleeping in slices of at most 50 ms keeps the stop flag responsive, and
            // events arriving meanwhile queue up for the next batch.
            while (std::chrono::steady_clock::now() < next) {
                if (*stop) return;
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    next - std::chrono::steady_clock::now(), 50ms));
            }
        }
        // Sent before the redraw is requested, so that the redraw finds the signal waiting.
        if (!sender.send(WorktreeChanged{})) return;
        last_signal = std::chrono::steady_clock::now();
        if (request_redraw) request_redraw();
    }
}

}  // namespace

// ---- Work-tree watcher ----

WatchHandle start_worktree_watch(std::function<void()> request_redraw, fs::path path) {
    auto [sender, changes] = make_channel<WorktreeChanged>();
    // Owned jointly by the thread and the handle, so either may end first. The lambda below copies
    // the path because the handle takes the original.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // No thread, no watch: the tab just never reloads by itself.
    (void)platform::start_worker([sender = std::move(sender), path, stop, request_redraw = std::move(request_redraw)]() mutable {
        run_watcher_thread(std::move(sender), std::move(path), std::move(stop), std::move(request_redraw));
    });
    return WatchHandle(std::move(changes), std::move(path), std::move(stop));
}

// Drains the queue without blocking, so several waiting signals lead to a single reload.
bool poll_worktree_watch(WatchHandle& handle) {
    bool changed = false;
    while (handle.changes.try_receive()) changed = true;
    return changed;
}

fs::path resolve_git_path(const fs::path& repo, const std::string& text) {
    // An absolute text replaces the repository in the join, while a relative one is resolved
    // against it: "../main/.git" from "/w/feat" becomes "/w/main/.git".
    fs::path joined = (repo / fs::path(text)).lexically_normal();
    // lexically_normal keeps a trailing separator as an empty last part
    if (!joined.empty() && joined.filename().empty() && joined.has_relative_path()) joined = joined.parent_path();
    return joined;
}

GitDirs find_git_dirs(const fs::path& repo) {
    GitDirs dirs;
    auto output = run_git_capture(repo, {"rev-parse", "--git-dir", "--git-common-dir"});
    std::vector<std::string_view> lines;
    if (output) lines = split_lines(output.value());
    // rev-parse answers one line per option, in the order asked. Without an answer both
    // directories fall back to ".git" in the repository.
    dirs.git_dir = !lines.empty() ? resolve_git_path(repo, std::string(lines[0])) : resolve_git_path(repo, ".git");
    dirs.common_dir = lines.size() > 1 ? resolve_git_path(repo, std::string(lines[1])) : dirs.git_dir;
    return dirs;
}

// Gives only the directories that watching the repository does not already cover. An ordinary
// repository needs none; a linked work tree "/w/feat" with its git directory at
// "/w/main/.git/worktrees/feat" needs just "/w/main/.git", which contains the other.
std::vector<fs::path> list_watch_roots(const GitDirs& dirs, const fs::path& repo) {
    std::vector<fs::path> roots;
    if (!lies_inside(dirs.common_dir, repo)) roots.push_back(dirs.common_dir);
    bool covered = lies_inside(dirs.git_dir, repo);
    for (const auto& root : roots) covered = covered || lies_inside(dirs.git_dir, root);
    if (!covered) roots.push_back(dirs.git_dir);
    return roots;
}

bool is_relevant_git_entry(const fs::path& relative) {
    auto parts = components_of(relative);
    if (parts.empty()) return false;
    // The watcher's thread asks this until it ends, possibly while the program exits.
    static constexpr std::string_view kRelevant[] = {"HEAD",         "refs",        "index",       "config",
                                                     "MERGE_HEAD",   "packed-refs", "REVERT_HEAD", "rebase-merge",
                                                     "rebase-apply", "CHERRY_PICK_HEAD"};
    const std::string name = path_bytes(parts.front()).value_or(std::string());
    // Only the first component decides: "refs/heads/main" counts, while "objects/ab/cd" and
    // "logs/HEAD" do not.
    return std::find(std::begin(kRelevant), std::end(kRelevant), name) != std::end(kRelevant);
}

bool is_change_relevant(const fs::path& repo, const GitDirs& dirs, const std::vector<fs::path>& paths) {
    const bool linked = components_of(dirs.git_dir) != components_of(dirs.common_dir);
    std::vector<std::string> candidates;
    for (const auto& path : paths) {
        // Git writes "index.lock" and then renames it to "index", so the final name already
        // reports the change.
        if (is_lock_file(path)) continue;
        // Must come before the common directory, which normally contains this one: there, a change
        // to "worktrees/feat/index" would match none of the names accepted below and be dropped.
        if (linked) {
            if (auto inside = relative_components(path, dirs.git_dir)) {
                if (is_relevant_in_git_dir(*inside)) return true;
                continue;
            }
        }
        if (auto inside = relative_components(path, dirs.common_dir)) {
            const auto& parts = *inside;
            if (!parts.empty() && parts[0] == "worktrees") {
                // The three parts are "worktrees", the work tree's entry and a file in it, so
                // adding, moving, locking or switching another work tree is noticed, but not
                // changes to its index.
                if (parts.size() == 3 && (parts[2] == "gitdir" || parts[2] == "locked" || parts[2] == "HEAD")) return true;
            } else if (!linked) {
                if (is_relevant_in_git_dir(parts)) return true;
            } else if (!parts.empty() &&
                       (parts[0] == "HEAD" || parts[0] == "refs" || parts[0] == "config" || parts[0] == "packed-refs")) {
                return true;
            }
            continue;
        }
        auto inside = relative_components(path, repo);
        if (!inside) return true;
        // The work tree's own folder: something below it changed that cannot be named.
        if (inside->empty()) return true;
        if ((*inside)[0] == ".git") {
            // Reached when the git directories lie elsewhere. A ".git" that is itself the changed
            // path leaves an empty list, which is not relevant.
            if (is_relevant_in_git_dir({inside->begin() + 1, inside->end()})) return true;
            continue;
        }
        std::string text = path_lossy_text(join_components(*inside));
        for (auto& c : text) {
            if (c == '\\') c = '/';
        }
        candidates.push_back(std::move(text));
    }
    if (candidates.empty()) return false;
    if (candidates.size() > 500) return true;
    // A single path that is not ignored is enough: 2 ignored out of 3 candidates is a change, 3
    // out of 3 is not.
    return count_ignored(repo, candidates) < candidates.size();
}

// Appends without clearing the buffer. The NUL ends each path, so names containing line breaks
// stay whole.
void join_nul_terminated(const std::vector<std::string>& paths, std::string& buffer) {
    for (const auto& path : paths) {
        buffer += path;
        buffer.push_back('\0');
    }
}

// ---- Background fetch ----

std::vector<std::pair<std::string, std::string>> noninteractive_environment(const fs::path& repo) {
    std::vector<std::pair<std::string, std::string>> environment = {{"GCM_INTERACTIVE", "never"},
                                                                    {"SSH_ASKPASS_REQUIRE", "never"}};
    bool own_ssh = std::getenv("GIT_SSH") != nullptr || std::getenv("GIT_SSH_COMMAND") != nullptr;
    // GIT_SSH_COMMAND would override both GIT_SSH and core.sshCommand, so it is added only when
    // the user has set none of them. BatchMode makes ssh fail instead of waiting for a password
    // nobody can type.
    if (!own_ssh && !run_git_capture(repo, {"config", "--get", "core.sshCommand"})) {
        environment.emplace_back("GIT_SSH_COMMAND", "ssh -o BatchMode=yes");
    }
    return environment;
}

// Blocks until git ends; true only when it started and exited with 0. Its output is discarded.
bool run_git_noninteractive(const fs::path& repo, const std::vector<std::string>& args) {
    GitCommand command = build_git_command(repo, args);
    for (auto& variable : noninteractive_environment(repo)) command.environment_set.push_back(std::move(variable));
    command.stdout_mode = platform::StdioMode::Null;
    command.stderr_mode = platform::StdioMode::Null;
    auto started = platform::Process::start(command);
    if (!started) return false;
    auto code = started.value().wait();
    return code && code.value() == 0;
}

namespace {

// The folders that hold a .git entry, each once; a folder inside a repository without one of its own
// would fetch that repository.
std::vector<fs::path> work_tree_folders(const std::vector<PathText>& folders) {
    std::vector<fs::path> out;
    for (const PathText& text : folders) {
        fs::path folder(text);
        std::error_code ec;
        // A ".git" file, as linked work trees and submodules have, counts as well as a folder. The
        // error code keeps an unreadable path from throwing.
        if (!fs::exists(fs::symlink_status(folder / ".git", ec))) continue;
        if (std::none_of(out.begin(), out.end(), [&](const fs::path& known) { return paths_equal(known, folder); }))
            out.push_back(std::move(folder));
    }
    return out;
}

void run_auto_fetch_thread(Sender<FetchedRepo> sender, const std::vector<PathText>& folders,
                           std::function<void()> request_redraw, bool prune, bool tags) {
    bool first = true;
    for (const auto& path : work_tree_folders(folders)) {
        auto listed = run_git_capture(path, {"remote"});
        if (!listed) continue;
        auto remotes = split_lines(listed.value());
        if (remotes.empty()) continue;
        // Pauses between repositories, not before the first; folders skipped above for having no
        // remotes cost no wait.
        if (!first) std::this_thread::sleep_for(2s);
        // Results are ignored so that one unreachable remote does not hold back the others; the
        // report below therefore means the fetches have ended, not that they succeeded.
        for (auto remote : remotes) (void)run_git_noninteractive(path, build_fetch_args(std::string(remote), prune, tags));
        if (!sender.send(FetchedRepo{path})) return;
        if (request_redraw) request_redraw();
        first = false;
    }
}

}  // namespace

Receiver<FetchedRepo> start_auto_fetch(std::function<void()> request_redraw, std::vector<PathText> folders, bool prune,
                                       bool tags) {
    auto [sender, receiver] = make_channel<FetchedRepo>();
    // Without a thread the sender is gone with the work: the receiver sees the channel closed.
    (void)platform::start_worker([sender = std::move(sender), folders = std::move(folders),
                                  request_redraw = std::move(request_redraw), prune, tags]() mutable {
        run_auto_fetch_thread(std::move(sender), folders, std::move(request_redraw), prune, tags);
    });
    // A structured binding is not moved implicitly on return, so the move has to be written out.
    return std::move(receiver);
}

}  // namespace quorvane
