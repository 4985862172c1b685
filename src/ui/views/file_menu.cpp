/*
 * Turns a clicked working-copy row and the rows it stands for into a context menu, built anew for
 * each frame. build_file_menu only decides: it returns labels, enabled flags and ready-made
 * actions, and draws nothing. show_file_menu walks that list inside an open popup, and a click
 * moves the entry's action to the caller's list, so no command is run here.
 */
#include "ui/views/file_menu.h"

#include <imgui.h>

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>

#include "base/paths.h"
#include "base/text.h"
#include "engine/args.h"
#include "model/action.h"
#include "model/dialog_constructors.h"
#include "model/repo_tab.h"
#include "ui/kit/widgets.h"
#include "ui/kit/glyphs.h"
#include "ui/views/file_lists.h"

namespace quorvane::ui {

namespace {

constexpr float kMenuEntryPadding = 64.0f;  // both sides of an entry's label

// One entry: a full-width button with its label at the left; a click closes the menu.
bool menu_entry(const std::string& label, bool enabled = true, const char* disabled_tooltip = nullptr) {
    // The label's width plus 64 keeps a long label whole when the popup is still narrower; a
    // 150-point label asks for at least 214.
    const float width = std::max(ImGui::GetContentRegionAvail().x, ImGui::CalcTextSize(label.c_str()).x + kMenuEntryPadding);
    if (!enabled) ImGui::BeginDisabled();
    const bool clicked = ImGui::Button(label.c_str(), {width, 0});
    if (!enabled) {
        ImGui::EndDisabled();
        // A disabled item does not count as hovered unless this flag asks for it, so without it
        // the reason would stay hidden.
        if (disabled_tooltip && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
            show_tooltip(disabled_tooltip);
        return false;
    }
    if (clicked) ImGui::CloseCurrentPopup();
    return clicked;
}

}  // namespace

std::vector<FileMenuEntry> build_file_menu(std::span<const StatusEntry> entries, bool staged,
                                           const StatusEntry& clicked, const RepoTab& tab) {
    std::vector<FileMenuEntry> menu;
    const auto add = [&](std::string label, Action action) { menu.push_back({std::move(label), true, {}, std::move(action)}); };
    // A default entry has an empty label, which is how show_file_menu knows a separator.
    const auto separator = [&] { menu.push_back({}); };
    const std::string suffix = entries.size() >= 2 ? fmt::format(" ({} arquivos)", entries.size()) : std::string();
    const auto untracked = static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), is_untracked));
    const std::string& path = clicked.path;

    if (staged) {
        add("Retirar do commit" + suffix, Action::UnstagePaths{list_action_paths(entries, true)});
    } else {
        add("Preparar para o commit" + suffix, Action::StagePaths{list_action_paths(entries, false)});
    }
    // Of three files, three new ones give the delete label, none gives the discard label, and one
    // or two give the discard label in a disabled entry.
    const bool all_untracked = !entries.empty() && untracked == entries.size();
    add((all_untracked ? "Apagar arquivo…" : "Descartar mudanças…") + suffix,
        open_dialog_action(new_discard_files_dialog(std::vector<StatusEntry>(entries.begin(), entries.end()), staged)));
    // menu.back() is still the entry just added, so this has to come before the next add or
    // separator.
    if (untracked != 0 && !all_untracked) {
        menu.back().enabled = false;
        menu.back().disabled_tooltip = "Escolha só arquivos novos ou só arquivos já rastreados";
    }

    if (is_conflicted(clicked)) {
        separator();
        add("Resolver com a minha versão", make_resolve_conflict_action(tab.path, path, false));
        add("Resolver com a versão deles", make_resolve_conflict_action(tab.path, path, true));
        add("Marcar como resolvido", Action::StagePaths{{path}, true});
    }

    separator();
    if (is_untracked(clicked)) {
        add("Ignorar arquivo…", open_dialog_action(new_ignore_dialog(path)));
    } else {
        add("Parar de rastrear",
            Action::RunGitInActiveTab{"Parar de rastrear", build_stop_tracking_args(path)});
    }

    separator();
    const auto full_path = tab.path / path_from_utf8(path);
    add("Abrir arquivo", Action::OpenPath{full_path});
    add("Mostrar na pasta", Action::RevealPath{full_path});
    add("Copiar caminho", Action::CopyText{decode_utf8_lossy(path)});
    // An untracked file has no history to show, so both entries are left out rather than disabled.
    if (!is_untracked(clicked)) {
        add("Histórico do arquivo", Action::ShowFileHistory{path});
        add("Quem alterou cada linha", Action::ShowBlame{path, std::nullopt});
    }
    return menu;
}

void show_file_menu(std::span<const StatusEntry> entries, bool staged, const StatusEntry& clicked, const RepoTab& tab,
                    std::vector<Action>& actions) {
    auto style = apply_menu_style(kFileMenuMinWidth);
    ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, {0.0f, 0.5f});
    // The built list lives until the loop ends, so an action can be moved out of its entry.
    for (auto& entry : build_file_menu(entries, staged, clicked, tab)) {
        if (entry.label.empty()) {
            show_menu_separator();
        } else if (menu_entry(entry.label, entry.enabled, entry.disabled_tooltip.c_str()) && entry.action) {
            actions.push_back(std::move(*entry.action));
        }
    }
    ImGui::PopStyleVar();
}

}  // namespace quorvane::ui
