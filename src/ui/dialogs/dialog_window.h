#pragma once
// The window of the one open dialog.
#include <vector>

#include "model/action.h"
#include "model/config.h"
#include "model/dialog.h"
#include "model/repo_tab.h"

namespace quorvane {

// Draws the dialog for one frame; true keeps it open. On confirmation the dialog appends its Actions.
// A kind that needs a repository closes at once without one; Escape closes any dialog.
bool show_dialog(Dialog& dialog, RepoTab* active_tab, Config& config, std::vector<Action>& actions);

}  // namespace quorvane
