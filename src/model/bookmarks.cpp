/*
 * Edits the bookmark and folder lists in the configuration and turns them into positioned rows for
 * drawing. Edits replace the list mark, which together with the list sizes forms the key that the
 * row cache and the overview requests compare, so unchanged lists cost little per call. Code that
 * changes these lists must call mark_lists_edited, or cached_bookmark_rows may go on returning old
 * rows.
 */
#include "model/bookmarks.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "base/paths.h"
#include "base/text.h"

namespace quorvane {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A rename or a move between folders leaves both list sizes alone, so the mark is the only part of
// the key that can reveal it.
void mark_lists_edited(Config& config) { config.lists_mark = ListEditMark{}; }

void add_bookmark(Config& config, const fs::path& path) {
    // A path already in the list changes nothing, not even the mark.
    for (const Bookmark& bookmark : config.bookmarks)
        if (paths_equal(bookmark.path.native(), path)) return;
    mark_lists_edited(config);
    config.bookmarks.push_back(Bookmark{path_display_name(path), path, ""});
    sort_bookmarks_by_name(config);
}

void sort_bookmarks_by_name(Config& config) {
    if (config.bookmarks.size() < 2) return;
    std::vector<std::pair<std::string, Bookmark>> keyed;
    keyed.reserve(config.bookmarks.size());
    // Each lower-case key is made once, before its bookmark is moved from, rather than at every
    // comparison. The stable sort then keeps the order of names that differ only in case. The mark
    // is left to the caller.
    for (Bookmark& bookmark : config.bookmarks) keyed.emplace_back(to_lower(bookmark.name), std::move(bookmark));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) config.bookmarks[i] = std::move(keyed[i].second);
}

// The needle must already be in lower case, since only the bookmark's text is lowered here: "Docs"
// would match nothing. Name and path are joined by a space, so a needle may span the end of one
// and the start of the other.
bool bookmark_matches_filter(std::string_view needle, const Bookmark& bookmark) {
    if (needle.empty()) return true;
    std::string hay = bookmark.name;
    hay += ' ';
    hay += path_text_lossy(bookmark.path.native());
    return to_lower(hay).find(needle) != std::string::npos;
}

bool can_create_bookmark_folder(std::string_view name, const std::vector<std::string>& folders) {
    const std::string_view trimmed = trim_whitespace(name);
    // The comparison is exact after trimming: with "Work" present, " Work " is refused but "work"
    // is accepted.
    return !trimmed.empty() && std::find(folders.begin(), folders.end(), trimmed) == folders.end();
}

bool add_bookmark_folder(Config& config, std::string_view name) {
    if (!can_create_bookmark_folder(name, config.folders)) return false;
    config.folders.emplace_back(trim_whitespace(name));
    mark_lists_edited(config);
    return true;
}

void set_bookmark_name_and_folder(Config& config, const fs::path& path, const std::string& name,
                                  const std::string& folder) {
    for (Bookmark& bookmark : config.bookmarks) {
        if (!paths_equal(bookmark.path.native(), path)) continue;
        // An empty name keeps the old one, while an empty folder does take effect and puts the
        // bookmark at the root. The bookmark keeps its place in the list.
        if (!name.empty()) bookmark.name = name;
        bookmark.folder = folder;
        mark_lists_edited(config);
        return;
    }
}

void apply_bookmark_events(Config& config, const std::vector<BookmarkListEvent>& events) {
    // One new mark covers the whole batch; the events then apply in order, each seeing the result
    // of those before it.
    if (!events.empty()) mark_lists_edited(config);
    for (const BookmarkListEvent& event : events) {
        if (const auto* remove = std::get_if<BookmarkListEvent::RemoveBookmark>(&event.value)) {
            std::erase_if(config.bookmarks, [&](const Bookmark& b) { return paths_equal(b.path.native(), remove->path); });
        } else if (const auto* move = std::get_if<BookmarkListEvent::MoveBookmark>(&event.value)) {
            for (Bookmark& b : config.bookmarks)
                if (paths_equal(b.path.native(), move->path)) b.folder = move->folder;
        } else if (const auto* del = std::get_if<BookmarkListEvent::DeleteFolder>(&event.value)) {
            std::erase(config.folders, del->name);
            // The bookmarks of a deleted folder are kept and move to the root.
            for (Bookmark& b : config.bookmarks)
                if (b.folder == del->name) b.folder.clear();
        }
    }
}

