#pragma once
// The window of the one open dialog and the body of the job's progress window.
#include <vector>

#include "engine/job.h"
#include "model/action.h"
#include "model/config.h"
#include "model/dialog.h"
#include "model/repo_tab.h"

namespace quorvane {

// Draws the dialog for one frame; true keeps it open. On confirmation the dialog appends its Actions.
// A kind that needs a repository closes at once without one; Escape closes any dialog.
bool show_dialog(Dialog& dialog, RepoTab* active_tab, Config& config, std::vector<Action>& actions);

// The body of the job's progress window: the status line, the full-output switch, the output and
// "Cancelar" (while it runs: asks the job to stop) or "Fechar" (once ended: sets close).
bool show_job_output_window(GitJob& job, bool& show_full_output, bool& close);

}  // namespace quorvane
