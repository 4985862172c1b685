// The --dialog names: accepted by the command line and classified into the step that opens them.
#include "app/start_dialogs.h"

#include <gtest/gtest.h>

#include "app/command_line.h"

namespace quorvane {
namespace {

TEST(StartDialogs, EachNameIsAcceptedAndClassifiedIntoItsStep) {
    struct Case {
        std::string name;
        std::optional<StartDialog> dialog;  // none: not in the table
        std::string menu_title = {};
    };
    const Case cases[] = {
        {"tab-local", CreationDialog::TabLocal},
        {"tab-remote", CreationDialog::TabRemote},
        {"tab-clone", CreationDialog::TabClone},
        {"tab-add", CreationDialog::TabAdd},
        {"tab-create", CreationDialog::TabCreate},
        {"account", CreationDialog::Account},
        {"accounts", CreationDialog::Accounts},
        {"menu-Ações", CreationDialog::Menu, "Ações"},
        {"menu-nenhum", CreationDialog::Menu, "nenhum"},  // the title is checked when it is opened
        {"menu-", CreationDialog::Menu, ""},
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
        // Accepted by the command line, but no step opens them.
        {"Fetch", std::nullopt},
        {"menu", std::nullopt},
        {"tab-", std::nullopt},
        {"fetch ", std::nullopt},
        {"xyz", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = parse_command_line({"--dialog", c.name});
        ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed)) << c.name;
        const auto& line = std::get<CommandLine>(parsed);
        ASSERT_EQ(line.dialog, c.name);
        EXPECT_TRUE(line.repo_paths.empty()) << c.name;

        const auto match = find_start_dialog(*line.dialog);
        ASSERT_EQ(match.has_value(), c.dialog.has_value()) << c.name;
        if (!match) continue;
        EXPECT_EQ(match->dialog, *c.dialog) << c.name;
        EXPECT_EQ(match->menu_title, c.menu_title) << c.name;
    }
}

TEST(StartDialogs, EveryEntryIsFoundUnderItsOwnName) {
    // A name listed twice, or one hidden behind the menu prefix, would find another entry.
    for (const auto& entry : start_dialog_names()) {
        const auto match = find_start_dialog(entry.name);
        ASSERT_TRUE(match) << entry.name;
        EXPECT_EQ(match->dialog, entry.dialog) << entry.name;
    }
}

}  // namespace
}  // namespace quorvane
