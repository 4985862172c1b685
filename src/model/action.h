#pragma once
// One user intent, queued while a frame is drawn and performed after drawing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/box.h"
#include "engine/job.h"
#include "remote/account.h"
#include "remote/listing.h"
#include "model/dialog.h"
#include "model/new_tab.h"
#include "model/view_mode.h"

namespace quorvane {

using GitBatch = ::quorvane::RunGit;

struct Action {
    using Path = std::filesystem::path;
    using Strings = std::vector<std::string>;

    struct OpenDialog { Box<Dialog> dialog; };
    struct RunGit { GitBatch request; };
    struct RunGitInActiveTab { std::string title; Strings args; };
    struct CloneRepository { GitBatch request; Path path; std::string name; std::string folder; };
    struct AddRepository { Path path; std::string name; std::string folder; };
    struct ShowView { ViewMode view = ViewMode::History; };
    struct SelectCommit { std::string id; };
    struct ShowCommit { std::string id; };
    struct ShowRevision { std::string revision; };
    struct SelectUncommitted {};
    struct Refresh {};
    struct LoadMore {};
    struct DiffOptionsChanged {};
    // check_markers: marking conflicts resolved, which asks first when a file still holds a
    // conflict marker line.
    struct StagePaths { Strings paths; bool check_markers = false; };
    struct UnstagePaths { Strings paths; };
    struct StageAll {};
    // apply_args is one of: {"--cached"}, {"--cached", "-R"}, {"-R"}. The patch goes to repo_path
    // when it is given (a window of another repository than the active tab's), else to the active tab.
    struct ApplyHunk { std::string patch; Strings apply_args; std::optional<Path> repo_path = std::nullopt; };
    struct Commit {};
    struct RunSearch {};
    struct ShowStash { std::string stash; };
    struct OpenRepository { Path path; };
    struct BrowseForRepository {};
    struct ImportSourceTree {};
    struct NewTab { NewTabSection section = NewTabSection::Local; };
    struct SelectTab { std::size_t index = 0; };
    struct CycleTab { std::int32_t delta = 0; };
    struct CloseTabAt { std::size_t index = 0; };
    struct CloseTab {};
    struct CloseOtherTabs { std::size_t index = 0; };
    struct ToggleBookmarks {};
    struct OpenPath { Path path; };
    struct RevealPath { Path path; };
    struct OpenRepoTerminal {};
    struct ShowRepoFolder {};
    struct OpenOnWeb { std::optional<std::string> remote; };
    struct CompareWithCurrentBranch { std::string branch; };
    struct CreatePullRequest { std::string branch; };
    struct CopyText { std::string text; };
    struct ShowError { std::string message; };
    struct OpenOptions {};
    struct SaveOptions { std::optional<std::string> user_name; std::optional<std::string> user_email; };
    struct SaveConfig {};
    struct ShowFileHistory { std::string file; };
    struct ShowBlame { std::string file; std::optional<std::string> commit; };
    struct ExportCommitPatch { std::string id; };
    struct ExportZip { std::string revision; };
    struct CreatePatch {};
    struct ApplyPatch {};
    struct AddIgnorePattern { std::string pattern; };
    struct OpenGitignore {};
    struct OpenUrl { std::string url; };
    struct SaveAccount { Account account; std::string token; std::optional<Account> edited; };
    struct RemoveAccount { Account account; bool erase_token = false; };
    enum class RefLabels : std::uint8_t { Branches, Tags };
    struct ToggleRefLabels { RefLabels which = RefLabels::Branches; };
    struct CommitFiles { std::optional<Strings> paths; };
    struct RefreshRemoteStatus {};
    struct ShowRepoDetails {};
    struct MeasurePerformance {};
    struct ShowProcessViewer {};
    struct StartSshAgent {};
    struct OpenTerminal { Path folder; };
    struct Quit {};
    // A new folder (when missing) with an empty repository, then opened as AddRepository does.
    struct CreateRepository { Path path; std::string name; std::string folder; };
    // The subjects of the active tab's last commits, for its commit form's list.
    struct ReadRecentSubjects {};
    // The account editor's check of the open dialog: `typed_token` is the token field, trimmed;
    // `edited` the stored account the editor is for while the form keeps its service, address and kind.
    struct CheckAccount { std::string typed_token; Account account; std::optional<Account> edited; };
    // The remote panel's hosting requests: the owner list once per account, a listing's first page
    // when it is missing and its next page when it is idle and has one.
    struct LoadRepoOwners { Account account; };
    struct LoadRepoPage { Account account; ListingKey key; };
    struct CancelRepoListing { ListingKey key; };
    struct ClearAccountListings { AccountKey account_key; };
    // The folder chooser, opened at `start`; the folder chosen goes into the field.
    struct PickFolder { FolderField field = FolderField::CloneSource; Path start; };

    // In the order of the variant indices 0 to 69.
    using Variant = std::variant<OpenDialog, RunGit, RunGitInActiveTab, CloneRepository, AddRepository, ShowView,
                                 SelectCommit, ShowCommit, ShowRevision, SelectUncommitted, Refresh, LoadMore,
                                 DiffOptionsChanged, StagePaths, UnstagePaths, StageAll, ApplyHunk, Commit, RunSearch,
                                 ShowStash, OpenRepository, BrowseForRepository, ImportSourceTree, NewTab, SelectTab,
                                 CycleTab, CloseTabAt, CloseTab, CloseOtherTabs, ToggleBookmarks, OpenPath, RevealPath,
                                 OpenRepoTerminal, ShowRepoFolder, OpenOnWeb, CompareWithCurrentBranch,
                                 CreatePullRequest, CopyText, ShowError, OpenOptions, SaveOptions, SaveConfig,
                                 ShowFileHistory, ShowBlame, ExportCommitPatch, ExportZip, CreatePatch, ApplyPatch,
                                 AddIgnorePattern, OpenGitignore, OpenUrl, SaveAccount, RemoveAccount, ToggleRefLabels,
                                 CommitFiles, RefreshRemoteStatus, ShowRepoDetails, MeasurePerformance,
                                 ShowProcessViewer, StartSshAgent, OpenTerminal, Quit, CreateRepository,
                                 ReadRecentSubjects, CheckAccount, LoadRepoOwners, LoadRepoPage, CancelRepoListing,
                                 ClearAccountListings, PickFolder>;
    Variant value;

    // Built from one of its kinds, named exactly (no conversion picks the kind).
    template <class T>
        requires IsKindOf<std::remove_cvref_t<T>, Variant>::value
    Action(T&& variant) : value(std::in_place_type<std::remove_cvref_t<T>>, std::forward<T>(variant)) {}
    Action() = delete;  // an Action always says what it does
    // Copies, moves and destruction are compiled once, in action.cpp: with sixty kinds they are
    // the costliest code of every file that would otherwise inline them.
    Action(const Action& other);
    Action(Action&& other) noexcept;
    Action& operator=(const Action& other);
    Action& operator=(Action&& other) noexcept;
    ~Action();

    std::size_t index() const { return value.index(); }
};

static_assert(std::variant_size_v<Action::Variant> == 70);

// A deep copy: a confirmation dialog owns its pending Action, and dialogs are copied whole.
Action clone_action(const Action& action);

// Wraps a destructive Action in a confirmation dialog that queues it on its button.
Action confirm_action(std::string title, std::string message, std::string button, Action pending);

Action open_dialog_action(Dialog dialog);

}  // namespace quorvane
