/*
 * Turns a --dialog value into the dialog it names by scanning one constant table, which
 * start_dialog_names also hands out as a view. Plain entries must equal the value, while the Menu
 * entry matches as a prefix and passes the rest of the value on.
 */
#include "app/start_dialogs.h"

namespace quorvane {

namespace {

constexpr std::string_view kMenuPrefix = "menu-";

// The first match wins, so a name starting with the menu prefix would be caught by the Menu entry
// if listed after it.
constexpr StartDialogName kNames[] = {
    {"tab-local", CreationDialog::TabLocal},
    {"tab-remote", CreationDialog::TabRemote},
    {"tab-clone", CreationDialog::TabClone},
    {"tab-add", CreationDialog::TabAdd},
    {"tab-create", CreationDialog::TabCreate},
    {"account", CreationDialog::Account},
    {"accounts", CreationDialog::Accounts},
    {kMenuPrefix, CreationDialog::Menu},
    {"tag", SnapshotDialog::Tag},
    {"pull", SnapshotDialog::Pull},
    {"push", SnapshotDialog::Push},
    {"branch", SnapshotDialog::Branch},
    {"worktree", SnapshotDialog::Worktree},
    {"flow", SnapshotDialog::Flow},
    {"settings", SnapshotDialog::Settings},
    {"discard", SnapshotDialog::Discard},
    {"options", SnapshotDialog::Options},
    {"reset", SnapshotDialog::Reset},
    {"fetch", SnapshotDialog::Fetch},
    {"merge", SnapshotDialog::Merge},
    {"stash", SnapshotDialog::Stash},
    {"about", SnapshotDialog::About},
    {"filelog", SnapshotDialog::FileLog},
    {"uncommitted", SnapshotDialog::Uncommitted},
};

}  // namespace

std::span<const StartDialogName> start_dialog_names() { return kNames; }

std::optional<StartDialogMatch> find_start_dialog(std::string_view name) {
    for (const auto& entry : kNames) {
        if (entry.dialog == StartDialog{CreationDialog::Menu}) {
            // The value menu-File gives the title File; the bare prefix matches too, with an empty
            // title.
            if (name.starts_with(entry.name))
                return StartDialogMatch{entry.dialog, std::string(name.substr(entry.name.size()))};
        } else if (name == entry.name) {
            return StartDialogMatch{entry.dialog, {}};
        }
    }
    return std::nullopt;
}

}  // namespace quorvane
