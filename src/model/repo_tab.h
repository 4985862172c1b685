#pragma once
// One open repository: its folder and name, the last snapshot, the query that made it, what the
// user selected and typed in its views, and the load that refreshes it (at most one at a time).
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "engine/repo.h"
#include "base/result.h"
#include "model/tab_details.h"
#include "model/view_mode.h"

namespace quorvane {

struct Config;

// The selected history row.
struct HistorySelection {
    struct None {};
    struct Uncommitted {};
    struct Commit {
        std::string id;
    };
    std::variant<None, Uncommitted, Commit> value;

    static HistorySelection none() { return {None{}}; }
    static HistorySelection uncommitted() { return {Uncommitted{}}; }
    static HistorySelection commit(std::string id) { return {Commit{std::move(id)}}; }
    bool is_none() const { return std::holds_alternative<None>(value); }
    bool is_uncommitted() const { return std::holds_alternative<Uncommitted>(value); }
    const std::string* commit_id() const {
        auto* c = std::get_if<Commit>(&value);
        return c ? &c->id : nullptr;
    }
};

enum class FileSortOrder : std::uint8_t { ByStatus = 0, ByPath = 1, ByName = 2 };

struct CommitPanelForm {
    std::string message;
    std::string author;
    bool amend = false;
    bool no_verify = false;
    bool signoff = false;
    bool push_after_commit = false;
    // Read from git once, not every frame: the subjects when the recent-messages popup opens.
    std::vector<std::string> recent_subjects;
    // The operation's message that `message` was filled with, while it is still the box's text;
    // none once the person changed it.
    std::optional<std::string> filled_message;
};

// Each frame the panel is drawn: during a merge an empty message takes the merge's message
// (again when emptied); once that message is gone or another, a box that still holds the text it
// was given lets go of it, while text the person typed stays.
void follow_operation_message(CommitPanelForm& form, const RepoSnapshot& snapshot);

struct SearchState {
    std::optional<Result<std::vector<Commit>>> results;  // none: nothing searched
    std::optional<CommitDetailsState> details;
    std::string text;
    std::optional<std::string> selected;
    SearchMode mode = SearchMode::Messages;
    bool focus_field = false;  // the field takes the keyboard when next drawn
};

using LoadResult = Result<RepoSnapshot>;
using RequestRepaint = std::function<void()>;

struct RepoTab {
    std::filesystem::path path;
    std::string name;
    std::optional<RepoSnapshot> snapshot;
    std::optional<std::string> load_error;
    std::optional<Receiver<LoadResult>> loader;  // present exactly while a load runs
    bool reload_pending = false;
    HistoryQuery query;
    HistorySelection selection;
    std::optional<std::size_t> scroll_to_row;
    std::optional<CommitDetailsState> details;
    bool details_pending = false;  // the selected commit's details are read by the next poll
    std::string author_filter;
    std::string commit_jump;
    std::string sidebar_filter;
    std::set<std::string> open_sections;
    std::string status_filter;
    std::set<StatusFileChoice> selected_files;
    std::optional<StatusFileChoice> selected_file;
    DiffSlot file_diff;
    CommitPanelForm commit_form;
    SearchState search;
    ViewMode view = ViewMode::History;
    FileSortOrder file_sort = FileSortOrder::ByStatus;

    bool loading() const { return loader.has_value(); }
};

RepoTab new_repo_tab(const std::filesystem::path& path);

// The history's first page, and the limit of the page after one of `max_count` commits: each
// page doubles the list, so paging to the end of a long history lists it about twice in all.
inline constexpr std::size_t kFirstHistoryPage = 100;
std::size_t next_history_page(std::size_t max_count);

// A load on a thread of its own: `load` sends its result. A thread that cannot be started becomes
// the load's error.
Receiver<LoadResult> start_load_worker(std::function<void(Sender<LoadResult>)> load);

// A load of the folder with the query on its own thread.
Receiver<LoadResult> start_tab_load(const std::filesystem::path& folder, const HistoryQuery& query,
                                    const RequestRepaint& request_repaint);

// Starts a load on its own thread, or marks one as pending while a load runs.
void reload_tab(RepoTab& tab, const RequestRepaint& request_repaint);

// The load of a longer page (the query's max_count raised): only the commits after those the tab
// lists are read, unless a reference moved since. Without a snapshot, or while a load runs, the
// same as reload_tab.
void load_next_page(RepoTab& tab, const RequestRepaint& request_repaint);

// Installs a finished load, keeping or choosing the selection; once per frame for every tab. The
// first load's chosen commit has its details read by the next call, so its rows show first.
void poll_tab_loader(RepoTab& tab, const RequestRepaint& request_repaint, const Config& settings);

}  // namespace quorvane
