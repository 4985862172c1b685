#pragma once
// The bookmarks as one tree of folders and repositories, shared by the local page and the side
// panel; each caller keeps its own filter, collapsed folders and scroll position. Only the rows
// in view are laid out.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/overview.h"
#include "model/action.h"
#include "model/bookmarks.h"
#include "model/config.h"
#include "model/new_tab.h"

namespace quorvane::ui {

struct BookmarkRowContext {
    const std::vector<std::filesystem::path>& open_repo_paths;
    const OverviewMap& overviews;
};

// Draws the list in a scroll area named id_salt; the rows' and menus' edits go to the
// configuration after the list, followed by one Action::SaveConfig.
void show_bookmark_list(const char* id_salt, const std::string& filter_text, BookmarkListState& state,
                        const BookmarkRowContext& row_context, Config& config, std::vector<Action>& actions);

}  // namespace quorvane::ui
