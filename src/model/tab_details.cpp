/*
 * Reads commit details and file diffs for a tab and keeps its file selections valid when the
 * status changes. Diffs reach a DiffSlot through install_diff, which decides whether the lines
 * selected in it still apply. Commit selection has two stages: select_commit_later records the
 * choice and load_pending_details reads it, either at once through select_commit or at a later
 * poll. On the status side list_status_files defines which rows exist, and the selection functions
 * go by its result, filter and sort order included. Git is read on the calling thread.
 */
#include "model/tab_details.h"

#include "base/text.h"

#include <algorithm>

#include "model/config.h"
#include "model/repo_tab.h"

namespace quorvane {

namespace {

// Sort position for the order by status: conflicts come first, renames and copies share a rank,
// and letters not named here go last.
int status_rank(char32_t letter) {
    switch (letter) {
        case U'U': return 0;
        case U'M': return 1;
        case U'A': return 2;
        case U'D': return 3;
        case U'R':
        case U'C': return 4;
        default: return 5;
    }
}

// Two failures with equal errors count as the same content; a slot that has no diff yet matches
// nothing.
bool same_content(const std::optional<DiffResult>& old, const DiffResult& fresh) {
    if (!old) return false;
    if (old->ok() != fresh.ok()) return false;
    if (!fresh.ok()) return old->error() == fresh.error();
    return old->value() == fresh.value();
}

}  // namespace

DiffSlot new_diff_slot() { return DiffSlot{}; }

DiffOptions diff_options_from(const Config& settings) {
    DiffOptions options;
    options.context_lines = static_cast<std::uint32_t>(settings.diff_context);
    options.ignore_whitespace = settings.ignore_whitespace;
    return options;
}

void install_diff(DiffSlot& slot, std::string path, char32_t status, DiffResult result) {
    // Decided before path and result are moved into the slot. Re-reading the same file with an
    // identical diff keeps the selected lines and the anchor; a different diff drops them, since
    // they referred to the old lines. The generation rises only for another path.
    bool changed;
    if (path != slot.path) {
        slot.generation += 1;
        changed = true;
    } else {
        changed = !same_content(slot.diff, result);
    }
    slot.path = std::move(path);
    slot.status = status;
    slot.diff.reset();
    slot.diff.emplace(std::move(result));
    if (changed) {
        slot.selected_lines.clear();
        slot.anchor.reset();
    }
}

void clear_diff_slot(DiffSlot& slot) {
    // Carried over the reset so that the number keeps rising; a default slot would start again at
    // a value already used.
    const auto generation = slot.generation + 1;
    slot = DiffSlot{};
    slot.generation = generation;
}

Result<CommitDetailsState> load_commit_details(const std::filesystem::path& repo_folder, const std::string& revision,
                                               const Config& settings) {
    auto info = load_commit_info(repo_folder, revision);
    if (!info) return make_error(info.error());
    auto files = load_commit_files(repo_folder, info.value());
    if (!files) return make_error(files.error());
    CommitDetailsState state{new_diff_slot(), std::move(info.value()), std::move(files.value()), 0};
    // A diff that fails does not fail the whole load: its error is kept in the slot, beside the
    // commit's info and files. A commit without files gets an empty slot, as index 0 is then out
    // of range.
    select_details_file(state, repo_folder, 0, settings);
    return state;
}

void select_details_file(CommitDetailsState& details, const std::filesystem::path& repo_folder, std::size_t index,
                         const Config& settings) {
    if (index < details.files.size()) {
        details.selected_file = index;
        const auto& file = details.files[index];
        auto result = diff_commit_file(repo_folder, details.info, file, diff_options_from(settings));
        install_diff(details.slot, file.path, static_cast<char32_t>(file.status), std::move(result));
    } else {
        // An index out of range empties the slot but leaves selected_file as it was.
        clear_diff_slot(details.slot);
    }
}

void select_commit(RepoTab& tab, const std::string& id, const Config& settings, bool scroll) {
    select_commit_later(tab, id, scroll);
    load_pending_details(tab, settings);
}

void load_pending_details(RepoTab& tab, const Config& settings) {
    if (!tab.details_pending) return;
    // Cleared before reading, so a failed read is reported once and not repeated at every poll.
    // The selection may have moved off a commit since the request, in which case nothing is read.
    tab.details_pending = false;
    const std::string* selected = tab.selection.commit_id();
    if (!selected) return;
    auto loaded = load_commit_details(tab.path, *selected, settings);
    if (loaded) {
        tab.details = std::move(loaded.value());
    } else {
        tab.load_error = loaded.error();
        tab.details.reset();
    }
}

void select_commit_later(RepoTab& tab, const std::string& id, bool scroll) {
    tab.selection = HistorySelection::commit(id);
    tab.details.reset();
    tab.details_pending = true;
    if (!scroll) return;
    tab.scroll_to_row.reset();
    if (!tab.snapshot) return;
    const auto& commits = tab.snapshot->commits;
    for (std::size_t i = 0; i < commits.size(); ++i) {
        if (commits[i].id == id) {
            // With a non-empty status the uncommitted row comes first, so commit 4 is at row 5;
            // otherwise it is at row 4. A commit that is not listed leaves no row to scroll to.
            tab.scroll_to_row = tab.snapshot->status.empty() ? i : i + 1;
            return;
        }
    }
}

bool tab_has_commit(const RepoTab& tab, const std::string& id) {
    if (!tab.snapshot) return false;
    return std::any_of(tab.snapshot->commits.begin(), tab.snapshot->commits.end(),
                       [&](const Commit& c) { return c.id == id; });
}

// Builds the rows of one side, staged or not. A file changed on both sides appears in both lists,
// each time with that side's letter, while a conflict shows U on either. The filter ignores case
// and matches anywhere in the path.
std::vector<StatusListItem> list_status_files(const RepoTab& tab, bool staged) {
    std::vector<StatusListItem> rows;
    if (!tab.snapshot) return rows;
    const std::string filter = to_lower(tab.status_filter);
    for (const auto& entry : tab.snapshot->status) {
        const char32_t x = entry.index_status, y = entry.worktree_status;
        if (staged) {
            if (!has_staged_change(entry)) continue;
        } else if (y == U' ' && x != U'U') {
            continue;
        }
        if (!filter.empty() && to_lower(entry.path).find(filter) == std::string::npos) continue;
        rows.push_back({is_conflict_status(x, y) ? U'U' : (staged ? x : y), entry});
    }
    if (rows.size() > 1) {
        // Lowercase keys are made once per row instead of at each comparison, and the index leads
        // back to the row. By name, "src/Main.cpp" sorts as "main.cpp"; the stable sort leaves
        // equal keys in snapshot order.
        struct Keyed {
            int rank;
            std::string key;
            std::size_t index;
        };
        std::vector<Keyed> keys;
        keys.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& path = rows[i].entry.path;
            switch (tab.file_sort) {
                case FileSortOrder::ByStatus: keys.push_back({status_rank(rows[i].letter), to_lower(path), i}); break;
                case FileSortOrder::ByPath: keys.push_back({0, to_lower(path), i}); break;
                case FileSortOrder::ByName: {
                    const auto slash = path.rfind('/');
                    keys.push_back({0, to_lower(slash == std::string::npos ? path : path.substr(slash + 1)), i});
                    break;
                }
            }
        }
        std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
            if (a.rank != b.rank) return a.rank < b.rank;
            return a.key < b.key;
        });
        std::vector<StatusListItem> sorted;
        sorted.reserve(rows.size());
        // Each index occurs in one key, so no row is moved from twice.
        for (const auto& k : keys) sorted.push_back(std::move(rows[k.index]));
        rows = std::move(sorted);
    }
    return rows;
}