std::vector<BookmarkRow> build_bookmark_rows(const Config& config, std::string_view needle,
                                             const std::set<std::string>& collapsed_folders) {
    // The key is a view into the configuration or into `lowered`, so entries must not outlive
    // either; the rows returned hold indices instead.
    struct Entry {
        std::string_view key;
        BookmarkRow::Kind kind;
        std::size_t index;
    };
    const auto by_key = [](const Entry& x, const Entry& y) { return x.key < y.key; };
    // A name in lower-case ASCII is its own key; the others' lower case is kept here (a deque
    // does not move what it holds).
    std::deque<std::string> lowered;
    const auto key_of = [&](const std::string& name) -> std::string_view {
        if (std::none_of(name.begin(), name.end(), [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch & 0x80); }))
            return name;
        return lowered.emplace_back(to_lower(name));
    };
    // The matching bookmarks of each folder name, in list order; the rest are root entries.
    std::unordered_map<std::string_view, std::vector<std::size_t>> members;
    // Every folder gets an entry before the bookmarks are sorted into them, even if it stays
    // empty. A bookmark whose folder name is not in the list finds no entry and lands at the root.
    for (const std::string& folder : config.folders) members.try_emplace(folder);
    std::vector<Entry> loose;
    loose.reserve(config.bookmarks.size());
    for (std::size_t i = 0; i < config.bookmarks.size(); ++i) {
        const Bookmark& b = config.bookmarks[i];
        if (!bookmark_matches_filter(needle, b)) continue;
        auto folder = b.folder.empty() ? members.end() : members.find(b.folder);
        if (folder != members.end())
            folder->second.push_back(i);
        else
            loose.push_back({key_of(b.name), BookmarkRow::Kind::Bookmark, i});
    }
    std::vector<Entry> folders;
    // Folders are not filtered: one without a matching bookmark still gets its row.
    for (std::size_t i = 0; i < config.folders.size(); ++i)
        folders.push_back({key_of(config.folders[i]), BookmarkRow::Kind::Folder, i});
    // One stable order with bookmarks first among equal keys. The list is kept sorted by name, so
    // the loose bookmarks are usually in order already and only the folders need sorting.
    if (!std::is_sorted(loose.begin(), loose.end(), by_key)) std::stable_sort(loose.begin(), loose.end(), by_key);
    std::stable_sort(folders.begin(), folders.end(), by_key);
    std::vector<Entry> roots;
    roots.reserve(loose.size() + folders.size());
    // On equal keys std::merge takes from the first range, which is what puts bookmarks before
    // folders. With bookmarks "alpha" and "work" and a folder "Work", the order is alpha, work,
    // Work.
    std::merge(loose.begin(), loose.end(), folders.begin(), folders.end(), std::back_inserter(roots), by_key);

    std::vector<BookmarkRow> rows;
    rows.reserve(roots.size());
    float top = 0.0f;
    const auto push = [&](BookmarkRow::Kind kind, std::size_t index, float indent) {
        // `top` is the summed height of the rows pushed so far, so rows must be pushed in display
        // order.
        rows.push_back({kind, index, indent, top});
        top += kind == BookmarkRow::Kind::Folder ? kBookmarkFolderRowHeight : kBookmarkRowHeight;
    };
    for (const Entry& entry : roots) {
        push(entry.kind, entry.index, 0.0f);
        if (entry.kind == BookmarkRow::Kind::Bookmark) continue;
        const std::string& name = config.folders[entry.index];
        if (collapsed_folders.count(name)) continue;
        // at() cannot throw here, because each folder name was entered in `members` above.
        for (std::size_t i : members.at(name)) push(BookmarkRow::Kind::Bookmark, i, 22.0f);
    }
    return rows;
}

BookmarkListsKey bookmark_lists_key(const Config& config) {
    return {config.lists_mark.value, config.bookmarks.size(), config.folders.size()};
}

// The reference returned points into the cache, and the next rebuild overwrites those rows.
const std::vector<BookmarkRow>& cached_bookmark_rows(BookmarkListCache& cache, const Config& config,
                                                     std::string_view needle,
                                                     const std::set<std::string>& collapsed_folders) {
    const BookmarkListsKey lists = bookmark_lists_key(config);
    if (cache.valid && cache.lists == lists && cache.needle == needle && cache.collapsed_folders == collapsed_folders)
        return cache.rows;
    cache.rows = build_bookmark_rows(config, needle, collapsed_folders);
    cache.height = 0.0f;
    // The total height is the last row's top plus its own height, or 0 when there are no rows.
    if (!cache.rows.empty()) {
        const BookmarkRow& last = cache.rows.back();
        cache.height =
            last.top + (last.kind == BookmarkRow::Kind::Folder ? kBookmarkFolderRowHeight : kBookmarkRowHeight);
    }
    cache.lists = lists;
    cache.needle = std::string(needle);
    cache.collapsed_folders = collapsed_folders;
    cache.valid = true;
    return cache.rows;
}

void request_bookmark_overviews(OverviewCache& overviews, const std::function<void()>& request_redraw,
                                const Config& config, BookmarkListCache& cache,
                                std::chrono::steady_clock::time_point now) {
    if (overviews.running() || config.bookmarks.empty()) return;
    // A round started 10 seconds ago is fresh; at exactly 30 seconds it is not, and all paths are
    // requested again.
    const bool fresh = overviews.started && now - *overviews.started < 30s;
    if (fresh) {
        const BookmarkListsKey lists = bookmark_lists_key(config);
        // Once every bookmark was found to have an overview, the key is remembered, so later calls
        // skip the scan until the lists change. A bookmark without one, such as a newly added
        // path, makes even a fresh round run again, for all bookmarks.
        if (cache.overviews_complete_for == lists) return;
        const bool complete = std::all_of(config.bookmarks.begin(), config.bookmarks.end(),
                                          [&](const Bookmark& b) { return overviews.overviews.count(b.path.native()) > 0; });
        if (complete) {
            cache.overviews_complete_for = lists;
            return;
        }
    }
    std::vector<PathText> paths;
    paths.reserve(config.bookmarks.size());
    for (const Bookmark& b : config.bookmarks) paths.push_back(b.path.native());
    refresh_overviews(overviews, request_redraw, std::move(paths), now);
}

}  // namespace quorvane
