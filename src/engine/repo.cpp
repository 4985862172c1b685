/*
 * Loads one repository view by running three readers side by side, for the log, the references and
 * the status, and then joining their results into a snapshot. Both entry points go through
 * `build`, a first load without an earlier page and a longer page with the commits already listed.
 * A text of the log's starting points decides whether those earlier commits may be kept. The first
 * error, in the order log, references, status, ends the load. The two thread bodies send the
 * result through a channel and then ask for a redraw.
 */
#include "engine/repo.h"

#include <exception>
#include <thread>

#include "platform/local_time.h"

namespace quorvane {

namespace {

// Runs `read` on its own thread; a reader that throws gives the internal-failure error.
template <class T>
class ReaderThread {
public:
    // `fn` is copied into the thread's lambda, so it is still there for the fallback when the
    // thread cannot start.
    template <class Fn>
    explicit ReaderThread(Fn fn) {
        try {
            thread_ = std::thread([this, fn]() mutable {
                try {
                    result_.emplace(fn());
                } catch (...) {
                    // An exception that leaves a thread's function ends the whole program, so it
                    // is turned into an error here.
                    result_.emplace(make_error(make_load_failure_error()));
                }
            });
        } catch (...) {
            // No thread: read on the calling thread instead.
            try {
                result_.emplace(fn());
            } catch (...) {
                result_.emplace(make_error(make_load_failure_error()));
            }
        }
    }
    // Destroying a joinable std::thread ends the program. Waiting here also keeps alive whatever
    // `fn` captured by reference until the read is over.
    ~ReaderThread() { join(); }
    // The running thread writes through `this`, so the object must stay in place; deleting the
    // copies leaves it without moves too.
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;

