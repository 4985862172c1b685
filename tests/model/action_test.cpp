#include "model/action.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(Action, CopyOfAConfirmationIsIndependent) {
    Action original = confirm_action("Descartar", "Tem certeza?", "Descartar",
                                     Action::UnstagePaths{{"a.txt", "b.txt", "c.txt"}});
    Action copy = clone_action(original);
    { Action dropped = std::move(original); }

    auto& open = std::get<Action::OpenDialog>(copy.value);
    auto& confirm = std::get<Dialog::Confirm>(open.dialog->kind);
    EXPECT_EQ(confirm.title, "Descartar");
    EXPECT_EQ(confirm.button, "Descartar");
    const auto& pending = std::get<Action::UnstagePaths>(confirm.pending->value);
    EXPECT_EQ(pending.paths, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

    // Editing the copy's pending Action leaves a second copy untouched.
    Action second = clone_action(copy);
    std::get<Action::UnstagePaths>(confirm.pending->value).paths.clear();
    const auto& second_pending = std::get<Action::UnstagePaths>(
        std::get<Dialog::Confirm>(std::get<Action::OpenDialog>(second.value).dialog->kind).pending->value);
    EXPECT_EQ(second_pending.paths.size(), 3u);
}

TEST(Action, VariantIndicesFollowTheTable) {
    struct Case {
        Action action;
        std::size_t index;
    };
    const Case cases[] = {
        {open_dialog_action(Dialog::About{}), 0},
        {Action::StagePaths{}, 13},
        {Action::ApplyHunk{"patch", {"--cached", "-R"}}, 16},
        {Action::OpenRepository{"/tmp"}, 20},
        {Action::CloseOtherTabs{2}, 28},
        {Action::ShowError{"x"}, 38},
        {Action::AddIgnorePattern{"*.o"}, 48},
        {Action::CommitFiles{}, 54},
        {Action::Quit{}, 61},
    };
    for (const auto& c : cases) EXPECT_EQ(c.action.index(), c.index);
    const Action hunk = Action::ApplyHunk{"patch", {"--cached", "-R"}};
    EXPECT_EQ(std::get<Action::ApplyHunk>(clone_action(hunk).value).apply_args,
              (std::vector<std::string>{"--cached", "-R"}));
}

}  // namespace
}  // namespace quorvane
