/*
 * Checks a window that lists the commits of one file beside the diff of the selected commit.
 * Opening loads the entries newest first and selects the first one; selecting or reloading then
 * replaces the commit and its diff together. The state tests run against temporary repositories,
 * while the frame tests click in the drawn window, which changes the state, queues actions and
 * reports by its return value whether it stays open.
 */
#include "ui/views/file_log_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/patch.h"
#include "fixtures/git_repo.h"
#include "fixtures/temp_dir.h"
#include "model/action.h"
#include "model/config.h"
#include "model/file_log.h"
#include "fixtures/frame_driver.h"

namespace quorvane::ui {
namespace {

using quorvane::testing::GitRepo;
using quorvane::testing::FrameDriver;

std::vector<std::string> subjects(const FileLogState& state) {
    std::vector<std::string> out;
    for (const auto& entry : state.entries) out.emplace_back(entry.commit.subject);
    return out;
}

// A file added, renamed, then edited in two places.
struct RenamedFile {
    GitRepo repo;
    RenamedFile() {
        repo.commit("add", {{"old.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"}});
        repo.git({"mv", "old.txt", "new.txt"});
        repo.commit("rename");
        repo.commit("edit", {{"new.txt", "1\nTWO\n3\n4\n5\n6\n7\n8\n9\n10\n11\nTWELVE\n"}});
    }
};

TEST(FileLogState, LoadsSelectsAndFollowsRenames) {
    RenamedFile f;
    Config config;
    FileLogState state = open_file_log(f.repo.path(), "new.txt", config);
    EXPECT_TRUE(state.error.empty()) << state.error;
    EXPECT_EQ(subjects(state), (std::vector<std::string>{"edit", "rename", "add"}));
    EXPECT_EQ(state.selected, 0u);
    ASSERT_TRUE(state.commit);
    EXPECT_EQ(state.commit->message, "edit");
    EXPECT_EQ(state.file_diff.path, "new.txt");
    ASSERT_TRUE(state.file_diff.diff && state.file_diff.diff->ok());
    EXPECT_EQ(state.file_diff.diff->value().hunks.size(), 2u);

    // The oldest entry uses the path of its commit; a root commit has no parents.
    select_file_log_commit(state, 2, diff_options_from(config));
    EXPECT_EQ(state.file_diff.path, "old.txt");
    EXPECT_EQ(state.file_diff.status, U'A');
    ASSERT_TRUE(state.commit);
    EXPECT_TRUE(state.commit->parents.empty());

    // Without following renames the history ends at the rename; the newest entry is selected.
    state.follow_renames = false;
    // Changing the flag alone does not alter the loaded entries; the reload applies it. It also
    // moves the selection back to 0, which matters here because the earlier index 2 no longer
    // exists in a list of two.
    reload_file_log(state, config);
    EXPECT_EQ(subjects(state), (std::vector<std::string>{"edit", "rename"}));
    EXPECT_EQ(state.selected, 0u);
    EXPECT_EQ(state.commit->message, "edit");

    // Outside the entries nothing is shown.
    const auto generation = state.file_diff.generation;
    // Index 9 is past the end and clears the commit and the diff instead of failing. The
    // generation still has to grow, so that going from a diff to none counts as a change.
    select_file_log_commit(state, 9, diff_options_from(config));
    EXPECT_FALSE(state.commit);
    EXPECT_FALSE(state.file_diff.diff);
    EXPECT_GT(state.file_diff.generation, generation);
}

TEST(FileLogState, FailuresAndFilesWithoutHistory) {
    GitRepo repo;
    repo.commit("one", {{"a.txt", "a\n"}});
    Config config;
    // A path without commits in a working repository is an empty result, not an error. The plain
    // directory below has no repository, and there the error text is set.
    FileLogState none = open_file_log(repo.path(), "never.txt", config);
    EXPECT_TRUE(none.entries.empty());
    EXPECT_TRUE(none.error.empty());
    EXPECT_FALSE(none.commit);
    EXPECT_FALSE(none.file_diff.diff);

    quorvane::testing::TempDir plain;
    FileLogState failed = open_file_log(plain.path(), "a.txt", config);
    EXPECT_TRUE(failed.entries.empty());
    EXPECT_FALSE(failed.error.empty());
    EXPECT_FALSE(failed.commit);
    EXPECT_FALSE(failed.file_diff.diff);
}

TEST(FileLogWindow, ListColumnWidth) {
    // The list takes 30% of the width, held between 280 and 520: 1000 gives 300 and 1500 gives
    // 450, while 3000 would give 900 and 800 would give 240.
    const std::pair<float, float> cases[] = {{1000, 300}, {3000, 520}, {800, 280}, {1500, 450}};
    for (const auto& [contents, list] : cases) EXPECT_FLOAT_EQ(file_log_list_width(contents), list) << contents;
}

class FileLogFrames : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so the repository and the config
    // have to stand above the state that is loaded from them.
    RenamedFile f;
    FrameDriver frames{1200, 700};
    Config config;
    std::vector<Action> actions;
    FileLogState state = open_file_log(f.repo.path(), "new.txt", config);
    bool open = true;
    // Contents over (0, 0)-(1000, 600): rows from y 50, the diff from x 304, the footer from y 567.
    std::function<void()> body() {
        return [this] { open = show_file_log({{0, 0}, {1000, 600}}, state, config, actions); };
    }
};

TEST_F(FileLogFrames, RowsSelectCommitsAndBothButtonsClose) {
    // Rows are 19 high, so y 78 is the middle of the second one.
    frames.click({100, 50 + 19 * 1 + 9}, body());
    EXPECT_EQ(state.selected, 1u);
    EXPECT_EQ(state.commit->message, "rename");
    EXPECT_TRUE(open);

    frames.click({977, 14}, body());  // the cross
    EXPECT_FALSE(open);
    // Each drawn frame overwrites this flag; setting it back keeps the result of the cross from
    // standing in for that of the second button.
    open = true;
    frames.pause(body());
    frames.click({950, 583}, body());  // "Fechar"
    EXPECT_FALSE(open);
    EXPECT_TRUE(actions.empty());
}

TEST_F(FileLogFrames, RevertGoesToTheWindowsRepository) {
    frames.click({980, 58 + 13}, body());  // "Reverter bloco" of the first hunk
    ASSERT_EQ(actions.size(), 1u);
    // The button changes nothing by itself: it queues a dialog, and the patch waits inside as the
    // pending action. std::get throws on another alternative, which fails the test.
    const auto& open_dialog = std::get<Action::OpenDialog>(actions[0].value);
    const auto& confirm = std::get<Dialog::Confirm>(open_dialog.dialog->kind);
    EXPECT_EQ(confirm.title, "Reverter trecho");
    const auto& apply = std::get<Action::ApplyHunk>(confirm.pending->value);
    ASSERT_TRUE(apply.repo_path);
    EXPECT_EQ(*apply.repo_path, f.repo.path());
    EXPECT_EQ(apply.apply_args, (std::vector<std::string>{"-R"}));
    // Applying the pending patch in reverse proves that it holds the first hunk alone: TWO goes
    // back to 2 and TWELVE stays.
    ASSERT_TRUE(apply_patch(*apply.repo_path, apply.apply_args, apply.patch).ok());
    EXPECT_EQ(f.repo.read("new.txt"), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\nTWELVE\n");
}

}  // namespace
}  // namespace quorvane::ui
