#pragma once
// The program's keyboard shortcuts, read once per frame before anything is drawn, only while no
// dialog is open and no job is held. A press taken by a shortcut is removed from the input.
#include <vector>

#include "model/action.h"
#include "model/repo_tab.h"

namespace quorvane {

void keyboard_shortcuts(RepoTab* tab, std::vector<Action>& actions);

}  // namespace quorvane
