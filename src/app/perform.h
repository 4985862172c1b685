#pragma once
// One overload per Action alternative, each defined in its family's source. handle_action visits
// them with no fallback, so an alternative added to Action without an overload here does not
// build. The Action is the dispatcher's own copy: an overload may move out of it.
#include "app/app.h"

namespace quorvane {

// The head of the handlers that work on the active repository tab: the tab, or none on a new-tab
// page, where nothing is said. A refusal (revision_refusal) is said instead and gives none too.
RepoTab* acting_tab(App& app, const std::optional<std::string>& refusal = std::nullopt);

// Tabs, repositories, dialogs, the clipboard, preferences and quitting (actions_tabs.cpp).
void perform(App& app, Action::OpenDialog& action);
void perform(App& app, Action::RunGit& action);
void perform(App& app, Action::RunGitInActiveTab& action);
void perform(App& app, Action::CloneRepository& action);
void perform(App& app, Action::AddRepository& action);
void perform(App& app, Action::CreateRepository& action);
void perform(App& app, Action::PickFolder& action);
void perform(App& app, Action::OpenRepository& action);
void perform(App& app, Action::BrowseForRepository& action);
void perform(App& app, Action::ImportSourceTree& action);
void perform(App& app, Action::NewTab& action);
void perform(App& app, Action::SelectTab& action);
void perform(App& app, Action::CycleTab& action);
void perform(App& app, Action::CloseTabAt& action);
void perform(App& app, Action::CloseTab& action);
void perform(App& app, Action::CloseOtherTabs& action);
void perform(App& app, Action::CopyText& action);
void perform(App& app, Action::ShowError& action);
void perform(App& app, Action::SaveConfig& action);
void perform(App& app, Action::ToggleBookmarks& action);
void perform(App& app, Action::ToggleRefLabels& action);
void perform(App& app, Action::Quit& action);

// What the active repository tab shows (actions_view.cpp).
void perform(App& app, Action::ShowView& action);
void perform(App& app, Action::ShowFileHistory& action);
void perform(App& app, Action::SelectCommit& action);
void perform(App& app, Action::ShowCommit& action);
void perform(App& app, Action::ShowRevision& action);
void perform(App& app, Action::SelectUncommitted& action);
void perform(App& app, Action::Refresh& action);
void perform(App& app, Action::LoadMore& action);
void perform(App& app, Action::DiffOptionsChanged& action);
void perform(App& app, Action::RunSearch& action);

// The working copy, the index, commits, patches, archives, .gitignore and remotes
// (actions_worktree.cpp).
void perform(App& app, Action::StagePaths& action);
void perform(App& app, Action::UnstagePaths& action);
void perform(App& app, Action::StageAll& action);
void perform(App& app, Action::CommitFiles& action);
void perform(App& app, Action::ApplyHunk& action);
void perform(App& app, Action::Commit& action);
void perform(App& app, Action::ReadRecentSubjects& action);
void perform(App& app, Action::ExportCommitPatch& action);
void perform(App& app, Action::CreatePatch& action);
void perform(App& app, Action::ExportZip& action);
void perform(App& app, Action::ApplyPatch& action);
void perform(App& app, Action::AddIgnorePattern& action);
void perform(App& app, Action::OpenGitignore& action);
void perform(App& app, Action::RefreshRemoteStatus& action);

// Text reports (actions_reports.cpp).
void perform(App& app, Action::ShowStash& action);
void perform(App& app, Action::ShowBlame& action);
void perform(App& app, Action::CompareWithCurrentBranch& action);
void perform(App& app, Action::ShowRepoDetails& action);
void perform(App& app, Action::MeasurePerformance& action);
void perform(App& app, Action::ShowProcessViewer& action);
void perform(App& app, Action::StartSshAgent& action);

// The options, the global identity and the hosting accounts (actions_settings.cpp).
void perform(App& app, Action::OpenOptions& action);
void perform(App& app, Action::SaveOptions& action);
void perform(App& app, Action::SaveAccount& action);
void perform(App& app, Action::RemoveAccount& action);
void perform(App& app, Action::CheckAccount& action);
void perform(App& app, Action::LoadRepoOwners& action);
void perform(App& app, Action::LoadRepoPage& action);
void perform(App& app, Action::CancelRepoListing& action);
void perform(App& app, Action::ClearAccountListings& action);

// Launchers (actions_launchers.cpp).
void perform(App& app, Action::OpenPath& action);
void perform(App& app, Action::RevealPath& action);
void perform(App& app, Action::OpenRepoTerminal& action);
void perform(App& app, Action::ShowRepoFolder& action);
void perform(App& app, Action::OpenOnWeb& action);
void perform(App& app, Action::CreatePullRequest& action);
void perform(App& app, Action::OpenUrl& action);
void perform(App& app, Action::OpenTerminal& action);

}  // namespace quorvane
