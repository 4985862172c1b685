/*
 * Builds and draws a commit's context menu. commit_menu_entries pairs each label with a ready
 * action, and show_commit_menu rebuilds that list on every frame the popup is open, gives all
 * buttons one width and queues the action of the clicked one.
 */
#include "ui/views/commit_menu.h"

#include <imgui.h>

#include <algorithm>

#include "model/dialog_constructors.h"
#include "model/repo_tab.h"
#include "ui/kit/widgets.h"

namespace quorvane::ui {

std::vector<CommitMenuEntry> commit_menu_entries(const Commit& commit, const RepoTab& tab) {
    const std::string id(commit.id);
    // Two or more parents make a merge; the revert and cherry-pick dialogs are told so, because
    // git needs a chosen parent for them.
    const bool is_merge = commit.parents.size() >= 2;
    std::vector<CommitMenuEntry> out;
    const auto add = [&](std::string label, Action action, bool separated = false) {
        out.push_back({std::move(label), std::move(action), separated});
    };
    add("Mudar para este commit…", open_dialog_action(new_checkout_commit_dialog(id, true)));
    add("Mesclar no ramo atual…", open_dialog_action(new_merge_dialog(id)));
    add("Rebasear o ramo atual sobre este commit", open_dialog_action(new_rebase_dialog(id)));
    add("Criar ramo aqui…", open_dialog_action(new_branch_dialog(tab, id)), true);
    add("Criar etiqueta aqui…", open_dialog_action(new_tag_dialog(tab, id)));
    // The separator opens the group that changes the current branch. When the reset entry is left
    // out, the revert entry carries the separator instead, so the group is set off either way.
    bool separated = true;
    if (tab.snapshot && tab.snapshot->refs.head_branch) {
        add("Mover o ramo \"" + *tab.snapshot->refs.head_branch + "\" para este commit…",
            open_dialog_action(new_reset_dialog(id)), true);
        separated = false;
    }
    add("Reverter este commit…", open_dialog_action(new_revert_dialog(id, is_merge)), separated);
    add("Copiar este commit para o ramo atual (cherry-pick)…",
        open_dialog_action(new_cherry_pick_dialog(id, is_merge)));
    add("Exportar como arquivo de patch…", Action::ExportCommitPatch{id}, true);
    add("Exportar os arquivos em um ZIP…", Action::ExportZip{id});
    add("Copiar o identificador (SHA)", Action::CopyText{id});
    return out;
}

// Adds the frame padding on both sides of the widest text: 240 with a padding of 8 gives 256,
// while 200 gives 216 and a minimum of 250 wins. An empty list gives min_width.
float menu_button_width(const std::vector<std::string>& labels, float min_width) {
    float width = min_width;
    for (const std::string& label : labels)
        width = std::max(width, ImGui::CalcTextSize(label.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x);
    return width;
}

void show_commit_menu(const Commit& commit, const RepoTab& tab, std::vector<Action>& actions) {
    constexpr float kMenuWidth = 250.0f;
    const auto style = apply_menu_style(kMenuWidth);
    ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, {0.0f, 0.5f});
    auto entries = commit_menu_entries(commit, tab);
    std::vector<std::string> labels;
    for (const auto& entry : entries) labels.push_back(entry.label);
    const float width = menu_button_width(labels, kMenuWidth);
    for (auto& entry : entries) {
        if (entry.separated) show_menu_separator();
        if (ImGui::Button(entry.label.c_str(), {width, 0})) {
            // Moving is fine here, as the entries are local to this frame.
            actions.push_back(std::move(entry.action));
            ImGui::CloseCurrentPopup();
        }
    }
    ImGui::PopStyleVar();
}

}  // namespace quorvane::ui
