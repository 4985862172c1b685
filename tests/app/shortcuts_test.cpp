/*
 * Presses key chords in toolkit frames and compares the Actions that keyboard_shortcuts appends.
 * KeyFrames supplies the frames, tab_with_status builds a loaded tab in memory, and a null tab
 * stands for a new-tab page. Expected results are variant indexes, so one table can hold Actions
 * of different types; what an Action carries is checked separately. One test starts from the
 * shortcut table itself and parses each shown text back into keys, which ties the displayed text
 * to the chord that works. The rest cover presses left for widgets and the effect of the selected
 * files.
 */
#include "app/shortcuts.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fixtures/frame_driver.h"
#include "shell/input.h"
#include "ui/kit/shortcut_table.h"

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
        // ImGui reports a press when a key goes down, not while it stays down. Without this empty
        // frame, pressing the same key in two successive calls would count only once.
        frames_.key_frame({}, {}, [] {});
        std::vector<int> down;
        for (Key key : keys) down.push_back(shell::key_index(key));
        std::vector<Action> actions;
        frames_.key_frame(down, {.ctrl = ctrl, .shift = shift, .alt = alt}, [&] {
            keyboard_shortcuts(tab, actions);
            // Asked inside the same frame, after the shortcuts, because a press lasts one frame.
            // Repeat is off, so a held key does not count. It reads the first key, so `keys` must
            // not be empty when the pointer is given.
            if (left_for_widgets) *left_for_widgets = ImGui::IsKeyPressed(shell::key_index(*keys.begin()), false);
        });
        return actions;
    }

private:
    quorvane::testing::FrameDriver frames_{800, 600};
};

// The snapshot is filled by hand, so the status and branch are exactly what the test passes or
// sets here. It must be emplaced before its fields are written. The branch name "main" is what the
// pull request shortcut is later expected to carry.
RepoTab tab_with_status(std::vector<StatusEntry> entries, std::set<StatusFileChoice> selected) {
    RepoTab tab = new_repo_tab("/nowhere");
    tab.snapshot.emplace();
    tab.snapshot->status = std::move(entries);
    tab.snapshot->refs.head_branch = "main";
    tab.selected_files = std::move(selected);
    tab.view = ViewMode::Status;
    return tab;
}

// Compares only which alternative is held, not its contents. Expected indexes are computed from
// default-built alternatives, so reordering the variant does not break the tests.
std::size_t kind(const Action& action) { return action.index(); }
// std::get throws for an Action of another kind, which GoogleTest reports as a failed test.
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
    // The rows pin down precedence. Ctrl+Shift+B depends on the tab: the branch dialog with one,
    // bookmarks without. R with all three modifiers gives Discard, the Ctrl+Shift result, so Ctrl
    // outranks the Shift+Alt meaning. F5 tolerates Shift but not Ctrl.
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
        // Exactly one Action also rules out a shorter chord firing along with a longer one, such
        // as Ctrl+B within Ctrl+Shift+B. It stops the test on failure because the next line
        // indexes the list.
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

// The chord a shown text names: modifiers joined by "+", then the key.
struct Chord {
    Key key;
    bool ctrl = false, shift = false, alt = false;
};
// Strips modifiers from the left until no "+" is left, then looks up the rest as the key.
// "Ctrl+Shift+," sets ctrl and shift and leaves ",", giving Key::Comma. An unknown modifier or key
// name gives no chord, and names match case-sensitively.
std::optional<Chord> chord_of(std::string_view text) {
    static const std::pair<std::string_view, Key> keys[] = {
        {"B", Key::B},      {"C", Key::C},      {"F", Key::F},      {"L", Key::L},     {"M", Key::M},
        {"N", Key::N},      {"O", Key::O},      {"P", Key::P},      {"R", Key::R},     {"S", Key::S},
        {"T", Key::T},      {"U", Key::U},      {"W", Key::W},      {"1", Key::Digit1}, {"2", Key::Digit2},
        {"3", Key::Digit3}, {",", Key::Comma},  {"Tab", Key::Tab},  {"F5", Key::F5}};
    // Key::A is only a filler: it is replaced before the chord is returned, and "A" is not among
    // the names.
    Chord chord{Key::A};
    for (;;) {
        // Searching from index 1 keeps a leading "+" from being taken as the end of an empty
        // modifier.
        const auto plus = text.find('+', 1);
        if (plus == std::string_view::npos) break;
        const std::string_view part = text.substr(0, plus);
        if (part == "Ctrl") chord.ctrl = true;
        else if (part == "Shift") chord.shift = true;
        else if (part == "Alt") chord.alt = true;
        else return std::nullopt;
        text.remove_prefix(plus + 1);
    }
    for (const auto& [name, key] : keys)
        if (name == text) {
            chord.key = key;
            return chord;
        }
    return std::nullopt;
}

