#include "ui/dialogs/forms.h"

// The branch, rename, remote-branch and checkout forms.

namespace quorvane::ui {

bool draw(Dialog::Branch&, FormContext&) { return false; }
bool draw(Dialog::RenameBranch&, FormContext&) { return false; }
bool draw(Dialog::CheckoutCommit&, FormContext&) { return false; }
bool draw(Dialog::TrackRemoteBranch&, FormContext&) { return false; }
bool draw(Dialog::CheckoutRef&, FormContext&) { return false; }

}  // namespace quorvane::ui
