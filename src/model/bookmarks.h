#pragma once
// The rules of the bookmark list kept in Config: one bookmark per path, sorted by name, loose
// bookmarks and folders shown as one tree, and the edits its rows and menus make.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/overview.h"
#include "model/config.h"

namespace quorvane {

// Every edit of Config::bookmarks or Config::folders ends with this, which renews the lists' mark.
void mark_lists_edited(Config& config);

// Sorts the bookmarks by lower-cased name (base/text's to_lower; stable).
void sort_bookmarks_by_name(Config& config);

// Adds a root bookmark named after the folder unless one with an equal path exists, then sorts
// the list by lower-cased name (base/text's to_lower; stable).
void add_bookmark(Config& config, const std::filesystem::path& path);

// The filter of the lists: `needle` is already lower-cased; empty matches everything, else the
// lower-cased "name path" must contain it.
bool bookmark_matches_filter(std::string_view needle, const Bookmark& bookmark);

// Whether `name` (untrimmed, as typed) may become a new folder: not blank and not already there.
bool can_create_bookmark_folder(std::string_view name, const std::vector<std::string>& folders);

// Adds the folder `name` (trimmed) when can_create_bookmark_folder allows it; whether it did.
bool add_bookmark_folder(Config& config, std::string_view name);

// Gives the bookmark of `path` a name (unless `name` is empty) and a folder; none when no
// bookmark has that path.
void set_bookmark_name_and_folder(Config& config, const std::filesystem::path& path, const std::string& name,
                                  const std::string& folder);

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

    bool operator==(const BookmarkRow&) const = default;
};

inline constexpr float kBookmarkFolderRowHeight = 30.0f;
inline constexpr float kBookmarkRowHeight = 45.0f;

// The rows of the tree: root entries (loose matching bookmarks, every folder) sorted by their
// lower-cased names (bookmarks first among equal keys), each open folder followed by its matching
// bookmarks in configuration order, indented 22.
std::vector<BookmarkRow> build_bookmark_rows(const Config& config, std::string_view needle,
                                             const std::set<std::string>& collapsed_folders);

// Which lists a cache was made from: their edit mark and lengths (a list edited without its mark
// renewed can never make rows point past its end).
struct BookmarkListsKey {
    std::uint64_t mark = 0;
    std::size_t bookmarks = 0;
    std::size_t folders = 0;

    bool operator==(const BookmarkListsKey&) const = default;
};

BookmarkListsKey bookmark_lists_key(const Config& config);

// A list's rows kept between frames: rebuilt only when the bookmarks, the folders, the filter or
// the collapsed set change, so that a frame's cost does not grow with the number of bookmarks.
struct BookmarkListCache {
    bool valid = false;
    BookmarkListsKey lists;
    std::string needle;
    std::set<std::string> collapsed_folders;
    std::vector<BookmarkRow> rows;
    float height = 0.0f;
    std::optional<BookmarkListsKey> overviews_complete_for;  // lists whose paths all have an overview
};

const std::vector<BookmarkRow>& cached_bookmark_rows(BookmarkListCache& cache, const Config& config,
                                                     std::string_view needle,
                                                     const std::set<std::string>& collapsed_folders);

// refresh_overviews for the bookmarks' paths, without building the list of paths in the frames
// where no worker would start.
void request_bookmark_overviews(OverviewCache& overviews, const std::function<void()>& request_redraw,
                                const Config& config, BookmarkListCache& cache,
                                std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

}  // namespace quorvane
