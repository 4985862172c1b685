#pragma once
// The Local section of the new-tab page: search, new folder, the SourceTree import, and the
// bookmark list, or a welcome when there is nothing to list.
#include <filesystem>
#include <string>
#include <vector>

#include "model/action.h"
#include "model/config.h"
#include "model/new_tab.h"
#include "ui/sources/new_tab_page.h"

namespace quorvane::ui {

void show_local_repos_page(NewTabPage& page, Config& config, const std::vector<std::filesystem::path>& open_repo_paths,
                           const OverviewMap& overviews, std::vector<Action>& actions);

// The body of the "Nova pasta ⏷" menu; a new folder goes to the end of folders, then
// Action::SaveConfig.
void show_new_folder_menu(std::string& new_folder_name, Config& config, std::vector<Action>& actions);

// Whether the other client's list of open tabs is there to import.
bool sourcetree_lists_present();

}  // namespace quorvane::ui
