// The Actions whose services are not part of the program yet: the launchers. Each is performed as
// nothing.
#include "app/app.h"
#include "app/perform.h"

namespace quorvane {

// Launchers.

// Opens the file with the system's default program.
void perform(App&, Action::OpenPath&) {}
// Shows the file selected in the system's file manager.
void perform(App&, Action::RevealPath&) {}
// Opens a terminal in the active repository's folder.
void perform(App&, Action::OpenRepoTerminal&) {}
// Opens the active repository's folder in the file manager.
void perform(App&, Action::ShowRepoFolder&) {}
// Opens the remote's page in the browser.
void perform(App&, Action::OpenOnWeb&) {}
// Opens the hosting site's form for a pull request from the branch.
void perform(App&, Action::CreatePullRequest&) {}
// Opens the address in the browser.
void perform(App&, Action::OpenUrl&) {}
// Opens a terminal in the folder.
void perform(App&, Action::OpenTerminal&) {}

}  // namespace quorvane
