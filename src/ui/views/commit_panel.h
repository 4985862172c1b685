#pragma once
// The strip along the bottom of the status view: who will be the author, the commit options, the
// last twelve subjects for reuse, the message editor, the push that may follow and "Commit". It
// edits only the tab's commit form; the commit leaves as Action::Commit.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paint/types.h"

namespace quorvane {
struct Action;
struct RepoTab;
}  // namespace quorvane

namespace quorvane::ui {

inline constexpr float kCommitPanelHeight = 128.0f;

void show_commit_panel(const paint::Rect& rect, RepoTab& tab, std::vector<Action>& actions);

// Whether "Commit" is enabled, and else why not.
struct CommitReadiness {
    bool enabled = false;
    std::string_view reason;  // empty when enabled
};
CommitReadiness commit_readiness(const RepoTab& tab);

// The label of the push-after-commit check box, or none when there is no current branch or no
// remote to push to.
std::optional<std::string> push_after_commit_label(const RepoTab& tab);

// The identity row's text: the other author, else "name <e-mail>"; none when the name or the
// e-mail is missing.
std::optional<std::string> identity_text(const RepoTab& tab);

// The avatar's letter: the name's first character in upper case, "?" for an empty name.
std::string avatar_initial(std::string_view name);

}  // namespace quorvane::ui
