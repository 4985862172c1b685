#include "ui/dialogs/forms.h"

// The stash, apply-stash and discard forms.

namespace quorvane::ui {

bool draw(Dialog::Stash&, FormContext&) { return false; }
bool draw(Dialog::ApplyStash&, FormContext&) { return false; }
bool draw(Dialog::Discard&, FormContext&) { return false; }

}  // namespace quorvane::ui
