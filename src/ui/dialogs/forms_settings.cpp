#include "ui/dialogs/forms.h"

// The options and repository settings forms.

namespace quorvane::ui {

bool draw(Dialog::Options&, FormContext&) { return false; }
bool draw(Dialog::RepositorySettings&, FormContext&) { return false; }

}  // namespace quorvane::ui
