#pragma once
// The details of one commit under the history and search tables: the header (id, parents, author,
// date, committer, message), the changed files, and the diff of the selected file beside them.
// Clicking another file loads its diff at once, on the UI thread.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/tab_details.h"
#include "paint/types.h"

namespace quorvane {
struct Action;
struct Config;
}  // namespace quorvane

namespace quorvane::ui {

// The height of the header area in a panel of height h.
float details_info_height(float panel_height);
// "1 arquivo alterado", "{} arquivos alterados".
std::string changed_files_title(std::size_t count);
// The path, or for a rename or copy "old → new".
std::string changed_file_text(const ChangedFile& file);

// The entries of a changed file's context menu, in order (a separator before the 4th and 6th).
std::vector<std::pair<std::string, Action>> changed_file_menu_entries(const std::filesystem::path& repo_folder,
                                                                      const std::string& path,
                                                                      const std::string& commit_id);

// `id` is "history" or "search" and prefixes the ids of the panel's parts; an empty `details`
// shows "Selecione um commit".
void show_commit_details(const paint::Rect& rect, std::string_view id, const std::filesystem::path& repo_folder,
                         std::optional<CommitDetailsState>& details, Config& config, std::vector<Action>& actions);

}  // namespace quorvane::ui
