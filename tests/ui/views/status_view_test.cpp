/*
 * Draws the working-copy view over a tab built in memory and checks its pages, the banner of an
 * unfinished git operation and the actions its buttons queue. Each test sets the snapshot's status
 * or operation, draws a frame, finds a button by its painted text and clicks there. The actions
 * stay in the fixture's list and are not run, so a test that clicks repeatedly must clear the list
 * between checks.
 */
#include "ui/views/status_view.h"

#include <gtest/gtest.h>

#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "ui/views/status_frames.h"

namespace quorvane::ui {
namespace {

using testing::entry;
using quorvane::testing::FrameDriver;
using testing::has_text;
using testing::tab_with;
using testing::text_centre;

class StatusFrames : public ::testing::Test {
protected:
    FrameDriver frames{1200, 700};
    Config config;
    std::vector<Action> actions;
    // A space for the index and M for the working tree is a change not yet staged, so the tab
    // starts with one file outside the commit.
    RepoTab tab = tab_with({entry("a.txt", U' ', U'M')}, "/repo");
    const paint::Rect rect{{0, 0}, {1200, 700}};
    std::function<void()> body() {
        return [this] { show_status_view(rect, tab, config, actions); };
    }
};

TEST_F(StatusFrames, LoadingListsAndCleanPage) {
    // A tab without a snapshot is still loading, which differs from a snapshot with an empty
    // status, the clean page further down.
    RepoTab loading = new_repo_tab("/repo");
    const auto first = frames.frame([&] { show_status_view(rect, loading, config, actions); });
    // Comparing the whole list also shows that nothing else is painted while loading.
    EXPECT_EQ(quorvane::testing::texts_of(first), std::vector<std::string>{"Lendo o repositório…"});

    auto shapes = frames.frame(body());
    EXPECT_TRUE(has_text(shapes, "Fora do commit"));
    EXPECT_FALSE(has_text(shapes, "Tudo em dia: não há nada para registrar"));
    EXPECT_TRUE(has_text(shapes, "Commit"));  // the commit panel along the bottom

    tab.snapshot->status.clear();
    shapes = frames.frame(body());
    EXPECT_TRUE(has_text(shapes, "Tudo em dia: não há nada para registrar"));
    EXPECT_FALSE(has_text(shapes, "Fora do commit"));
    EXPECT_TRUE(has_text(shapes, "Commit"));
    // The position comes from the frame just drawn; the dereference relies on the button being
    // painted in it.
    frames.click(*text_centre(shapes, "Abrir a pasta do projeto"), body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::OpenPath>(actions[0].value).path, std::filesystem::path("/repo"));
}

TEST_F(StatusFrames, OperationBanner) {
    struct Case {
        OperationState state;
        std::string text, word;
    };
    // The word is the git subcommand that both buttons use: a cherry-pick continues with
    // "cherry-pick --continue" and is cancelled with "cherry-pick --abort".
    const Case cases[] = {
        {OperationState::Merge, "Há uma mesclagem em andamento.", "merge"},
        {OperationState::Rebase, "Há um rebase em andamento.", "rebase"},
        {OperationState::CherryPick, "Há um cherry-pick em andamento.", "cherry-pick"},
        {OperationState::Revert, "Há uma reversão em andamento.", "revert"},
    };
    for (const auto& c : cases) {
        tab.snapshot->operation = c.state;
        actions.clear();
        const auto shapes = frames.frame(body());
        EXPECT_TRUE(has_text(shapes, c.text));
        EXPECT_TRUE(has_text(shapes, "Resolva os conflitos, prepare os arquivos e continue."));
        const auto continue_at = text_centre(shapes, "Continuar");
        // A merge gets no continue button, so its case goes straight to cancelling.
        EXPECT_EQ(continue_at.has_value(), c.state != OperationState::Merge) << c.word;
        if (continue_at) {
            frames.click(*continue_at, body());
            ASSERT_EQ(actions.size(), 1u);
            const auto& run = std::get<Action::RunGitInActiveTab>(actions[0].value);
            EXPECT_EQ(run.title, "Continuar");
            EXPECT_EQ(run.args, (std::vector<std::string>{c.word, "--continue"}));
            // Without this the cancel click would leave two actions and the size check below would
            // fail.
            actions.clear();
        }
        frames.click(*text_centre(shapes, "Cancelar a operação"), body());
        ASSERT_EQ(actions.size(), 1u);
        // Cancelling queues a dialog, not the git command. The abort travels inside it as the
        // pending action, so a click on the banner alone discards no conflict resolutions.
        const auto& confirm = std::get<Dialog::Confirm>(std::get<Action::OpenDialog>(actions[0].value).dialog->kind);
        EXPECT_EQ(confirm.title, "Cancelar a operação");
        EXPECT_EQ(confirm.message,
                  "O repositório volta ao estado de antes. Resoluções de conflito já feitas serão perdidas.");
        EXPECT_EQ(confirm.button, "Cancelar a operação");
        const auto& abort = std::get<Action::RunGitInActiveTab>(confirm.pending->value);
        EXPECT_EQ(abort.title, "Cancelar a operação");
        EXPECT_EQ(abort.args, (std::vector<std::string>{c.word, "--abort"}));
        // Separates this click from those of the next case, which land on the same banner.
        frames.pause(body());
    }
    // The banner takes the top 30 points: the filter bar starts below it.
    tab.snapshot->operation = OperationState::Rebase;
    // Screen y grows downwards, so the larger value is the lower text. The state has to be one
    // with a continue button, as a merge would leave the second position empty.
    EXPECT_GT(text_centre(frames.frame(body()), "Fora do commit")->y, text_centre(frames.frame(body()), "Continuar")->y);
}

}  // namespace
}  // namespace quorvane::ui
