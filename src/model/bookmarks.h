#pragma once
// The rules of the bookmark list kept in Config: one bookmark per path, sorted by name, loose
// bookmarks and folders shown as one tree, and the edits its rows and menus make.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/overview.h"
#include "model/config.h"

namespace quorvane {

// Adds a root bookmark named after the folder unless one with an equal path exists, then sorts
// the list by lower-cased name (base/text's to_lower; stable).
void add_bookmark(Config& config, const std::filesystem::path& path);

// The filter of the lists: `needle` is already lower-cased; empty matches everything, else the
// lower-cased "name path" must contain it.
bool bookmark_matches_filter(std::string_view needle, const Bookmark& bookmark);

// Whether `name` (untrimmed, as typed) may become a new folder: not blank and not already there.
bool can_create_bookmark_folder(std::string_view name, const std::vector<std::string>& folders);

// What a row or menu of the list asks for; applied to the configuration after the list is drawn.
struct BookmarkListEvent {
    struct RemoveBookmark { std::filesystem::path path; };
    struct MoveBookmark { std::filesystem::path path; std::string folder; };  // empty folder: the root
    struct DeleteFolder { std::string name; };
    std::variant<RemoveBookmark, MoveBookmark, DeleteFolder> value;
};

void apply_bookmark_events(Config& config, const std::vector<BookmarkListEvent>& events);

// One line of the tree: a folder (index into Config::folders) or a bookmark (index into
// Config::bookmarks), with its top in the list and its indent.
struct BookmarkRow {
    enum class Kind : std::uint8_t { Folder, Bookmark };
    Kind kind = Kind::Bookmark;
    std::size_t index = 0;
    float indent = 0.0f;
    float top = 0.0f;
};

inline constexpr float kBookmarkFolderRowHeight = 30.0f;
inline constexpr float kBookmarkRowHeight = 45.0f;

// The rows of the tree: root entries (loose matching bookmarks, every folder) sorted by their
// lower-cased names (bookmarks first among equal keys), each open folder followed by its matching
// bookmarks in configuration order, indented 22.
std::vector<BookmarkRow> build_bookmark_rows(const Config& config, std::string_view needle,
                                             const std::set<std::string>& collapsed_folders);

// A list's rows kept between frames: rebuilt only when the bookmarks, the folders, the filter or
// the collapsed set change, so that a frame costs one pass over the texts, not a sort.
struct BookmarkListCache {
    bool valid = false;
    std::uint64_t fingerprint = 0;
    std::vector<BookmarkRow> rows;
    float height = 0.0f;
    std::uint64_t overviews_complete_for = 0;  // bookmarks fingerprint whose paths all have an overview
};

// A hash of the bookmarks and folders; equal lists give equal values.
std::uint64_t bookmarks_fingerprint(const Config& config);

const std::vector<BookmarkRow>& cached_bookmark_rows(BookmarkListCache& cache, const Config& config,
                                                     std::string_view needle,
                                                     const std::set<std::string>& collapsed_folders);

// refresh_overviews for the bookmarks' paths, without building the list of paths in the frames
// where no worker would start.
void request_bookmark_overviews(OverviewCache& overviews, const std::function<void()>& request_redraw,
                                const Config& config, BookmarkListCache& cache,
                                std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

}  // namespace quorvane
