// The Actions whose windows and services are not part of the program yet: text reports, settings
// and accounts. Each is performed as nothing.
#include "app/app.h"
#include "app/perform.h"

namespace quorvane {

// Text reports.

// Opens the stash's diff in a text report.
void perform(App&, Action::ShowStash&) {}
// Shows, line by line, the commit that last changed the file.
void perform(App&, Action::ShowBlame&) {}
// Lists the commits and the diff between the branch and the current one.
void perform(App&, Action::CompareWithCurrentBranch&) {}
// Reports the repository's remotes, size and configuration.
void perform(App&, Action::ShowRepoDetails&) {}
// Times the repository's main git commands and reports them.
void perform(App&, Action::MeasurePerformance&) {}
// Lists the git processes the program has running.
void perform(App&, Action::ShowProcessViewer&) {}
// Starts an ssh agent and reports its keys.
void perform(App&, Action::StartSshAgent&) {}

// Settings and accounts.

// Opens the options window.
void perform(App&, Action::OpenOptions&) {}
// Writes the git user name and e-mail given in the options.
void perform(App&, Action::SaveOptions&) {}
// Stores the account and its token, replacing the edited one.
void perform(App&, Action::SaveAccount&) {}
// Forgets the account, and its stored token when asked.
void perform(App&, Action::RemoveAccount&) {}

}  // namespace quorvane