// Every shortcut's shown text, pressed as written, gives its Action: with a loaded tab on which
// every shortcut applies, and on a new-tab page, where those built from a tab leave the press to
// others.
TEST(KeyboardShortcuts, EveryShownTextReachesItsAction) {
    KeyFrames frames;
    StatusEntry changed{"a.txt", std::nullopt, U' ', U'M'};
    // The changed file is also selected, since blame, file history and Shift+Alt+C act on the
    // selection.
    RepoTab tab = tab_with_status({changed}, {{"a.txt", false}});
    const std::size_t open = Action::Variant(Action::OpenDialog{}).index();
    // The argument serves only to name a type; its index in the variant is the expected value.
    auto is = [](auto alternative) { return std::optional<std::size_t>(Action::Variant(alternative).index()); };
    auto dialog = [](auto kind) { return std::optional<std::size_t>(Dialog::Kind(kind).index()); };
    // Means no dialog in the third column, but no Action at all in the fourth.
    const auto none = std::optional<std::size_t>();
    struct Case {
        std::string_view text;
        std::optional<std::size_t> action, dialog;  // with the tab
        std::optional<std::size_t> without_tab;      // on a new-tab page
    };
    // Two chords lead to CommitFiles but differ without a tab: Ctrl+Shift+C still gives the
    // Action, while Shift+Alt+C, built from the selected files, gives nothing.
    const Case cases[] = {
        {"Ctrl+Shift+P", open, dialog(Dialog::Push{}), none},
        {"Ctrl+Shift+L", open, dialog(Dialog::Pull{}), none},
        {"Ctrl+Shift+F", open, dialog(Dialog::Fetch{}), none},
        {"Ctrl+Shift+B", open, dialog(Dialog::Branch{}), is(Action::ToggleBookmarks{})},
        {"Ctrl+Shift+M", open, dialog(Dialog::Merge{}), none},
        {"Ctrl+Shift+T", open, dialog(Dialog::Tag{}), none},
        {"Ctrl+Shift+S", open, dialog(Dialog::Stash{}), none},
        {"Ctrl+Shift+R", open, dialog(Dialog::Discard{}), none},
        {"Ctrl+Shift+C", is(Action::CommitFiles{}), none, is(Action::CommitFiles{})},
        {"Ctrl+Shift+U", open, dialog(Dialog::CheckoutRef{}), none},
        {"Ctrl+Shift+,", open, dialog(Dialog::RepositorySettings{}), none},
        {"Shift+Alt+R", is(Action::RefreshRemoteStatus{}), none, none},
        {"Shift+Alt+P", is(Action::CreatePullRequest{}), none, none},
        {"Shift+Alt+C", is(Action::CommitFiles{}), none, none},
        {"Shift+Alt+L", is(Action::ShowFileHistory{}), none, none},
        {"Shift+Alt+B", is(Action::ShowBlame{}), none, none},
        {"Ctrl+Shift+O", is(Action::ShowRepoFolder{}), none, is(Action::ShowRepoFolder{})},
        {"Shift+Alt+T", is(Action::OpenRepoTerminal{}), none, is(Action::OpenRepoTerminal{})},
        {"Ctrl+Shift+Tab", is(Action::CycleTab{}), none, is(Action::CycleTab{})},
        {"Ctrl+Tab", is(Action::CycleTab{}), none, is(Action::CycleTab{})},
        {"Ctrl+1", is(Action::ShowView{}), none, is(Action::ShowView{})},
        {"Ctrl+2", is(Action::ShowView{}), none, is(Action::ShowView{})},
        {"Ctrl+3", is(Action::ShowView{}), none, is(Action::ShowView{})},
        {"F5", is(Action::Refresh{}), none, is(Action::Refresh{})},
        {"Ctrl+N", is(Action::NewTab{}), none, is(Action::NewTab{})},
        {"Ctrl+O", is(Action::BrowseForRepository{}), none, is(Action::BrowseForRepository{})},
        {"Ctrl+W", is(Action::CloseTab{}), none, is(Action::CloseTab{})},
        {"Ctrl+B", is(Action::ToggleBookmarks{}), none, is(Action::ToggleBookmarks{})},
    };
    // Catches a shortcut added to the table without a row here, or a row whose shortcut is gone.
    ASSERT_EQ(ui::shortcut_table().size(), std::size(cases));
    for (const ui::Shortcut& shortcut : ui::shortcut_table()) {
        SCOPED_TRACE(std::string(shortcut.text));
        // Compares addresses, not contents: if two rows shared an id, the lookup would return the
        // same row for both and one of them would fail.
        EXPECT_EQ(&ui::find_shortcut(shortcut.id), &shortcut);  // one row per id
        const Case* c = nullptr;
        for (const Case& candidate : cases)
            if (candidate.text == shortcut.text) c = &candidate;
        // A shown text that was changed in the table finds no row and stops here, before c is
        // dereferenced.
        ASSERT_TRUE(c);
        const auto chord = chord_of(shortcut.text);
        ASSERT_TRUE(chord);
        auto actions = frames.press({chord->key}, chord->ctrl, chord->shift, chord->alt, &tab);
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(kind(actions[0]), *c->action);
        if (c->dialog) {
            EXPECT_EQ(dialog_kind(actions[0]), *c->dialog);
        }
        auto bare = frames.press({chord->key}, chord->ctrl, chord->shift, chord->alt, nullptr);
        if (!c->without_tab) {
            EXPECT_TRUE(bare.empty());
            continue;
        }
        ASSERT_EQ(bare.size(), 1u);
        EXPECT_EQ(kind(bare[0]), *c->without_tab);
    }
    // The Actions carry what the tab gives them.
    auto pull_request = frames.press({Key::P}, false, true, true, &tab);
    ASSERT_EQ(pull_request.size(), 1u);
    EXPECT_EQ(std::get<Action::CreatePullRequest>(pull_request[0].value).branch, "main");
    auto blame = frames.press({Key::B}, false, true, true, &tab);
    ASSERT_EQ(blame.size(), 1u);
    EXPECT_EQ(std::get<Action::ShowBlame>(blame[0].value).file, "a.txt");
    auto back = frames.press({Key::Tab}, true, true, false, &tab);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(std::get<Action::CycleTab>(back[0].value).delta, -1);
}

TEST(KeyboardShortcuts, TakenPressesAreGoneOthersStay) {
    KeyFrames frames;
    // Starts as the opposite of the expected value, so the check passes only if the press really
    // wrote it.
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
    // Both files are listed but only the untracked one is selected, so a shortcut that wrongly
    // took another listed file would be noticed.
    RepoTab one_new = tab_with_status({untracked, changed}, {{"new.txt", false}});
    bool left = false;
    // An untracked file has no history or blame, so both shortcuts give nothing, and the history
    // press stays available to widgets. Committing the same file is allowed.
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
    // a.txt remains in selected_files, so the empty result comes from the view and the history
    // selection alone.
    one_changed.selection = HistorySelection::commit("abc");
    EXPECT_TRUE(frames.press({Key::C}, false, true, true, &one_changed).empty());
}

}  // namespace
}  // namespace quorvane
