#pragma once
// The names --dialog accepts, each with the step of the start that opens it. The creator opens
// what needs no repository; the frame loop opens the rest once the active repository's first
// snapshot is in. A name outside the table is kept pending and never opened.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace quorvane {

// Opened by the creator.
enum class CreationDialog { TabLocal, TabRemote, TabClone, TabAdd, TabCreate, Account, Accounts, Menu };

// Opened by the frame loop after the first snapshot of the active repository tab.
enum class SnapshotDialog {
    Tag, Pull, Push, Branch, Worktree, Flow, Settings, Discard, Options, Reset,
    Fetch, Merge, Stash, About, FileLog, Uncommitted,
};

// The alternative is the step.
using StartDialog = std::variant<CreationDialog, SnapshotDialog>;

struct StartDialogName {
    std::string_view name;  // for Menu a prefix, "menu-", followed by a menu title
    StartDialog dialog;
};

std::span<const StartDialogName> start_dialog_names();

struct StartDialogMatch {
    StartDialog dialog;
    std::string menu_title;  // Menu only: the name after its prefix, not checked against the menus
};

// The table's entry for a --dialog value (names are matched exactly, case included), or none.
std::optional<StartDialogMatch> find_start_dialog(std::string_view name);

}  // namespace quorvane
