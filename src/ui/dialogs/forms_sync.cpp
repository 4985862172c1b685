#include "ui/dialogs/forms.h"

// The pull, push and fetch forms.

namespace quorvane::ui {

bool draw(Dialog::Pull&, FormContext&) { return false; }
bool draw(Dialog::Push&, FormContext&) { return false; }
bool draw(Dialog::Fetch&, FormContext&) { return false; }

}  // namespace quorvane::ui
