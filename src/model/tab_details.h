#pragma once
// What a repository tab shows below its lists: the selected commit's header, files and file diff,
// and the two working-copy lists with the diff of the chosen file. All of it runs on the UI thread
// and waits for git.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/details.h"
#include "engine/diff.h"
#include "engine/repo.h"

namespace quorvane {

struct Config;
struct RepoTab;

using LinePosition = std::pair<std::size_t, std::size_t>;  // hunk index, line index

// One shown file diff.
struct DiffSlot {
    std::optional<LinePosition> anchor;   // the line last clicked, start of a range selection
    std::string path;
    std::optional<DiffResult> diff;       // none when no file is shown
    std::set<LinePosition> selected_lines;
    std::uint64_t generation = 0;         // raised when another file is installed or the slot cleared
    char32_t status = 0;
};

// The details of one selected commit.
struct CommitDetailsState {
    DiffSlot slot;
    CommitInfo info;
    std::vector<ChangedFile> files;
    std::size_t selected_file = 0;
};

// One row of a working-copy list.
struct StatusListItem {
    char32_t letter = 0;
    StatusEntry entry;
};

using StatusFileChoice = std::pair<std::string, bool>;  // path, chosen in the staged list

DiffSlot new_diff_slot();
DiffOptions diff_options_from(const Config& settings);

// Stores a loaded diff; reinstalling the same file with the same content keeps the line selection.
void install_diff(DiffSlot& slot, std::string path, char32_t status, DiffResult result);
void clear_diff_slot(DiffSlot& slot);

Result<CommitDetailsState> load_commit_details(const std::filesystem::path& repo_folder, const std::string& revision,
                                               const Config& settings);
void select_details_file(CommitDetailsState& details, const std::filesystem::path& repo_folder, std::size_t index,
                         const Config& settings);

void select_commit(RepoTab& tab, const std::string& id, const Config& settings, bool scroll);
// Selects the commit (and scrolls to its row) now and leaves its details for load_pending_details.
void select_commit_later(RepoTab& tab, const std::string& id, bool scroll);
// Reads the details select_commit_later left for later, of the commit selected by then (none if
// no commit is).
void load_pending_details(RepoTab& tab, const Config& settings);
bool tab_has_commit(const RepoTab& tab, const std::string& id);

// The staged list (staged true) or the unstaged list, filtered by the tab's status filter and sorted.
std::vector<StatusListItem> list_status_files(const RepoTab& tab, bool staged);
void select_status_file(RepoTab& tab, const StatusFileChoice& chosen, const Config& settings);
void keep_status_selection(RepoTab& tab, const Config& settings);
void reload_open_diffs(RepoTab& tab, const Config& settings);
std::vector<StatusEntry> selected_status_entries(const RepoTab& tab);

}  // namespace quorvane
