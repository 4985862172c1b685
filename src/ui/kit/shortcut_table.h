#pragma once
// The program's keyboard shortcuts, in the order the keys are checked: each chord, the text the
// menus show beside its entry, when it applies and the Action it gives. The application reads the
// keys once per frame (app/shortcuts.h); the menus only show the texts and give the same Actions.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/status.h"
#include "shell/input.h"

namespace quorvane {
struct Action;
struct RepoTab;
}  // namespace quorvane

namespace quorvane::ui {

enum class ShortcutId : std::uint8_t {
    Push,
    Pull,
    Fetch,
    Branch,
    Merge,
    Tag,
    Stash,
    Discard,
    CommitAll,
    Checkout,
    RepositorySettings,
    RefreshRemoteStatus,
    PullRequest,
    CommitSelected,
    FileHistory,
    Blame,
    ShowFolder,
    OpenTerminal,
    PreviousTab,
    NextTab,
    StatusView,
    HistoryView,
    SearchView,
    Refresh,
    NewTab,
    Open,
    CloseTab,
    Bookmarks,
};

// Modifier bits of a chord. Shift and Alt must be held when named and are ignored otherwise;
// Ctrl must match exactly.
inline constexpr unsigned kNoModifier = 0, kCtrl = 1, kShift = 2, kAlt = 4;

// What a shortcut needs. Keys and menu entries differ in one rule: an entry that acts on a
// repository is enabled only while the tab holds its first load, while a key fires as soon as
// what it builds its Action from is there.
enum class ShortcutNeeds : std::uint8_t {
    Nothing,         // works on a new-tab page too
    Repository,      // key: always (its Action does nothing without a tab); entry: a loaded tab
    Tab,             // key: a repository tab to build the Action from; entry: a loaded tab
    HeadBranch,      // a loaded tab whose current branch is known
    SelectedFiles,   // at least one selected working-copy entry
    OneTrackedFile,  // exactly one selected working-copy entry, not untracked
};

// What the shortcuts look at: the active repository tab (none on a new-tab page) and its selected
// working-copy entries.
struct ShortcutContext {
    const RepoTab* tab = nullptr;
    std::vector<StatusEntry> selected;
};
ShortcutContext shortcut_context(const RepoTab* tab);

struct Shortcut {
    ShortcutId id;
    shell::Key key;
    unsigned modifiers;
    std::string_view text;
    ShortcutNeeds needs;
    Action (*make)(const ShortcutContext&);  // only where the shortcut applies
};

// Every shortcut, in checking order: one naming more modifiers comes before one on the same key
// naming fewer.
std::span<const Shortcut> shortcut_table();
const Shortcut& find_shortcut(ShortcutId id);

bool key_applies(const Shortcut& shortcut, const ShortcutContext& context);
bool entry_enabled(const Shortcut& shortcut, const ShortcutContext& context);

}  // namespace quorvane::ui
