#include "ui/dialogs/forms.h"

// The merge and rebase forms.

namespace quorvane::ui {

bool draw(Dialog::Merge&, FormContext&) { return false; }
bool draw(Dialog::Rebase&, FormContext&) { return false; }

}  // namespace quorvane::ui
