/*
 * Turns a chord or a menu entry into an Action through one constant table, whose row order is the
 * order of checking. A caller gathers the active tab and its selection with shortcut_context,
 * tests a row with key_applies or entry_enabled, and only then calls the row's make function. That
 * order matters: the make functions dereference the tab, its snapshot or the first selected entry
 * without checking, and rely on the row's needs value having been tested.
 */
#include "ui/kit/shortcut_table.h"

#include <optional>
#include <string>

#include "model/action.h"
#include "model/dialog_constructors.h"
#include "model/repo_tab.h"
#include "model/tab_details.h"

namespace quorvane::ui {

namespace {

using shell::Key;
using C = const ShortcutContext&;

// Takes the dialog by value so that each row can build one in place and have it moved into the
// Action.
Action open(Dialog dialog) { return open_dialog_action(std::move(dialog)); }

// Keeps the order of the selection. The row using it needs SelectedFiles, so the list it puts in
// the Action has at least one path.
std::vector<std::string> selected_paths(C c) {
    std::vector<std::string> paths;
    for (const StatusEntry& entry : c.selected) paths.push_back(entry.path);
    return paths;
}

// The size is tested first because front() on an empty selection is undefined. Two selected files
// fail even when both are tracked, since history and blame take a single path.
bool one_tracked(C c) { return c.selected.size() == 1 && c.selected.front().index_status != U'?'; }

// The masks are 1 | 2 = 3 and 2 | 4 = 6. Rows sharing a letter, such as Ctrl+Shift+R and
// Shift+Alt+R, cannot both match, because Ctrl must match exactly.
constexpr unsigned kCtrlShift = kCtrl | kShift, kShiftAlt = kShift | kAlt;
using N = ShortcutNeeds;

// Ctrl+Shift+O, Ctrl+Shift+Tab and Ctrl+Shift+B come before Ctrl+O, Ctrl+Tab and Ctrl+B.
const Shortcut kTable[] = {
    {ShortcutId::Push, Key::P, kCtrlShift, "Ctrl+Shift+P", N::Tab,
     [](C c) { return open(new_push_dialog(*c.tab, std::nullopt)); }},
    {ShortcutId::Pull, Key::L, kCtrlShift, "Ctrl+Shift+L", N::Tab,
     [](C c) { return open(new_pull_dialog(*c.tab, std::nullopt)); }},
    {ShortcutId::Fetch, Key::F, kCtrlShift, "Ctrl+Shift+F", N::Tab, [](C c) { return open(new_fetch_dialog(*c.tab)); }},
    {ShortcutId::Branch, Key::B, kCtrlShift, "Ctrl+Shift+B", N::Tab,
     [](C c) { return open(new_branch_dialog(*c.tab, std::nullopt)); }},
    {ShortcutId::Merge, Key::M, kCtrlShift, "Ctrl+Shift+M", N::Tab, [](C) { return open(new_merge_dialog(std::nullopt)); }},
    {ShortcutId::Tag, Key::T, kCtrlShift, "Ctrl+Shift+T", N::Tab,
     [](C c) { return open(new_tag_dialog(*c.tab, std::nullopt)); }},
    {ShortcutId::Stash, Key::S, kCtrlShift, "Ctrl+Shift+S", N::Tab, [](C) { return open(Dialog{Dialog::Stash{}}); }},
    {ShortcutId::Discard, Key::R, kCtrlShift, "Ctrl+Shift+R", N::Tab,
     [](C c) { return open(new_discard_dialog(*c.tab)); }},
    // No path list stages everything; an empty list would stage nothing.
    {ShortcutId::CommitAll, Key::C, kCtrlShift, "Ctrl+Shift+C", N::Repository,
     [](C) { return Action{Action::CommitFiles{std::nullopt}}; }},
    {ShortcutId::Checkout, Key::U, kCtrlShift, "Ctrl+Shift+U", N::Tab,
     [](C) { return open(Dialog{Dialog::CheckoutRef{}}); }},
    {ShortcutId::RepositorySettings, Key::Comma, kCtrlShift, "Ctrl+Shift+,", N::Tab,
     [](C c) { return open(new_repository_settings_dialog(*c.tab)); }},
    {ShortcutId::RefreshRemoteStatus, Key::R, kShiftAlt, "Shift+Alt+R", N::Tab,
     [](C) { return Action{Action::RefreshRemoteStatus{}}; }},
    {ShortcutId::PullRequest, Key::P, kShiftAlt, "Shift+Alt+P", N::HeadBranch,
     [](C c) { return Action{Action::CreatePullRequest{*c.tab->snapshot->refs.head_branch}}; }},
    {ShortcutId::CommitSelected, Key::C, kShiftAlt, "Shift+Alt+C", N::SelectedFiles,
     [](C c) { return Action{Action::CommitFiles{selected_paths(c)}}; }},
    {ShortcutId::FileHistory, Key::L, kShiftAlt, "Shift+Alt+L", N::OneTrackedFile,
     [](C c) { return Action{Action::ShowFileHistory{c.selected.front().path}}; }},
    {ShortcutId::Blame, Key::B, kShiftAlt, "Shift+Alt+B", N::OneTrackedFile,
     [](C c) { return Action{Action::ShowBlame{c.selected.front().path, std::nullopt}}; }},
    {ShortcutId::ShowFolder, Key::O, kCtrlShift, "Ctrl+Shift+O", N::Repository,
     [](C) { return Action{Action::ShowRepoFolder{}}; }},
    {ShortcutId::OpenTerminal, Key::T, kShiftAlt, "Shift+Alt+T", N::Repository,
     [](C) { return Action{Action::OpenRepoTerminal{}}; }},
    {ShortcutId::PreviousTab, Key::Tab, kCtrlShift, "Ctrl+Shift+Tab", N::Nothing,
     [](C) { return Action{Action::CycleTab{-1}}; }},
    {ShortcutId::NextTab, Key::Tab, kCtrl, "Ctrl+Tab", N::Nothing, [](C) { return Action{Action::CycleTab{1}}; }},
    {ShortcutId::StatusView, Key::Digit1, kCtrl, "Ctrl+1", N::Repository,
     [](C) { return Action{Action::ShowView{ViewMode::Status}}; }},
    {ShortcutId::HistoryView, Key::Digit2, kCtrl, "Ctrl+2", N::Repository,
     [](C) { return Action{Action::ShowView{ViewMode::History}}; }},
    {ShortcutId::SearchView, Key::Digit3, kCtrl, "Ctrl+3", N::Repository,
     [](C) { return Action{Action::ShowView{ViewMode::Search}}; }},
    {ShortcutId::Refresh, Key::F5, kNoModifier, "F5", N::Repository, [](C) { return Action{Action::Refresh{}}; }},
    {ShortcutId::NewTab, Key::N, kCtrl, "Ctrl+N", N::Nothing,
     [](C) { return Action{Action::NewTab{NewTabSection::Clonar}}; }},
    {ShortcutId::Open, Key::O, kCtrl, "Ctrl+O", N::Nothing, [](C) { return Action{Action::BrowseForRepository{}}; }},
    {ShortcutId::CloseTab, Key::W, kCtrl, "Ctrl+W", N::Nothing, [](C) { return Action{Action::CloseTab{}}; }},
    {ShortcutId::Bookmarks, Key::B, kCtrl, "Ctrl+B", N::Nothing, [](C) { return Action{Action::ToggleBookmarks{}}; }},
};

}  // namespace

// The context borrows the tab, which must outlive it. With a null tab the selection stays empty,
// so the needs that look at selected files fail without testing the tab themselves.
ShortcutContext shortcut_context(const RepoTab* tab) {
    ShortcutContext context{tab, {}};
    if (tab) context.selected = selected_status_entries(*tab);
    return context;
}

// The span views a static array, so it stays valid and callers may keep references to its rows.
std::span<const Shortcut> shortcut_table() { return kTable; }

// Searches by id, not by position, because the rows follow checking order and not the order of the
// enum.
const Shortcut& find_shortcut(ShortcutId id) {
    for (const Shortcut& shortcut : kTable)
        if (shortcut.id == id) return shortcut;
    // An id added to the enum without a row would end here and act as the first row, Push, so add
    // both together.
    return kTable[0];  // every id has its row
}

// Tests just what the row's make function will dereference. While a tab is still loading, a Tab
// row such as Ctrl+Shift+P already fires, but a HeadBranch row does not.
bool key_applies(const Shortcut& shortcut, const ShortcutContext& context) {
    const RepoTab* tab = context.tab;
    switch (shortcut.needs) {
        case ShortcutNeeds::Nothing:
        // Holds even without a tab: F5 on a new-tab page still yields a Refresh Action.
        case ShortcutNeeds::Repository: return true;
        case ShortcutNeeds::Tab: return tab != nullptr;
        // Checked in the order PullRequest follows the chain: tab, snapshot, then branch.
        // Reordering these would dereference a null tab.
        case ShortcutNeeds::HeadBranch: return tab && tab->snapshot && tab->snapshot->refs.head_branch;
        case ShortcutNeeds::SelectedFiles: return !context.selected.empty();
        case ShortcutNeeds::OneTrackedFile: return one_tracked(context);
    }
    // Reached only by a value outside the enum; such a row never fires.
    return false;
}

// Stricter than key_applies for Repository and Tab alone: during the first load Ctrl+Shift+P works
// while its menu entry is disabled.
bool entry_enabled(const Shortcut& shortcut, const ShortcutContext& context) {
    const bool loaded = context.tab && context.tab->snapshot;
    switch (shortcut.needs) {
        case ShortcutNeeds::Nothing: return true;
        case ShortcutNeeds::Repository:
        case ShortcutNeeds::Tab: return loaded;
        // The remaining needs have one rule for keys and entries; HeadBranch already asks for a
        // snapshot, and the file needs look at the selection.
        default: return key_applies(shortcut, context);
    }
}

}  // namespace quorvane::ui
