#pragma once
// The context menu of a commit row of the history table. Every entry opens a dialog or appends
// one Action; none runs git or asks for a confirmation of its own.
#include <optional>
#include <string>
#include <vector>

#include "engine/commit.h"
#include "model/action.h"

namespace quorvane {
struct RepoTab;
}

namespace quorvane::ui {

// One entry; a separator comes before it when `separated` is set.
struct CommitMenuEntry {
    std::string label;
    Action action;
    bool separated = false;
};

// The entries for a commit in order; the entry that moves the current branch is left out without
// one (detached HEAD, or no snapshot yet).
std::vector<CommitMenuEntry> commit_menu_entries(const Commit& commit, const RepoTab& tab);

// The width that fits every label as a menu button, and at least min_width (toolkit fonts).
float menu_button_width(const std::vector<std::string>& labels, float min_width);

// The menu's contents inside an open popup: a click appends the entry's action and closes it.
void show_commit_menu(const Commit& commit, const RepoTab& tab, std::vector<Action>& actions);

}  // namespace quorvane::ui
