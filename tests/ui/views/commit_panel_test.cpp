/*
 * Checks the panel where a commit is written: when committing is possible, which texts it shows,
 * and how its buttons, popups and message box behave. The first tests set up a tab and ask the
 * helper functions directly. The frame tests draw the panel over a tab that they change between
 * frames, since the panel writes into the tab's commit form and queues actions for the rest. Where
 * recent messages are wanted, the test itself plays the part that carries out the queued request.
 */
#include "ui/views/commit_panel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/commit.h"
#include "fixtures/git_repo.h"
#include "model/action.h"
#include "model/repo_tab.h"
#include "ui/views/status_frames.h"
#include "ui/records.h"

namespace quorvane::ui {
namespace {

using testing::entry;
using quorvane::testing::FrameDriver;
using testing::tab_with;
using testing::text_centre;

TEST(CommitPanel, WhenCommitIsEnabled) {
    struct Case {
        const char* name;
        std::vector<StatusEntry> status;
        std::string message;
        bool amend;
        OperationState operation;
        bool enabled;
        std::string reason;
    };
    // The two letters are the index state and the work tree state, in git's order, so "M " is
    // staged and " M" is not.
    const auto staged = entry("a", U'M', U' '), unstaged = entry("b", U' ', U'M'), conflict = entry("c", U'U', U'U');
    // Amending or finishing a merge lifts the need for a staged file. A conflict outranks the
    // other reasons: its row also has an empty message, yet the reason names the conflict.
    const Case cases[] = {
        {"staged and a message", {staged}, "Mensagem", false, OperationState::None, true, ""},
        {"only blanks", {staged}, " \n\t ", false, OperationState::None, false, "Escreva a mensagem do commit"},
        {"nothing staged", {unstaged}, "Mensagem", false, OperationState::None, false, "Prepare ao menos um arquivo"},
        {"amend with nothing staged", {unstaged}, "Mensagem", true, OperationState::None, true, ""},
        {"merge with nothing staged", {}, "Merge", false, OperationState::Merge, true, ""},
        {"a conflict wins", {staged, conflict}, "", true, OperationState::Merge, false, "Resolva os conflitos antes"},
        {"both deleted is a conflict", {staged, entry("d", U'D', U'D')}, "M", false, OperationState::None, false,
         "Resolva os conflitos antes"},
    };
    for (const auto& c : cases) {
        // A new tab for each case keeps one case's form and operation out of the next.
        RepoTab tab = tab_with(c.status);
        tab.commit_form.message = c.message;
        tab.commit_form.amend = c.amend;
        tab.snapshot->operation = c.operation;
        const auto ready = commit_readiness(tab);
        EXPECT_EQ(ready.enabled, c.enabled) << c.name;
        EXPECT_EQ(ready.reason, c.reason) << c.name;
    }
}

TEST(CommitPanel, PushTargetAndIdentity) {
    RepoTab tab = tab_with({});
    // A reference into the tab, so the changes made through it below are what the label function
    // sees.
    auto& refs = tab.snapshot->refs;
    EXPECT_FALSE(push_after_commit_label(tab));  // no branch, no remote
    refs.head_branch = "main";
    EXPECT_FALSE(push_after_commit_label(tab));  // no remote
    // "origin" wins although it is listed second; without it the label falls back to the remote
    // that is there.
    refs.remotes = {testing::remote("backup"), testing::remote("origin")};
    EXPECT_EQ(push_after_commit_label(tab), "Enviar logo depois para origin/main");
    refs.remotes = {testing::remote("backup")};
    EXPECT_EQ(push_after_commit_label(tab), "Enviar logo depois para backup/main");
    auto main = testing::local_branch("main");
    // A configured upstream beats that choice, for the remote and for the branch name, even though
    // "upstream" is not among the listed remotes.
    main.upstream = "upstream/trunk";
    refs.local_branches = {main};
    EXPECT_EQ(push_after_commit_label(tab), "Enviar logo depois para upstream/trunk");
    refs.head_branch.reset();  // detached
    EXPECT_FALSE(push_after_commit_label(tab));

    EXPECT_FALSE(identity_text(tab));
    // A name without an e-mail is not enough for an identity.
    tab.snapshot->identity = {"Ana", ""};
    EXPECT_FALSE(identity_text(tab));
    tab.snapshot->identity = {"Ana", "ana@example.com"};
    EXPECT_EQ(identity_text(tab), "Ana <ana@example.com>");
    // The other author is shown as typed, blanks included: the text ends in the space after the
    // colon and the two typed blanks.
    tab.commit_form.author = "  ";
    EXPECT_EQ(identity_text(tab), "Autor alternativo:   ");

    // The initial is upper-cased by Unicode rules, so one letter can become two, as "ß" gives
    // "SS". A digit stays as it is and an empty name gives "?".
    const std::pair<std::string, std::string> initials[] = {
        {"ana", "A"}, {"élio", "É"}, {"ßtraße", "SS"}, {"", "?"}, {"1x", "1"}, {"Ωmega", "Ω"}, {"ǆ", "Ǆ"}};
    for (const auto& [name, letter] : initials) EXPECT_EQ(avatar_initial(name), letter) << name;

    // Both kinds of line end are accepted, and blank lines give no subject.
    EXPECT_EQ(recent_subjects_of("um\r\ndois\n"), (std::vector<std::string>{"um", "dois"}));
    EXPECT_TRUE(recent_subjects_of(" \n\n").empty());
}

// Draws the panel along the bottom 128 points of the window. The tab starts with one staged file,
// no message and no identity, so a message is what a commit still lacks.
class PanelFrames : public ::testing::Test {
protected:
    FrameDriver frames{1200, 700};
    std::vector<Action> actions;
    RepoTab tab = tab_with({entry("a", U'M', U' ')});
    const paint::Rect rect{{0, 572}, {1200, 700}};
    std::function<void()> body() {
        return [this] { show_commit_panel(rect, tab, actions); };
    }
};

TEST_F(PanelFrames, CommitButtonAndCtrlEnter) {
    // The positions found in this first frame are used for later clicks too, so the buttons must
    // stay in place while the form changes.
    auto shapes = frames.frame(body());
    EXPECT_TRUE(testing::has_text(shapes, "Falta informar seu nome e e-mail para o git."));
    frames.click(*text_centre(shapes, "Informar agora"), body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::OpenOptions>(actions[0].value));
    actions.clear();

    const ImVec2 commit = *text_centre(shapes, "Commit");
    frames.click(commit, body());  // no message yet
    EXPECT_TRUE(actions.empty());
    // The identity is still unset here: that shows a notice but does not disable the button.
    tab.commit_form.message = "Mensagem";
    frames.pause(body());
    frames.click(commit, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::Commit>(actions[0].value));
    actions.clear();

    const auto press_ctrl_enter = [&] {
        // KeyMap gives the key index bound to Enter, and a plain frame follows the press.
        frames.key_frame({ImGui::GetIO().KeyMap[ImGuiKey_Enter]}, {.ctrl = true}, body());
        frames.frame(body());
    };
    press_ctrl_enter();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::Commit>(actions[0].value));
    actions.clear();
    tab.commit_form.message = " ";
    press_ctrl_enter();  // disabled: nothing
    EXPECT_TRUE(actions.empty());
}

TEST_F(PanelFrames, RecentMessagesAreAskedForOnceWhenThePopupOpens) {
    // The repository has no commits yet, so the first reading gives an empty list.
    quorvane::testing::GitRepo repo;
    tab.path = repo.path();
    // What the dispatcher does with the request, after the frame.
    const auto perform_reads = [&] {
        const auto asked = std::count_if(actions.begin(), actions.end(), [](const Action& a) {
            return std::holds_alternative<Action::ReadRecentSubjects>(a.value);
        });
        // The reading happens between frames, and clearing the actions makes the next count cover
        // new requests alone.
        if (asked) tab.commit_form.recent_subjects = read_recent_subjects(tab.path, 12);
        actions.clear();
        return asked;
    };
    const ImVec2 button = *text_centre(frames.frame(body()), "Mensagens recentes ⏷");
    frames.click(button, body());
    ASSERT_TRUE(testing::open_popup_window());
    EXPECT_EQ(perform_reads(), 1);
    EXPECT_TRUE(tab.commit_form.recent_subjects.empty());  // "Ainda não há commits."
    frames.click({600, 300}, body());                       // a click outside closes it
    EXPECT_FALSE(testing::open_popup_window());

    repo.commit("Primeiro");
    repo.commit("Segundo");
    frames.click(button, body());
    EXPECT_EQ(perform_reads(), 1);
    EXPECT_EQ(tab.commit_form.recent_subjects, (std::vector<std::string>{"Segundo", "Primeiro"}));
    // A commit made while the popup is open does not show up in it: nothing is asked for per frame.
    repo.commit("Terceiro");
    // The popup is still open with the list it got on opening, so the entry below is located among
    // the two old subjects.
    for (int i = 0; i < 5; ++i) frames.frame(body());
    EXPECT_EQ(perform_reads(), 0);
    frames.click(testing::menu_entry_centre({"Segundo", "Primeiro"}, 1), body());
    EXPECT_EQ(tab.commit_form.message, "Primeiro");
    EXPECT_FALSE(testing::open_popup_window());
    frames.pause(body());
    frames.click(button, body());
    // Opening the popup again asks again, and now the third commit comes first.
    EXPECT_EQ(perform_reads(), 1);
    EXPECT_EQ(tab.commit_form.recent_subjects.front(), "Terceiro");
}

TEST_F(PanelFrames, AmendInTheOptionsLoadsTheLastMessageOnlyIntoAnEmptyEditor) {
    quorvane::testing::GitRepo repo;
    repo.commit("Último commit\n\nCorpo da mensagem.");
    tab.path = repo.path();
    const ImVec2 button = *text_centre(frames.frame(body()), "Opções do commit ⏷");
    // Opens the options, flips the amend box and closes the popup again, so that calls can follow
    // one another. A failed ASSERT leaves just this lambda, not the test.
    const auto toggle_amend = [&] {
        frames.click(button, body());
        frames.frame(body());
        frames.frame(body());  // placed and sized
        ImGuiWindow* popup = testing::open_popup_window();
        ASSERT_TRUE(popup);
        // The first check box of the popup.
        const bool before = tab.commit_form.amend;
        // Clicks down the popup in steps of 3 points until the setting flips, which spares the
        // test the box's exact place. Stopping at once matters, as a further click could flip it
        // back.
        for (float y = popup->Pos.y + 4; y < popup->Pos.y + 60 && tab.commit_form.amend == before; y += 3)
            frames.click({popup->Pos.x + 14, y}, body());
        EXPECT_NE(tab.commit_form.amend, before);
        frames.click({600, 300}, body());
    };
    toggle_amend();
    // The whole message is loaded, with its body and not just the subject.
    EXPECT_EQ(tab.commit_form.message, "Último commit\n\nCorpo da mensagem.");
    toggle_amend();  // off again
    // With text in the box, switching amend on must leave that text alone.
    tab.commit_form.message = "Digitada";
    toggle_amend();
    EXPECT_EQ(tab.commit_form.message, "Digitada");
}

// The merge's message comes with the snapshot: the panel reads no file while it draws.
TEST_F(PanelFrames, MergeMessageFillsAnEmptyEditorAndLeavesWithTheMerge) {
    // The message is filled in while the frame is drawn, so each change to the snapshot needs a
    // frame before its effect can be checked.
    tab.snapshot->operation = OperationState::Merge;
    tab.snapshot->merge_message = "Merge branch 'x'";
    frames.frame(body());
    EXPECT_EQ(tab.commit_form.message, "Merge branch 'x'");
    tab.commit_form.message.clear();
    frames.frame(body());
    EXPECT_EQ(tab.commit_form.message, "Merge branch 'x'");  // an emptied box is filled again
    tab.snapshot->merge_message = "Merge branch 'y'";        // another merge, the box untouched
    frames.frame(body());
    EXPECT_EQ(tab.commit_form.message, "Merge branch 'y'");
    // The box still holds exactly what the panel put there, so the text leaves with the merge.
    tab.snapshot->operation = OperationState::None;  // the merge ended
    tab.snapshot->merge_message.reset();
    frames.frame(body());
    EXPECT_EQ(tab.commit_form.message, "");

    tab.snapshot->operation = OperationState::Merge;
    tab.snapshot->merge_message = "Merge branch 'z'";
    frames.frame(body());
    tab.commit_form.message += "\n\nWhy it was merged.";  // the person's text now
    frames.frame(body());
    // The text now differs from what was filled in, so the end of the merge must not clear it.
    tab.snapshot->operation = OperationState::None;
    tab.snapshot->merge_message.reset();
    frames.frame(body());
    EXPECT_EQ(tab.commit_form.message, "Merge branch 'z'\n\nWhy it was merged.");
}

}  // namespace
}  // namespace quorvane::ui
