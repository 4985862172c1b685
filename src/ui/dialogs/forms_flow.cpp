#include "ui/dialogs/forms.h"

// The Git Flow form.

namespace quorvane::ui {

bool draw(Dialog::GitFlow&, FormContext&) { return false; }

}  // namespace quorvane::ui
