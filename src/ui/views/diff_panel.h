#pragma once
// The diff panel: one file's unified diff with its header (status badge, path, the diff options),
// numbered and coloured lines in hunks, line selection, and the hunk buttons that stage, unstage,
// discard or revert a whole hunk or the lines chosen in it. The panel changes only the slot's line
// selection and the diff settings of the Config; every change to a repository is an Action.
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "paint/types.h"

namespace quorvane {
struct Action;
struct Config;
struct DiffSlot;
}  // namespace quorvane

namespace quorvane::ui {

// Where the shown diff comes from, and so which hunk buttons it offers.
enum class DiffMode : std::uint8_t {
    CommitFile = 0,   // a file of a commit: "Reverter"
    Staged = 1,       // the staged change of a working-copy file: "Retirar"
    WorkingTree = 2,  // the unstaged change, or no current file: "Descartar", "Preparar"
};

enum class HunkAction : std::uint8_t { Stage = 0, Unstage = 1, Discard = 2, Revert = 3 };

// Draws the panel over rect in the current toolkit window. id is "status-diff", "filelog-diff" or
// the details id followed by "-diff". The patches go to the active repository tab, or to
// repo_folder when it is given (a window that shows another repository than the active tab).
void show_diff_panel(const paint::Rect& rect, std::string_view id, DiffSlot& slot, DiffMode mode, Config& config,
                     std::vector<Action>& actions, const std::filesystem::path* repo_folder = nullptr);

// The "Opções ⏷" drop-down of the diff settings for the diff panel's header; appends
// Action::DiffOptionsChanged once when a setting changed.
void show_diff_options_button(Config& config, std::vector<Action>& actions);

// Its contents: the whitespace switches and the context lines; sets changed when a setting changes.
void show_diff_options_menu(bool& changed, Config& config);

}  // namespace quorvane::ui
