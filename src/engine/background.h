#pragma once
// Background work on repositories: the work-tree watcher, which signals when something changed
// that a repository tab shows, and the periodic fetch of all remotes without any prompt.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "base/paths.h"

namespace quorvane {

// ---- Work-tree watcher ----

struct WorktreeChanged {};

// The watch of one repository. Dropping it stops the watcher's thread.
class WatchHandle {
public:
    WatchHandle() = default;
    WatchHandle(Receiver<WorktreeChanged> changes, std::filesystem::path path, std::shared_ptr<std::atomic<bool>> stop)
        : changes(std::move(changes)), path(std::move(path)), stop(std::move(stop)) {}
    WatchHandle(WatchHandle&&) noexcept = default;
    WatchHandle& operator=(WatchHandle&& other) noexcept {
        if (this != &other) {
            halt();
            changes = std::move(other.changes);
            path = std::move(other.path);
            stop = std::move(other.stop);
        }
        return *this;
    }
    ~WatchHandle() { halt(); }

    Receiver<WorktreeChanged> changes;
    std::filesystem::path path;
    std::shared_ptr<std::atomic<bool>> stop;

private:
    void halt() {
        if (stop) *stop = true;
        changes.close();
    }
};

struct GitDirs {
    std::filesystem::path git_dir;     // the repository's own git directory
    std::filesystem::path common_dir;  // the shared one; equal to git_dir for a main work tree
};

// Starts watching `path`; `request_redraw` is called after each signal.
WatchHandle start_worktree_watch(std::function<void()> request_redraw, std::filesystem::path path);

// Takes every waiting signal; true when there was at least one.
bool poll_worktree_watch(WatchHandle& handle);

GitDirs find_git_dirs(const std::filesystem::path& repo);
std::filesystem::path resolve_git_path(const std::filesystem::path& repo, const std::string& text);

// The folders to watch besides the work tree itself.
std::vector<std::filesystem::path> list_watch_roots(const GitDirs& dirs, const std::filesystem::path& repo);

// Whether a set of changed paths can alter what the repository's tab shows; may ask
// `git check-ignore` about the work-tree files among them.
bool is_change_relevant(const std::filesystem::path& repo, const GitDirs& dirs,
                        const std::vector<std::filesystem::path>& paths);

// Whether a path inside a git directory (relative to it) names state that a tab shows.
bool is_relevant_git_entry(const std::filesystem::path& relative);

// Appends each text followed by one NUL byte.
void join_nul_terminated(const std::vector<std::string>& paths, std::string& buffer);

// ---- Background fetch ----

struct FetchedRepo {
    std::filesystem::path path;  // exactly as given in the batch
};

// The environment that background network commands add: no credential prompt, no ssh prompt,
// and ssh in batch mode unless the user has an ssh command of their own.
std::vector<std::pair<std::string, std::string>> noninteractive_environment(const std::filesystem::path& repo);

// Runs one git command for background network work and waits for it; true on exit code 0.
bool run_git_noninteractive(const std::filesystem::path& repo, const std::vector<std::string>& args);

// Fetches every remote of each repository in turn on a thread of its own: the folders of `folders`
// that hold a work tree of their own (a .git entry), each once; one message per repository that
// has remotes. Dropping the receiver stops the batch after the current one.
Receiver<FetchedRepo> start_auto_fetch(std::function<void()> request_redraw, std::vector<PathText> folders, bool prune,
                                       bool tags);

}  // namespace quorvane
