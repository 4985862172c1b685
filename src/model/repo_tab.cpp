/*
 * Creates repository tabs and keeps them fresh through background loads. reload_tab and
 * load_next_page start a worker and leave its receiver in the tab; poll_tab_loader, called every
 * frame, takes the result, replaces the snapshot and then repairs the selections that pointed into
 * the old one. The worker gets copies of the folder, the query and the listed commits, so the tab
 * itself is touched only by the caller's side.
 */
#include "model/repo_tab.h"

#include <algorithm>
#include <cstdint>

#include "platform/memory.h"
#include "platform/workers.h"
#include "model/config.h"

namespace quorvane {

RepoTab new_repo_tab(const std::filesystem::path& path) {
    RepoTab tab;
    tab.path = path;
    tab.name = path_display_name(path);
    tab.query = HistoryQuery{};
    tab.query.branch_filter = HistoryBranchFilter::AllBranches{};
    tab.query.max_count = kFirstHistoryPage;
    tab.query.show_remote_branches = true;
    tab.query.topo_order = false;
    tab.open_sections = {"branches", "worktrees"};
    tab.file_diff = new_diff_slot();
    return tab;
}

std::size_t next_history_page(std::size_t max_count) {
    if (max_count == 0) return kFirstHistoryPage;
    // Doubles 100 to 200 to 400 and so on, and stops at SIZE_MAX instead of wrapping round to a
    // small limit.
    return max_count > SIZE_MAX / 2 ? SIZE_MAX : max_count * 2;
}

void follow_operation_message(CommitPanelForm& form, const RepoSnapshot& snapshot) {
    const bool merging = snapshot.operation == OperationState::Merge && snapshot.merge_message;
    const std::string* given = merging ? &*snapshot.merge_message : nullptr;
    // The three steps depend on their order. Edited text first stops counting as filled, so the
    // second step cannot erase it; a box cleared by the second step, or emptied by the user, can
    // then take the current message in the third.
    if (form.filled_message && form.message != *form.filled_message) form.filled_message.reset();
    if (form.filled_message && (!given || *given != *form.filled_message)) {
        form.message.clear();
        form.filled_message.reset();
    }
    if (given && !given->empty() && form.message.empty()) {
        form.message = *given;
        form.filled_message = *given;
    }
}

Receiver<LoadResult> start_load_worker(std::function<void(Sender<LoadResult>)> load) {
    auto [sender, receiver] = make_channel<LoadResult>();
    // The worker captures its own copy of the sender, which leaves this one usable for reporting a
    // failed start.
    auto started = platform::start_worker([sender = sender, load = std::move(load)] { load(sender); });
    // Delivered like any other load result, so the tab shows it instead of loading forever.
    if (!started) sender.send(make_error("Não foi possível iniciar a leitura do repositório: " + started.error()));
    // A structured binding is not moved implicitly on return, so the move is spelled out.
    return std::move(receiver);
}

Receiver<LoadResult> start_tab_load(const std::filesystem::path& folder, const HistoryQuery& query,
                                    const RequestRepaint& request_repaint) {
    return start_load_worker([folder, query, request_repaint](Sender<LoadResult> sender) {
        run_repo_load_thread(std::move(sender), folder, query, request_repaint);
    });
}

void reload_tab(RepoTab& tab, const RequestRepaint& request_repaint) {
    if (tab.loader) {
        // However many requests arrive during a load, they become one reload, which uses the query
        // as it stands when that reload starts.
        tab.reload_pending = true;
        return;
    }
    tab.loader = start_tab_load(tab.path, tab.query, request_repaint);
}

void load_next_page(RepoTab& tab, const RequestRepaint& request_repaint) {
    if (tab.loader || !tab.snapshot) {
        reload_tab(tab, request_repaint);
        return;
    }
    // The caller raises the query's max_count beforehand. The lambda is mutable so that its
    // captured copies can be moved on to the loader.
    tab.loader = start_load_worker([folder = tab.path, query = tab.query, listed = tab.snapshot->commits,
                                    tips = tab.snapshot->tips, request_repaint](Sender<LoadResult> sender) mutable {
        run_page_load_thread(std::move(sender), std::move(folder), std::move(query), std::move(listed), std::move(tips),
                             request_repaint);
    });
}

namespace {

// False means that a new row must be chosen, which is why an empty selection does not survive. The
// uncommitted row survives while the status still lists a file.
bool selection_survives(const HistorySelection& selection, const RepoSnapshot& snapshot) {
    if (selection.is_none()) return false;
    if (selection.is_uncommitted()) return !snapshot.status.empty();
    const std::string& id = *selection.commit_id();
    return std::any_of(snapshot.commits.begin(), snapshot.commits.end(), [&](const Commit& c) { return c.id == id; });
}

}  // namespace

void poll_tab_loader(RepoTab& tab, const RequestRepaint& request_repaint, const Config& settings) {
    // Runs before a new result is taken, so details postponed by an earlier call are read even
    // when no load is running.
    load_pending_details(tab, settings);
    if (!tab.loader) return;
    std::optional<LoadResult> result = tab.loader->try_receive();
    if (!result) {
        if (!tab.loader->disconnected()) return;  // still loading
        // The loader ended without sending anything.
        result.emplace(make_error(make_load_failure_error()));
    }
    // Must be empty before the pending check at the end, or reload_tab would see a running load
    // and only set the flag again. A failed load keeps the old snapshot.
    tab.loader.reset();

    if (!result->ok()) {
        tab.load_error = result->error();
    } else {
        // Cleared before a commit is selected, because reading its details can store a new error
        // here.
        tab.load_error.reset();
        const bool survives = selection_survives(tab.selection, result->value());
        const bool first_snapshot = !tab.snapshot.has_value();
        tab.snapshot.reset();
        tab.snapshot.emplace(std::move(result->value()));
        if (!survives) {
            const auto& commits = tab.snapshot->commits;
            std::optional<std::string> chosen;
            if (const auto& head = tab.snapshot->refs.head_commit) {
                if (std::any_of(commits.begin(), commits.end(), [&](const Commit& c) { return c.id == *head; }))
                    chosen = *head;
            }
            // HEAD may be absent from the listed commits, for instance beyond the page limit; the
            // first listed commit then takes its place.
            if (!chosen && !commits.empty()) chosen = std::string(commits.front().id);
            if (chosen && first_snapshot) {
                select_commit_later(tab, *chosen, true);
                request_repaint();
            } else if (chosen) {
                select_commit(tab, *chosen, settings, false);
            } else {
                tab.selection = HistorySelection::none();
                tab.details.reset();
            }
        }
        keep_status_selection(tab, settings);
        // The listing's text and the snapshot replaced are gone: their memory goes back.
        platform::give_back_free_memory();
    }

    if (tab.reload_pending) {
        tab.reload_pending = false;
        reload_tab(tab, request_repaint);
    }
}

}  // namespace quorvane
