#pragma once
// The file-history window: the commits that changed one file, newest first, and for the selected
// one its header and the file's diff. It floats above the main window and is not modal; its
// hunk actions go to its own repository, whichever tab is active.
#include <vector>

#include "paint/types.h"

namespace quorvane {
struct Action;
struct Config;
struct FileLogState;
}  // namespace quorvane

namespace quorvane::ui {

// Draws the window for one frame; false once it was closed.
bool show_file_log_window(FileLogState& state, Config& config, std::vector<Action>& actions);

// The window's contents in rect; the same answer.
bool show_file_log(const paint::Rect& rect, FileLogState& state, Config& config, std::vector<Action>& actions);

// The width of the list column for contents of this width.
float file_log_list_width(float contents_width);

}  // namespace quorvane::ui
