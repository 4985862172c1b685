#pragma once
// Summaries of repositories in a list (branch, ahead count, changes), computed by a worker thread
// over the whole list and refreshed at most every 30 seconds.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/channel.h"
#include "base/paths.h"

namespace quorvane {

struct RepoOverview {
    std::string branch;  // empty when HEAD is detached, unborn or git fails
    std::uint32_t ahead = 0;
    std::uint32_t changed = 0;
    std::uint32_t untracked = 0;
    bool missing = false;  // the path is not an existing folder

    bool operator==(const RepoOverview&) const = default;
};

struct OverviewResult {
    PathText path;  // unchanged from the list
    RepoOverview overview;
};

// The overviews by the text of the path they were asked for.
using OverviewMap = std::unordered_map<PathText, RepoOverview>;

// What the owner of a list keeps: the running worker (when `results` is valid), when the last
// one started, and the overviews received so far.
struct OverviewCache {
    Receiver<OverviewResult> results;
    std::optional<std::chrono::steady_clock::time_point> started;
    OverviewMap overviews;

    bool running() const { return results.valid(); }
};

// Never fails: a missing folder is marked, a folder that is not a repository gives zeros.
RepoOverview read_repo_overview(const std::filesystem::path& path);

void run_overview_thread(Sender<OverviewResult> sender, std::vector<PathText> paths,
                         std::function<void()> request_redraw);

// Called every frame in which the list is shown: starts a worker when paths lack an overview or
// the last worker started 30 seconds ago or more, and none runs.
void refresh_overviews(OverviewCache& cache, std::function<void()> request_redraw,
                       std::vector<PathText> paths,
                       std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// Called at the start of every frame: stores up to `limit` waiting results, so that a long list
// arriving at once is spread over frames, and goes idle once the worker ended and everything it
// sent is stored. True when results are left for the next frame.
inline constexpr std::size_t kOverviewsPerFrame = 512;
bool drain_overviews(OverviewCache& cache, std::size_t limit = kOverviewsPerFrame);

}  // namespace quorvane
