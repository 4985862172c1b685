#pragma once
// The working-copy lists: the filter bar, "Preparados para o commit" above "Fora do commit", the
// split bar and the diff of the current file beside them. Drawn every frame from the tab's
// snapshot; they change only the tab's filter, sort order, selection and current file and the
// split fraction of the Config; staging leaves as an Action.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/status.h"
#include "model/tab_details.h"
#include "paint/types.h"

namespace quorvane {
struct Action;
struct Config;
struct RepoTab;
}  // namespace quorvane

namespace quorvane::ui {

inline constexpr float kFileRowHeight = 23.5f;
inline constexpr float kListHeaderHeight = 27.0f;

// Filter bar, both lists, split bar and diff; the status view and the history view call it.
void show_status_lists(const paint::Rect& rect, RepoTab& tab, Config& config, std::vector<Action>& actions);

// One list with its header: staged true for "Preparados para o commit", false for "Fora do commit".
void show_file_list(const paint::Rect& rect, RepoTab& tab, const Config& config, bool staged,
                    std::vector<Action>& actions);

// The plus (stage) or minus (unstage) square at a row's right end; true when clicked.
bool show_stage_button(const paint::Rect& rect, const std::string& path, bool staged);

// The paths a list command sends for these entries. A staged rename also sends its source path:
// unstaging only the new path would leave the removal of the old one staged.
std::vector<std::string> list_action_paths(std::span<const StatusEntry> entries, bool staged);
std::vector<std::string> list_action_paths(std::span<const StatusListItem> rows, bool staged);

// A primary click on row `index` of a list, with Ctrl or Shift held: edits the tab's selection and
// answers the file that becomes current, if any.
std::optional<StatusFileChoice> click_status_row(RepoTab& tab, std::span<const StatusListItem> rows,
                                                 std::size_t index, bool staged, bool ctrl, bool shift);
// A secondary click: a row outside the selection becomes the selection and the current file.
std::optional<StatusFileChoice> secondary_click_status_row(RepoTab& tab, std::span<const StatusListItem> rows,
                                                           std::size_t index, bool staged);
// What the context menu of row `index` acts on: the selected rows of this list in list order, or
// the row alone when none is selected.
std::vector<StatusEntry> file_menu_entries(const RepoTab& tab, std::span<const StatusListItem> rows,
                                           std::size_t index, bool staged);

// The lists' share of the width while the split bar is dragged to pointer x.
float dragged_details_fraction(float pointer_x, float left, float width);

}  // namespace quorvane::ui
