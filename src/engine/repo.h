#pragma once
// One load of a repository tab: history, references and status read side by side, the graph
// laid out, and everything delivered as one snapshot or the first error.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/commit.h"
#include "engine/graph.h"
#include "engine/history.h"
#include "base/channel.h"
#include "engine/refs.h"
#include "base/result.h"
#include "engine/status.h"

namespace quorvane {

struct RepoSnapshot {
    std::vector<Commit> commits;
    CommitGraph graph;  // the uncommitted row first when `status` is not empty, then one per commit
    RepoRefs refs;
    std::vector<StatusEntry> status;
    GitIdentity identity;
    std::string loaded_at;  // local time, "%Y-%m-%d %H:%M:%S %z"
    bool has_more = false;  // as many commits as the query's max_count were listed
    OperationState operation = OperationState::None;
    std::optional<std::string> merge_message;  // read_merge_message during a merge, else none
    // Where the log started: every reference's object id, HEAD and the merge heads. While these
    // stay, the history listed is the same, so a longer page only needs the commits after it.
    std::string tips;

    bool has_uncommitted_row() const { return !status.empty(); }
};

using RepoLoadResult = Result<RepoSnapshot>;

Result<RepoSnapshot> build_snapshot(const std::filesystem::path& folder, const HistoryQuery& query);

// The snapshot of a longer page of the same query after an earlier one, which listed `listed`
// from `listed_tips`: git lists only the commits after those, unless a reference moved since;
// then the whole page is listed again.
Result<RepoSnapshot> build_next_page(const std::filesystem::path& folder, const HistoryQuery& query,
                                     std::vector<Commit> listed, const std::string& listed_tips);

// The loader thread's body: builds the snapshot, sends it (a receiver that is gone is no
// error), then asks for a redraw.
void run_repo_load_thread(Sender<RepoLoadResult> sender, std::filesystem::path folder, HistoryQuery query,
                          std::function<void()> request_redraw);
// The same for build_next_page.
void run_page_load_thread(Sender<RepoLoadResult> sender, std::filesystem::path folder, HistoryQuery query,
                          std::vector<Commit> listed, std::string listed_tips, std::function<void()> request_redraw);

Result<std::vector<Commit>> run_log_loader(const std::filesystem::path& folder, const HistoryQuery& query,
                                           std::size_t skip = 0);
Result<RepoRefs> run_refs_loader(const std::filesystem::path& folder);
Result<std::vector<StatusEntry>> run_status_loader(const std::filesystem::path& folder);

std::string make_load_failure_error();

// HEAD's id (when there is one) followed by the merge heads.
std::vector<std::string> collect_uncommitted_parents(const std::optional<std::string>& head_commit,
                                                     const std::filesystem::path& folder);

// Bytes held by a snapshot (for measurements).
std::size_t snapshot_memory_bytes(const RepoSnapshot& snapshot);

}  // namespace quorvane
