/*
 * Collects git summaries for a list of repositories on a worker thread and brings them back
 * through a channel. refresh_overviews starts the worker and keeps the receiving end in the cache;
 * the worker reads one folder after another and sends each result; drain_overviews moves the
 * results into the map. The worker never touches the cache itself, and a valid receiver is what
 * marks a run as in progress.
 */
#include "engine/overview.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <thread>

#include "platform/workers.h"
#include "engine/runner.h"
#include "engine/status.h"
#include "base/numbers.h"
#include "base/text.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace quorvane {

RepoOverview read_repo_overview(const fs::path& path) {
    RepoOverview overview;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        overview.missing = true;
        return overview;
    }
    if (auto branch = run_git_capture(path, {"symbolic-ref", "-q", "--short", "HEAD"})) {
        overview.branch = std::string(trim_whitespace(branch.value()));
    }
    // Without an upstream git fails here and the count stays 0, the same as for a branch with
    // nothing to push.
    if (auto ahead = run_git_capture(path, {"rev-list", "--count", "@{upstream}..HEAD"})) {
        overview.ahead = parse_u32(trim_whitespace(ahead.value())).value_or(0);
    }
    if (auto status = load_status(path)) {
        for (const auto& entry : status.value()) {
            if (is_untracked(entry)) {
                ++overview.untracked;
            } else {
                ++overview.changed;
            }
        }
    }
    return overview;
}

void run_overview_thread(Sender<OverviewResult> sender, std::vector<PathText> paths,
                         std::function<void()> request_redraw) {
    for (auto& path : paths) {
        RepoOverview overview = read_repo_overview(fs::path(path));
        // The folder is read before its path is moved into the result. A failed send ends the
        // loop, so the remaining folders are not read.
        if (!sender.send(OverviewResult{std::move(path), std::move(overview)})) return;
        if (request_redraw) request_redraw();
    }
}

void refresh_overviews(OverviewCache& cache, std::function<void()> request_redraw, std::vector<PathText> paths,
                       std::chrono::steady_clock::time_point now) {
    if (paths.empty() || cache.running()) return;
    const bool fresh = cache.started && now - *cache.started < 30s;
    // One unknown path is enough to start a run within the 30 seconds, and that run reads the
    // whole list again, known paths included.
    if (fresh && std::all_of(paths.begin(), paths.end(), [&](const PathText& path) { return cache.overviews.count(path) > 0; }))
        return;

    cache.started = now;
    auto [sender, receiver] = make_channel<OverviewResult>();
    cache.results = std::move(receiver);
    // Without a thread the channel is closed at once; the next drain makes the cache idle again.
    (void)platform::start_worker([sender = std::move(sender), paths = std::move(paths),
                                  request_redraw = std::move(request_redraw)]() mutable {
        run_overview_thread(std::move(sender), std::move(paths), std::move(request_redraw));
    });
}

bool drain_overviews(OverviewCache& cache, std::size_t limit) {
    if (!cache.running()) return false;
    for (std::size_t taken = 0; taken < limit; ++taken) {
        auto result = cache.results.try_receive();
        if (!result) break;
        // A newer overview replaces the older one, which stays available until then; entries of
        // paths no longer listed are kept.
        cache.overviews.insert_or_assign(std::move(result->path), std::move(result->overview));
    }
    if (cache.results.disconnected()) {
        // The empty receiver makes running() false, which lets refresh_overviews start another
        // worker.
        cache.results = Receiver<OverviewResult>();
        return false;
    }
    return cache.results.status() == ReceiveStatus::Value;
}

}  // namespace quorvane
