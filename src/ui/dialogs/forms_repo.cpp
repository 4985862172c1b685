#include "ui/dialogs/forms.h"

// The ignore, remote, submodule and worktree forms.

namespace quorvane::ui {

bool draw(Dialog::IgnoreFiles&, FormContext&) { return false; }
bool draw(Dialog::EditRemote&, FormContext&) { return false; }
bool draw(Dialog::AddSubmodule&, FormContext&) { return false; }
bool draw(Dialog::NewWorktree&, FormContext&) { return false; }

}  // namespace quorvane::ui