    // Waits for the read first; `result_` must not be touched before that. The caller may move the
    // value out, so it is good for one use.
    Result<T>& result() {
        join();
        return *result_;
    }

private:
    // Not joinable after an earlier join, or when the read fell back to the calling thread, so
    // repeated calls do nothing.
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    std::optional<Result<T>> result_;
    std::thread thread_;
};

}  // namespace

// Stands for any exception type; the exception's own message is not carried over.
std::string make_load_failure_error() { return "falha interna ao ler o repositório"; }

Result<std::vector<Commit>> run_log_loader(const std::filesystem::path& folder, const HistoryQuery& query,
                                           std::size_t skip) {
    return load_graph_log(folder, query, skip);
}

Result<RepoRefs> run_refs_loader(const std::filesystem::path& folder) { return load_refs(folder); }

Result<std::vector<StatusEntry>> run_status_loader(const std::filesystem::path& folder) { return load_status(folder); }

namespace {

std::vector<std::string> uncommitted_parents(const std::optional<std::string>& head_commit,
                                             std::vector<std::string> merge_heads) {
    // HEAD goes first, as the first parent of a merge commit does. With HEAD `a` and merge head
    // `b` the result is `a`, `b`; on a branch without commits only the merge heads remain.
    if (head_commit) merge_heads.insert(merge_heads.begin(), *head_commit);
    return merge_heads;
}

}  // namespace

std::vector<std::string> collect_uncommitted_parents(const std::optional<std::string>& head_commit,
                                                     const std::filesystem::path& folder) {
    return uncommitted_parents(head_commit, read_merge_heads(folder));
}

namespace {

// The references' list is moved out of `refs`: only the tips keep it.
std::string log_tips(RepoRefs& refs, const std::vector<std::string>& merge_heads) {
    std::string tips = std::move(refs.tips);
    // A moved-from string has no defined content, so it is emptied explicitly.
    refs.tips.clear();
    // The line is written even without a HEAD commit, so the first commit on an empty branch
    // changes the text. With HEAD `a` and merge head `b`, "HEAD a" and "MERGE_HEAD b" follow the
    // references.
    tips += "HEAD ";
    tips += refs.head_commit.value_or("");
    tips += '\n';
    for (const auto& id : merge_heads) {
        tips += "MERGE_HEAD ";
        tips += id;
        tips += '\n';
    }
    return tips;
}

// `listed`, `listed_tips`: an earlier page's list and where it started, or none for a whole load.
Result<RepoSnapshot> build(const std::filesystem::path& folder, const HistoryQuery& query,
                           std::vector<Commit>* listed, const std::string* listed_tips) {
    // Counted before the list is moved from. An earlier page of 300 commits makes the log reader
    // start after the first 300.
    const std::size_t skip = listed ? listed->size() : 0;
    // Declared outside the block so that the results outlive the readers.
    std::optional<Result<std::vector<Commit>>> log;
    std::optional<Result<RepoRefs>> refs;
    std::optional<Result<std::vector<StatusEntry>>> status;
    {
        // Leaving this scope joins all three readers, also those whose results are not used.
        ReaderThread<std::vector<Commit>> log_reader([&] { return run_log_loader(folder, query, skip); });
        ReaderThread<RepoRefs> refs_reader([&] { return run_refs_loader(folder); });
        ReaderThread<std::vector<StatusEntry>> status_reader([&] { return run_status_loader(folder); });
        log.emplace(std::move(log_reader.result()));
        // After a log error this stays empty, which is why the checks below must keep the order
        // log, references, status.
        if (log->ok()) refs.emplace(std::move(refs_reader.result()));
        if (log->ok() && refs->ok()) status.emplace(std::move(status_reader.result()));
    }
    if (!log->ok()) return make_error(log->error());
    if (!refs->ok()) return make_error(refs->error());
    if (!status->ok()) return make_error(status->error());

    RepoSnapshot snapshot;
    snapshot.refs = std::move(refs->value());
    // Read once and used for both the tips and the uncommitted row's parents, so the two agree.
    const std::vector<std::string> merge_heads = read_merge_heads(folder);
    snapshot.tips = log_tips(snapshot.refs, merge_heads);
    if (!listed) {
        snapshot.commits = std::move(log->value());
    } else if (snapshot.tips == *listed_tips) {
        // Equal tips mean the log just read, which skipped these commits, carries on where they
        // end.
        snapshot.commits = std::move(*listed);
        snapshot.commits.reserve(snapshot.commits.size() + log->value().size());
        for (Commit& commit : log->value()) snapshot.commits.push_back(std::move(commit));
    } else {
        // A reference moved since the earlier page: what it listed may be another history now.
        auto whole = run_log_loader(folder, query);
        if (!whole) return make_error(whole.error());
        snapshot.commits = std::move(whole).value();
    }
    snapshot.status = std::move(status->value());
    std::optional<std::vector<std::string>> parents;
    // No parents at all means no uncommitted row. Changes on a branch without commits give an
    // empty list instead, which still counts as present.
    if (!snapshot.status.empty()) parents = uncommitted_parents(snapshot.refs.head_commit, merge_heads);
    snapshot.graph = build_commit_graph(snapshot.commits, parents);
    // Compares the joined list, so `max_count` covers earlier pages too. With a limit of 300, 299
    // commits give false and 300 give true, even if the history ends there.
    snapshot.has_more = snapshot.commits.size() >= query.max_count;
    snapshot.operation = read_operation_state(folder);
    // git writes a MERGE_MSG for cherry-picks and reverts as well, hence the test of the state.
    if (snapshot.operation == OperationState::Merge) snapshot.merge_message = read_merge_message(folder);
    snapshot.identity = read_git_identity(folder);
    snapshot.loaded_at = platform::format_local_time(std::time(nullptr), "%Y-%m-%d %H:%M:%S %z");
    return snapshot;
}

}  // namespace

Result<RepoSnapshot> build_snapshot(const std::filesystem::path& folder, const HistoryQuery& query) {
    return build(folder, query, nullptr, nullptr);
}

// `listed` is this call's own copy, so `build` may move the commits out of it through the pointer.
Result<RepoSnapshot> build_next_page(const std::filesystem::path& folder, const HistoryQuery& query,
                                     std::vector<Commit> listed, const std::string& listed_tips) {
    return build(folder, query, &listed, &listed_tips);
}

void run_repo_load_thread(Sender<RepoLoadResult> sender, std::filesystem::path folder, HistoryQuery query,
                          std::function<void()> request_redraw) {
    // Sent before the redraw is asked for, so that the redraw can find the result. An error is
    // sent the same way as a snapshot.
    sender.send(build_snapshot(folder, query));
    if (request_redraw) request_redraw();
}

void run_page_load_thread(Sender<RepoLoadResult> sender, std::filesystem::path folder, HistoryQuery query,
                          std::vector<Commit> listed, std::string listed_tips, std::function<void()> request_redraw) {
    sender.send(build_next_page(folder, query, std::move(listed), listed_tips));
    if (request_redraw) request_redraw();
}

// An estimate: the texts inside the references, tips and merge message are not counted.
std::size_t snapshot_memory_bytes(const RepoSnapshot& snapshot) {
    std::size_t bytes = sizeof(RepoSnapshot) + snapshot.commits.capacity() * sizeof(Commit);
    const std::string* last = nullptr;
    for (const Commit& commit : snapshot.commits) {
        bytes += commit.refs.capacity() * sizeof(RefLabel);
        // Commits can share one text block, and only the previous block is compared. Blocks A, A,
        // B count A once, which relies on sharers lying next to each other.
        if (commit.storage && commit.storage.get() != last) {
            last = commit.storage.get();
            bytes += commit.storage->capacity() + 1;
        }
    }
    bytes += snapshot.graph.memory_bytes();
    bytes += snapshot.status.capacity() * sizeof(StatusEntry);
    for (const auto& entry : snapshot.status) bytes += entry.path.capacity() + 1;
    return bytes;
}

}  // namespace quorvane
