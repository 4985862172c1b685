/*
 * Runs the Git Flow dialog, which shows one of two pages depending on form.initialized. The set-up
 * page collects the branch names and prefixes and creates the configuration commands. The work
 * page first offers to finish the current branch, if its prefix is recognised, and then to start a
 * new one. Both pages pass the names through names_of to the command builders every frame, so a
 * builder's error can be shown and its button disabled before anything is clicked.
 */
#include <imgui.h>

#include <fmt/format.h>

#include <utility>

#include "engine/args.h"
#include "ui/kit/check_box.h"
#include "ui/dialogs/form_parts.h"
#include "ui/dialogs/form_text.h"
#include "ui/dialogs/forms.h"
#include "ui/kit/style.h"

// The Git Flow form: set-up while the repository has no gitflow settings, then finishing the
// current feature, release or hotfix and starting a new one.

namespace quorvane::ui {

namespace {

// The result refers into the form and is valid as long as the form is. Hotfix leaves the switch
// for the last return, so every path yields a value.
const std::string& prefix_of(const Dialog::GitFlow& form, GitFlowKind kind) {
    switch (kind) {
        case GitFlowKind::Feature: return form.feature_prefix;
        case GitFlowKind::Release: return form.release_prefix;
        case GitFlowKind::Hotfix: break;
    }
    return form.hotfix_prefix;
}

GitFlowNames names_of(const Dialog::GitFlow& form) {
    return {form.production, form.develop, form.feature_prefix, form.release_prefix, form.hotfix_prefix};
}

bool draw_setup(Dialog::GitFlow& form, FormContext& ctx) {
    ImGui::TextUnformatted("Preparar este repositório para o fluxo Git Flow:");
    show_labelled_text_row("Ramo de produção:", form.production);
    show_labelled_text_row("Ramo de desenvolvimento:", form.develop);
    show_labelled_text_row("Prefixo de feature:", form.feature_prefix);
    show_labelled_text_row("Prefixo de release:", form.release_prefix);
    show_labelled_text_row("Prefixo de hotfix:", form.hotfix_prefix);
    const bool production_exists = has_local_branch(*ctx.tab, form.production);
    if (!production_exists)
        show_coloured_label("O ramo de produção precisa existir (faça o primeiro commit).", kDanger);

    // The two branches must differ: "main" for both keeps the button disabled even though each
    // name is valid alone.
    const bool enabled = is_valid_branch_name(form.production) && is_valid_branch_name(form.develop) &&
                         form.production != form.develop && production_exists;
    return end_form(ctx, {"Inicializar", enabled}, [&] {
        // Looked up when OK is pressed, so the builder learns whether the development branch is
        // already there.
        const bool develop_exists = has_local_branch(*ctx.tab, form.develop);
        return make_dialog_run_git(*ctx.tab, "Preparando o Git Flow",
                                   build_git_flow_setup_commands(names_of(form), develop_exists));
    });
}

// The finish section for the current branch; true when its button closed the dialog.
bool draw_finish(const Dialog::GitFlow& form, FormContext& ctx) {
    // The conditional yields a temporary optional, and binding it to a const reference keeps it
    // alive to the end of the function.
    const auto& head = ctx.tab->snapshot ? ctx.tab->snapshot->refs.head_branch : std::nullopt;
    if (!head) return false;
    const auto kind = match_git_flow_prefix(form, *head);
    if (!kind) return false;
    // With the prefix "feature/", the branch "feature/login" leaves "login". The match above
    // guarantees that the branch is at least as long as the prefix.
    const std::string name = head->substr(prefix_of(form, *kind).size());
    ImGui::TextUnformatted(fmt::format("Você está em {} \"{}\".", git_flow_kind_name(*kind), name).c_str());
    auto commands = build_git_flow_finish_commands(names_of(form), *kind, *head);
    if (!commands.ok()) show_wrapped_text(commands.error(), kDanger);
    ImGui::BeginDisabled(!commands.ok());
    const bool finish = ImGui::Button(fmt::format("Finalizar {}", git_flow_kind_name(*kind)).c_str());
    ImGui::EndDisabled();
    show_form_separator();
    if (!finish || !commands.ok()) return false;
    // This button lies outside the end_form row, so the action is queued here directly.
    ctx.actions.push_back(make_dialog_run_git(*ctx.tab, "Finalizando", std::move(*commands)));
    return true;
}

bool draw_work(Dialog::GitFlow& form, FormContext& ctx) {
    // The meanings are opposite: true from draw_finish says the dialog is done, while a draw
    // function reports that with false.
    if (draw_finish(form, ctx)) return false;
    ImGui::TextUnformatted("Começar um novo trabalho:");
    static constexpr std::pair<GitFlowKind, const char*> kKindLabels[] = {
        {GitFlowKind::Feature, "Feature"}, {GitFlowKind::Release, "Release"}, {GitFlowKind::Hotfix, "Hotfix"}};
    for (const auto& [kind, label] : kKindLabels) {
        // Feature is the first entry of the table; the others follow on its line.
        if (kind != GitFlowKind::Feature) ImGui::SameLine();
        if (radio_box(label, form.new_kind == kind)) form.new_kind = kind;
    }
    show_labelled_text_row("Nome:", form.new_name);

    // Read after the radio buttons, so a kind picked in this frame already decides the prefix.
    const std::string& prefix = prefix_of(form, form.new_kind);
    auto start = build_git_flow_start_args(names_of(form), form.new_kind, form.new_name);
    if (!start.ok()) show_wrapped_text(start.error(), kDanger);
    // The name is checked with its prefix, as the whole branch name: "login" is tested as
    // "feature/login". The separate empty test is needed because the prefix alone would make the
    // combined text non-empty.
    const bool enabled = !form.new_name.empty() && is_valid_branch_name(prefix + form.new_name) && start.ok();
    // The callback can dereference start because OK is enabled only when start.ok() holds.
    return end_form(ctx, {"Começar", enabled, "Fechar"},
                    [&] { return make_dialog_run_git(*ctx.tab, "Git Flow", {std::move(*start)}); });
}

}  // namespace

bool draw(Dialog::GitFlow& form, FormContext& ctx) {
    return form.initialized ? draw_work(form, ctx) : draw_setup(form, ctx);
}

}  // namespace quorvane::ui
