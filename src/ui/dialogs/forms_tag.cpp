#include "ui/dialogs/forms.h"

// The tag, reset, revert and cherry-pick forms.

namespace quorvane::ui {

bool draw(Dialog::Tag&, FormContext&) { return false; }
bool draw(Dialog::ResetBranch&, FormContext&) { return false; }
bool draw(Dialog::RevertOrCherryPick&, FormContext&) { return false; }

}  // namespace quorvane::ui