void select_status_file(RepoTab& tab, const StatusFileChoice& chosen, const Config& settings) {
    // Looked up in the filtered list, so a file hidden by the filter is treated like one that is
    // gone: the selection and the diff are cleared.
    const auto rows = list_status_files(tab, chosen.second);
    auto found = std::find_if(rows.begin(), rows.end(), [&](const StatusListItem& r) { return r.entry.path == chosen.first; });
    if (found == rows.end()) {
        tab.selected_file.reset();
        clear_diff_slot(tab.file_diff);
        return;
    }
    const auto options = diff_options_from(settings);
    auto result = chosen.second ? diff_staged_file(tab.path, found->entry, options)
                                : diff_worktree_file(tab.path, found->entry, options);
    install_diff(tab.file_diff, found->entry.path, found->letter, std::move(result));
    tab.selected_file = chosen;
}

void keep_status_selection(RepoTab& tab, const Config& settings) {
    std::set<std::string> staged_paths, unstaged_paths;
    std::optional<std::string> first_staged, first_unstaged;
    for (const auto& row : list_status_files(tab, true)) {
        if (!first_staged) first_staged = row.entry.path;
        staged_paths.insert(row.entry.path);
    }
    for (const auto& row : list_status_files(tab, false)) {
        if (!first_unstaged) first_unstaged = row.entry.path;
        unstaged_paths.insert(row.entry.path);
    }
    // The explicit return type makes this a reference; a deduced one would copy a whole set at
    // each call.
    const auto side = [&](bool staged) -> const std::set<std::string>& { return staged ? staged_paths : unstaged_paths; };
    // Marked files that left their side are dropped, not carried to the other side as the single
    // selected file is.
    std::erase_if(tab.selected_files, [&](const StatusFileChoice& c) { return !side(c.second).contains(c.first); });
    if (tab.selected_file) {
        const auto [path, staged] = *tab.selected_file;
        if (side(staged).contains(path)) {
            select_status_file(tab, {path, staged}, settings);
            return;
        }
        // Follows a file that changed sides: after "a.txt" is staged whole, the choice (a.txt,
        // unstaged) becomes (a.txt, staged).
        if (side(!staged).contains(path)) {
            select_status_file(tab, {path, !staged}, settings);
            return;
        }
    }
    // With nothing left to follow, the first unstaged row in display order is preferred to the
    // first staged one.
    if (first_unstaged) {
        select_status_file(tab, {*first_unstaged, false}, settings);
    } else if (first_staged) {
        select_status_file(tab, {*first_staged, true}, settings);
    } else {
        tab.selected_file.reset();
        clear_diff_slot(tab.file_diff);
    }
}

