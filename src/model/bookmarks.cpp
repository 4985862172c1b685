#include "model/bookmarks.h"

#include <algorithm>
#include <utility>

#include "base/paths.h"
#include "base/text.h"

namespace quorvane {

namespace fs = std::filesystem;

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

}  // namespace quorvane
