#include "app/shortcuts.h"

#include <imgui.h>

#include <optional>

#include "model/dialog_constructors.h"
#include "model/tab_details.h"
#include "shell/input.h"

namespace quorvane {

namespace {

using shell::Key;

enum Modifiers : unsigned { None = 0, Ctrl = 1, Shift = 2, Alt = 4 };

// Shift and Alt must be held when named and are ignored otherwise; Ctrl must match exactly. A
// matching press is taken out of the input, so that no later shortcut or widget sees it.
bool take(Key key, unsigned modifiers) {
    ImGuiIO& io = ImGui::GetIO();
    const int index = shell::key_index(key);
    if (index <= 0 || index >= IM_ARRAYSIZE(io.KeysDown)) return false;
    if (io.KeysDownDuration[index] != 0.0f) return false;
    if (io.KeyCtrl != ((modifiers & Ctrl) != 0)) return false;
    if ((modifiers & Shift) && !io.KeyShift) return false;
    if ((modifiers & Alt) && !io.KeyAlt) return false;
    // Held, but no longer a press of this frame (and far from a repeat).
    io.KeysDownDuration[index] = 1e-6f;
    return true;
}

Action open(Dialog dialog) { return open_dialog_action(std::move(dialog)); }

}  // namespace

void keyboard_shortcuts(RepoTab* tab, std::vector<Action>& actions) {
    if (tab && take(Key::P, Ctrl | Shift)) actions.push_back(open(new_push_dialog(*tab, std::nullopt)));
    if (tab && take(Key::L, Ctrl | Shift)) actions.push_back(open(new_pull_dialog(*tab, std::nullopt)));
    if (tab && take(Key::F, Ctrl | Shift)) actions.push_back(open(new_fetch_dialog(*tab)));
    if (tab && take(Key::B, Ctrl | Shift)) actions.push_back(open(new_branch_dialog(*tab, std::nullopt)));
    if (tab && take(Key::M, Ctrl | Shift)) actions.push_back(open(Dialog::Merge{}));
    if (tab && take(Key::T, Ctrl | Shift)) actions.push_back(open(new_tag_dialog(*tab, std::nullopt)));
    if (tab && take(Key::S, Ctrl | Shift)) actions.push_back(open(Dialog::Stash{}));
    if (tab && take(Key::R, Ctrl | Shift)) actions.push_back(open(new_discard_dialog(*tab)));
    if (take(Key::C, Ctrl | Shift)) actions.push_back(Action::CommitFiles{std::nullopt});
    if (tab && take(Key::U, Ctrl | Shift)) actions.push_back(open(Dialog::CheckoutRef{}));
    if (tab && take(Key::Comma, Ctrl | Shift)) actions.push_back(open(new_repository_settings_dialog(*tab)));
    if (tab && take(Key::R, Alt | Shift)) actions.push_back(Action::RefreshRemoteStatus{});
    if (tab && tab->snapshot && tab->snapshot->refs.head_branch && take(Key::P, Alt | Shift))
        actions.push_back(Action::CreatePullRequest{*tab->snapshot->refs.head_branch});

    std::vector<StatusEntry> selected;
    if (tab && tab->snapshot &&
        (tab->view == ViewMode::Status || (tab->view == ViewMode::History && tab->selection.is_uncommitted())))
        selected = selected_status_entries(*tab);
    const bool one_tracked = selected.size() == 1 && selected.front().index_status != U'?';
    if (!selected.empty() && take(Key::C, Alt | Shift)) {
        std::vector<std::string> paths;
        for (const auto& entry : selected) paths.push_back(entry.path);
        actions.push_back(Action::CommitFiles{std::move(paths)});
    }
    if (one_tracked && take(Key::L, Alt | Shift)) actions.push_back(Action::ShowFileHistory{selected.front().path});
    if (one_tracked && take(Key::B, Alt | Shift))
        actions.push_back(Action::ShowBlame{selected.front().path, std::nullopt});

    if (take(Key::O, Ctrl | Shift)) actions.push_back(Action::ShowRepoFolder{});
    if (take(Key::T, Alt | Shift)) actions.push_back(Action::OpenRepoTerminal{});
    if (take(Key::Tab, Ctrl | Shift)) actions.push_back(Action::CycleTab{-1});
    if (take(Key::Tab, Ctrl)) actions.push_back(Action::CycleTab{1});
    if (take(Key::Digit1, Ctrl)) actions.push_back(Action::ShowView{ViewMode::Status});
    if (take(Key::Digit2, Ctrl)) actions.push_back(Action::ShowView{ViewMode::History});
    if (take(Key::Digit3, Ctrl)) actions.push_back(Action::ShowView{ViewMode::Search});
    if (take(Key::F5, None)) actions.push_back(Action::Refresh{});
    if (take(Key::N, Ctrl)) actions.push_back(Action::NewTab{NewTabSection::Clonar});
    if (take(Key::O, Ctrl)) actions.push_back(Action::BrowseForRepository{});
    if (take(Key::W, Ctrl)) actions.push_back(Action::CloseTab{});
    if (take(Key::B, Ctrl)) actions.push_back(Action::ToggleBookmarks{});
}

}  // namespace quorvane
