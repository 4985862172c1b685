#pragma once
// The context menu of a working-copy row: stage or unstage, discard or delete, resolve a
// conflict, ignore or stop tracking, open, reveal, copy the path, history and authorship. Every
// entry appends one Action (some through a confirmation or a dialog) and closes the menu.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/status.h"
#include "model/action.h"

namespace quorvane {
struct RepoTab;
}  // namespace quorvane

namespace quorvane::ui {

inline constexpr float kFileMenuMinWidth = 220.0f;

// One entry of the menu as built for a frame; an empty label is a separator.
struct FileMenuEntry {
    std::string label;
    bool enabled = true;
    std::string disabled_tooltip;
    std::optional<Action> action;  // appended on a click
};

// The entries, from top to bottom, for what the row hands over.
std::vector<FileMenuEntry> build_file_menu(std::span<const StatusEntry> entries, bool staged,
                                           const StatusEntry& clicked, const RepoTab& tab);

// Draws the entries inside the open popup. `entries` are what the first two entries act on (the
// selected rows of the list, or the clicked row alone); the others act on `clicked` only.
void show_file_menu(std::span<const StatusEntry> entries, bool staged, const StatusEntry& clicked, const RepoTab& tab,
                    std::vector<Action>& actions);

}  // namespace quorvane::ui