// Reads each open diff again with the current settings, keeping the same file selected in the
// commit, search and status views.
void reload_open_diffs(RepoTab& tab, const Config& settings) {
    if (tab.details) select_details_file(*tab.details, tab.path, tab.details->selected_file, settings);
    if (tab.search.details) select_details_file(*tab.search.details, tab.path, tab.search.details->selected_file, settings);
    if (tab.selected_file) {
        // Copied because select_status_file takes its argument by reference and may reset
        // tab.selected_file.
        const auto chosen = *tab.selected_file;
        select_status_file(tab, chosen, settings);
    }
}

std::vector<StatusEntry> selected_status_entries(const RepoTab& tab) {
    std::vector<StatusEntry> entries;
    if (!tab.snapshot) return entries;
    if (tab.view != ViewMode::Status && tab.view != ViewMode::History) return entries;
    if (tab.view == ViewMode::History && !tab.selection.is_uncommitted()) return entries;
    if (!tab.selected_files.empty()) {
        // Collecting paths merges the two sides, so a file marked both as staged and as unstaged
        // yields one entry. Marked files take precedence over the single selected one, and the
        // result keeps the snapshot's order.
        std::set<std::string> paths;
        for (const auto& c : tab.selected_files) paths.insert(c.first);
        for (const auto& e : tab.snapshot->status)
            if (paths.contains(e.path)) entries.push_back(e);
    } else if (tab.selected_file) {
        for (const auto& e : tab.snapshot->status)
            if (e.path == tab.selected_file->first) entries.push_back(e);
    }
    return entries;
}

}  // namespace quorvane
