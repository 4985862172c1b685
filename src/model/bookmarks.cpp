#include "model/bookmarks.h"

#include <algorithm>
#include <utility>

#include "base/paths.h"
#include "base/text.h"

namespace quorvane {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void add_bookmark(Config& config, const fs::path& path) {
    for (const Bookmark& bookmark : config.bookmarks)
        if (paths_equal(bookmark.path, path)) return;
    config.bookmarks.push_back(Bookmark{path_display_name(path), path, ""});
    if (config.bookmarks.size() < 2) return;
    std::vector<std::pair<std::string, Bookmark>> keyed;
    keyed.reserve(config.bookmarks.size());
    for (Bookmark& bookmark : config.bookmarks) keyed.emplace_back(to_lower(bookmark.name), std::move(bookmark));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) config.bookmarks[i] = std::move(keyed[i].second);
}

bool bookmark_matches_filter(std::string_view needle, const Bookmark& bookmark) {
    if (needle.empty()) return true;
    std::string hay = bookmark.name;
    hay += ' ';
    hay += path_lossy_text(bookmark.path);
    return to_lower(hay).find(needle) != std::string::npos;
}

bool can_create_bookmark_folder(std::string_view name, const std::vector<std::string>& folders) {
    const std::string_view trimmed = trim_whitespace(name);
    return !trimmed.empty() && std::find(folders.begin(), folders.end(), trimmed) == folders.end();
}

void apply_bookmark_events(Config& config, const std::vector<BookmarkListEvent>& events) {
    for (const BookmarkListEvent& event : events) {
        if (const auto* remove = std::get_if<BookmarkListEvent::RemoveBookmark>(&event.value)) {
            std::erase_if(config.bookmarks, [&](const Bookmark& b) { return paths_equal(b.path, remove->path); });
        } else if (const auto* move = std::get_if<BookmarkListEvent::MoveBookmark>(&event.value)) {
            for (Bookmark& b : config.bookmarks)
                if (paths_equal(b.path, move->path)) b.folder = move->folder;
        } else if (const auto* del = std::get_if<BookmarkListEvent::DeleteFolder>(&event.value)) {
            std::erase(config.folders, del->name);
            for (Bookmark& b : config.bookmarks)
                if (b.folder == del->name) b.folder.clear();
        }
    }
}

std::vector<BookmarkRow> build_bookmark_rows(const Config& config, std::string_view needle,
                                             const std::set<std::string>& collapsed_folders) {
    struct Entry {
        std::string key;
        BookmarkRow::Kind kind;
        std::size_t index;
    };
    const auto is_folder = [&](const std::string& name) {
        return std::find(config.folders.begin(), config.folders.end(), name) != config.folders.end();
    };
    std::vector<char> matches(config.bookmarks.size());
    std::vector<Entry> roots;
    for (std::size_t i = 0; i < config.bookmarks.size(); ++i) {
        const Bookmark& b = config.bookmarks[i];
        matches[i] = bookmark_matches_filter(needle, b);
        if (matches[i] && (b.folder.empty() || !is_folder(b.folder)))
            roots.push_back({to_lower(b.name), BookmarkRow::Kind::Bookmark, i});
    }
    for (std::size_t i = 0; i < config.folders.size(); ++i)
        roots.push_back({to_lower(config.folders[i]), BookmarkRow::Kind::Folder, i});
    std::stable_sort(roots.begin(), roots.end(), [](const Entry& x, const Entry& y) { return x.key < y.key; });

    std::vector<BookmarkRow> rows;
    float top = 0.0f;
    const auto push = [&](BookmarkRow::Kind kind, std::size_t index, float indent) {
        rows.push_back({kind, index, indent, top});
        top += kind == BookmarkRow::Kind::Folder ? kBookmarkFolderRowHeight : kBookmarkRowHeight;
    };
    for (const Entry& entry : roots) {
        if (entry.kind == BookmarkRow::Kind::Bookmark) {
            push(entry.kind, entry.index, 0.0f);
            continue;
        }
        push(entry.kind, entry.index, 0.0f);
        const std::string& name = config.folders[entry.index];
        if (collapsed_folders.count(name)) continue;
        for (std::size_t i = 0; i < config.bookmarks.size(); ++i)
            if (matches[i] && config.bookmarks[i].folder == name) push(BookmarkRow::Kind::Bookmark, i, 22.0f);
    }
    return rows;
}

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;

void hash_bytes(std::uint64_t& h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
}

// Each text with its length, so that neighbouring texts cannot trade bytes.
template <class Text>
void hash_text(std::uint64_t& h, const Text& text) {
    const std::size_t n = text.size();
    hash_bytes(h, &n, sizeof n);
    hash_bytes(h, text.data(), text.size() * sizeof(text[0]));
}

}  // namespace

std::uint64_t bookmarks_fingerprint(const Config& config) {
    std::uint64_t h = kFnvOffset;
    for (const std::string& folder : config.folders) hash_text(h, folder);
    const std::size_t n = config.bookmarks.size();
    hash_bytes(h, &n, sizeof n);
    for (const Bookmark& b : config.bookmarks) {
        hash_text(h, b.name);
        hash_text(h, b.path.native());
        hash_text(h, b.folder);
    }
    return h;
}

const std::vector<BookmarkRow>& cached_bookmark_rows(BookmarkListCache& cache, const Config& config,
                                                     std::string_view needle,
                                                     const std::set<std::string>& collapsed_folders) {
    std::uint64_t h = bookmarks_fingerprint(config);
    hash_text(h, needle);
    for (const std::string& name : collapsed_folders) hash_text(h, name);
    if (!cache.valid || cache.fingerprint != h) {
        cache.rows = build_bookmark_rows(config, needle, collapsed_folders);
        cache.height = 0.0f;
        if (!cache.rows.empty()) {
            const BookmarkRow& last = cache.rows.back();
            cache.height = last.top + (last.kind == BookmarkRow::Kind::Folder ? kBookmarkFolderRowHeight
                                                                               : kBookmarkRowHeight);
        }
        cache.fingerprint = h;
        cache.valid = true;
    }
    return cache.rows;
}

void request_bookmark_overviews(OverviewCache& overviews, const std::function<void()>& request_redraw,
                                const Config& config, BookmarkListCache& cache,
                                std::chrono::steady_clock::time_point now) {
    if (overviews.running() || config.bookmarks.empty()) return;
    const bool fresh = overviews.started && now - *overviews.started < 30s;
    if (fresh) {
        const std::uint64_t h = bookmarks_fingerprint(config);
        if (cache.overviews_complete_for == h) return;
        const bool complete = std::all_of(config.bookmarks.begin(), config.bookmarks.end(),
                                          [&](const Bookmark& b) { return overviews.overviews.count(b.path) > 0; });
        if (complete) {
            cache.overviews_complete_for = h;
            return;
        }
    }
    std::vector<fs::path> paths;
    paths.reserve(config.bookmarks.size());
    for (const Bookmark& b : config.bookmarks) paths.push_back(b.path);
    refresh_overviews(overviews, request_redraw, paths, now);
}

}  // namespace quorvane
