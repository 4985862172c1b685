#include "app/shortcuts.h"

#include <imgui.h>

#include "shell/input.h"
#include "ui/kit/shortcut_table.h"

namespace quorvane {

namespace {

// Shift and Alt must be held when named and are ignored otherwise; Ctrl must match exactly. A
// matching press is taken out of the input, so that no later shortcut or widget sees it.
bool take(shell::Key key, unsigned modifiers) {
    ImGuiIO& io = ImGui::GetIO();
    const int index = shell::key_index(key);
    if (index <= 0 || index >= IM_ARRAYSIZE(io.KeysDown)) return false;
    if (io.KeysDownDuration[index] != 0.0f) return false;
    if (io.KeyCtrl != ((modifiers & ui::kCtrl) != 0)) return false;
    if ((modifiers & ui::kShift) && !io.KeyShift) return false;
    if ((modifiers & ui::kAlt) && !io.KeyAlt) return false;
    // Held, but no longer a press of this frame (and far from a repeat).
    io.KeysDownDuration[index] = 1e-6f;
    return true;
}

}  // namespace

void keyboard_shortcuts(RepoTab* tab, std::vector<Action>& actions) {
    const ui::ShortcutContext context = ui::shortcut_context(tab);
    // A shortcut that does not apply leaves its press to the widgets.
    for (const ui::Shortcut& shortcut : ui::shortcut_table())
        if (ui::key_applies(shortcut, context) && take(shortcut.key, shortcut.modifiers))
            actions.push_back(shortcut.make(context));
}

}  // namespace quorvane
