#include "app/shortcuts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "fixtures/frame_driver.h"
#include "shell/input.h"

namespace quorvane {
namespace {

using shell::Key;

// One toolkit frame in which the keys go down with the modifiers held.
class KeyFrames {
public:
    // The Actions of a frame that presses `keys` (after a frame with every key up); also whether
    // the first key was still a press for the widgets after the shortcuts ran.
    std::vector<Action> press(std::initializer_list<Key> keys, bool ctrl, bool shift, bool alt, RepoTab* tab,
                              bool* left_for_widgets = nullptr) {
        frames_.key_frame({}, {}, [] {});
        std::vector<int> down;
        for (Key key : keys) down.push_back(shell::key_index(key));
        std::vector<Action> actions;
        frames_.key_frame(down, {.ctrl = ctrl, .shift = shift, .alt = alt}, [&] {
            keyboard_shortcuts(tab, actions);
            if (left_for_widgets) *left_for_widgets = ImGui::IsKeyPressed(shell::key_index(*keys.begin()), false);
        });
        return actions;
    }

private:
    quorvane::testing::FrameDriver frames_{800, 600};
};

RepoTab tab_with_status(std::vector<StatusEntry> entries, std::set<StatusFileChoice> selected) {
    RepoTab tab = new_repo_tab("/nowhere");
    tab.snapshot.emplace();
    tab.snapshot->status = std::move(entries);
    tab.snapshot->refs.head_branch = "main";
    tab.selected_files = std::move(selected);
    tab.view = ViewMode::Status;
    return tab;
}

std::size_t kind(const Action& action) { return action.index(); }
std::size_t dialog_kind(const Action& action) {
    return std::get<Action::OpenDialog>(action.value).dialog->index();
}

TEST(KeyboardShortcuts, ModifiersAndOrder) {
    KeyFrames frames;
    RepoTab tab = tab_with_status({}, {});
    struct Case {
        const char* name;
        Key key;
        bool ctrl, shift, alt, with_tab;
        std::optional<std::size_t> action;  // the one Action's index, none: nothing
        std::optional<std::size_t> dialog;  // its dialog kind
    };
    const std::size_t open = Action::Variant(Action::OpenDialog{}).index();
    const Case cases[] = {
        {"branch dialog with a tab", Key::B, true, true, false, true, open, Dialog::Kind(Dialog::Branch{}).index()},
        {"bookmarks on a new-tab page", Key::B, true, true, false, false,
         Action::Variant(Action::ToggleBookmarks{}).index(), std::nullopt},
        {"new tab with shift", Key::N, true, true, false, false, Action::Variant(Action::NewTab{}).index(), std::nullopt},
        {"F5 with shift", Key::F5, false, true, false, false, Action::Variant(Action::Refresh{}).index(), std::nullopt},
        {"Ctrl+F5", Key::F5, true, false, false, false, std::nullopt, std::nullopt},
        {"Alt+Shift+R with Ctrl", Key::R, true, true, true, true, open, Dialog::Kind(Dialog::Discard{}).index()},
        {"Alt+Shift+R", Key::R, false, true, true, true, Action::Variant(Action::RefreshRemoteStatus{}).index(),
         std::nullopt},
        {"settings on comma", Key::Comma, true, true, false, true, open,
         Dialog::Kind(Dialog::RepositorySettings{}).index()},
        {"pull request of the current branch", Key::P, false, true, true, true,
         Action::Variant(Action::CreatePullRequest{}).index(), std::nullopt},
        {"view 3", Key::Digit3, true, false, false, false, Action::Variant(Action::ShowView{}).index(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto actions = frames.press({c.key}, c.ctrl, c.shift, c.alt, c.with_tab ? &tab : nullptr);
        if (!c.action) {
            EXPECT_TRUE(actions.empty());
            continue;
        }
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(kind(actions[0]), *c.action);
        if (c.dialog) {
            EXPECT_EQ(dialog_kind(actions[0]), *c.dialog);
        }
    }
    // Ctrl+Shift+Tab moves back once and not also forward.
    auto back = frames.press({Key::Tab}, true, true, false, nullptr);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(std::get<Action::CycleTab>(back[0].value).delta, -1);
}

TEST(KeyboardShortcuts, TakenPressesAreGoneOthersStay) {
    KeyFrames frames;
    bool left = true;
    frames.press({Key::W}, true, false, false, nullptr, &left);
    EXPECT_FALSE(left);
    frames.press({Key::W}, false, false, false, nullptr, &left);
    EXPECT_TRUE(left);  // plain W is typed text
}

TEST(KeyboardShortcuts, SelectedFiles) {
    KeyFrames frames;
    StatusEntry untracked{"new.txt", std::nullopt, U'?', U'?'};
    StatusEntry changed{"a.txt", std::nullopt, U' ', U'M'};
    RepoTab one_new = tab_with_status({untracked, changed}, {{"new.txt", false}});
    bool left = false;
    EXPECT_TRUE(frames.press({Key::L}, false, true, true, &one_new, &left).empty());
    EXPECT_TRUE(left);
    EXPECT_TRUE(frames.press({Key::B}, false, true, true, &one_new).empty());
    auto commit = frames.press({Key::C}, false, true, true, &one_new);
    ASSERT_EQ(commit.size(), 1u);
    EXPECT_EQ(std::get<Action::CommitFiles>(commit[0].value).paths, std::vector<std::string>{"new.txt"});

    RepoTab one_changed = tab_with_status({untracked, changed}, {{"a.txt", false}});
    auto history = frames.press({Key::L}, false, true, true, &one_changed);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(std::get<Action::ShowFileHistory>(history[0].value).file, "a.txt");

    // A commit selected in the history: the working-copy selection does not count.
    one_changed.view = ViewMode::History;
    one_changed.selection = HistorySelection::commit("abc");
    EXPECT_TRUE(frames.press({Key::C}, false, true, true, &one_changed).empty());
}

}  // namespace
}  // namespace quorvane
