#pragma once
// The bookmarks beside any tab: a title, a search field and the bookmark list, with a search
// text and collapsed folders of its own.
#include <string>
#include <vector>

#include "model/action.h"
#include "model/config.h"
#include "model/new_tab.h"
#include "paint/types.h"
#include "ui/sources/bookmark_list.h"
#include "ui/sources/new_tab_page.h"

namespace quorvane::ui {

// Draws the panel into rect (fill, left rule and the "bookmarks-panel" area inside it).
void show_bookmarks_panel(const paint::Rect& rect, std::string& search_text, BookmarkListState& state,
                          const std::vector<std::filesystem::path>& open_repo_paths, const OverviewMap& overviews,
                          Config& config, std::vector<Action>& actions);

}  // namespace quorvane::ui
