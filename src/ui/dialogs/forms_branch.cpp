/*
 * Draws the dialogs that create, delete, rename, track and check out branches. The draw functions
 * run once per frame: the widgets write straight into the form struct, the enabled state of the OK
 * button is worked out again from those values, and end_form receives a callback that turns them
 * into git commands. The callback runs within that same end_form call and only after an accepted
 * OK, so its reference captures are still alive and ctx.tab has to be set by then. A result of
 * true keeps the dialog open, false closes it.
 */
#include <imgui.h>

#include <algorithm>

#include "engine/args.h"
#include "ui/kit/check_box.h"
#include "ui/dialogs/form_parts.h"
#include "ui/dialogs/forms.h"
#include "ui/dialogs/dialog_metrics.h"

// The branch, rename, remote-branch and checkout forms.

namespace quorvane::ui {

namespace {

// Local branches and then tags, without the current branch's name.
std::vector<std::string> checkout_candidates(const FormContext& ctx) {
    // Without a tab or a snapshot the pick list is simply empty; the target can still be typed by
    // hand.
    if (!ctx.tab || !ctx.tab->snapshot) return {};
    return names_besides_head(ctx, ctx.tab->snapshot->refs.tags);
}

constexpr float kDeleteListMaxHeight = 230.f;

// The white frame of the delete list, scrolling beyond its greatest height.
void show_delete_list(std::vector<DeleteBranchItem>& items) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // One row height with spacing per item, less one spacing because no gap follows the last row.
    // For an empty list this comes out negative.
    const float rows = static_cast<float>(items.size()) * ImGui::GetFrameHeightWithSpacing() - style.ItemSpacing.y;
    ImGui::PushStyleColor(ImGuiCol_ChildBg, toolkit_colour(kContentBackground));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kListFramePadding, kListFramePadding});
    // The negative value of an empty list is raised to zero, leaving just the two paddings. ImGui
    // would read a negative child height as room to leave below the child.
    const float height = std::min(std::max(rows, 0.f) + 2 * kListFramePadding, kDeleteListMaxHeight);
    // A child without a border ignores WindowPadding unless this flag is set.
    ImGui::BeginChild("branch-delete-list", {0.f, height}, false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The index keeps the checkbox ids apart even if two items produce the same label.
        ImGui::PushID(static_cast<int>(i));
        show_data_checkbox(items[i].name + "   (" + (items[i].is_remote ? "no servidor" : "local") + ")",
                           items[i].checked);
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

// Shows the refusals under the fields while the user types, and repeats the same kinds of check in
// ok, since the refusal rows alone do not stop the button.
bool draw_new_branch_tab(Dialog::Branch& form, FormContext& ctx) {
    show_label_row("Ramo atual:", ctx.current_branch);
    show_labelled_text_row("Nome do novo ramo:", form.new_name);
    show_leading_dash_refusal(form.new_name);
    show_branch_name_refusal(form.new_name);
    show_start_point(form.from_other_commit, form.start_commit);
    // The commit text counts only while the other-commit choice is on. Text left behind in the
    // disabled field neither shows a refusal here nor blocks OK below.
    if (form.from_other_commit) show_leading_dash_refusal(form.start_commit);
    show_check_row("Mudar para o novo ramo", form.switch_to_new);
    const bool ok = is_valid_branch_name(form.new_name) &&
                    (!form.from_other_commit || is_valid_path_argument(form.start_commit));
    return end_form(ctx, {"Criar ramo", ok}, [&] {
        // No start value is handed over for the current version, whatever the commit field still
        // contains.
        const auto start = form.from_other_commit ? std::optional<std::string>(form.start_commit) : std::nullopt;
        return make_dialog_run_git(*ctx.tab, "Criando ramo",
                                   {build_create_branch_args(form.new_name, start, form.switch_to_new)});
    });
}

// Turns the ticked items into one git command each, in list order, and runs them as a single
// request. A confirmation comes first when the server or a forced deletion is involved.
bool draw_delete_tab(Dialog::Branch& form, FormContext& ctx) {
    ImGui::TextUnformatted("Marque os ramos que devem ser apagados");
    show_delete_list(form.delete_list);
    check_box("Apagar mesmo que tenha commits não mesclados", &form.force_delete);
    // Collected again every frame, so the button follows the ticks at once.
    CommandList commands;
    bool on_server = false;
    for (const auto& item : form.delete_list) {
        if (!item.checked) continue;
        if (!item.is_remote) {
            commands.push_back(build_delete_branch_args(item.name, form.force_delete));
        } else if (auto args = build_delete_remote_branch_args(item.name)) {
            // A remote item for which no arguments could be built adds no command. If nothing else
            // is ticked, the list stays empty and OK stays disabled.
            commands.push_back(std::move(*args));
            on_server = true;
        }
    }
    const bool ok = !commands.empty();
    return end_form(ctx, {"Apagar ramos", ok}, [&] {
        // Moving the list is fine because end_form calls this callback at most once and commands
        // is rebuilt in the next frame.
        Action run = make_dialog_run_git(*ctx.tab, "Apagando ramos", std::move(commands));
        // One local branch without force runs directly; the same branch with force, or a single
        // server branch, is wrapped in a confirmation first.
        if (on_server || form.force_delete)
            run = confirm_action("Confirmar exclusão",
                                 "Há exclusões que podem perder trabalho (no servidor ou sem mesclagem). Continuar?",
                                 "Apagar", std::move(run));
        return run;
    });
}

}  // namespace

// A tab click changes form.tab before the test below, so the new page appears in the same frame.
// Both pages keep their values in the one form, so switching back and forth loses nothing typed or
// ticked.
bool draw(Dialog::Branch& form, FormContext& ctx) {
    show_two_tabs(form.tab, {"Novo ramo", IconKind::Branch}, {"Apagar ramos", IconKind::Discard});
    return form.tab == Dialog::Branch::Tab::NewBranch ? draw_new_branch_tab(form, ctx)
                                                      : draw_delete_tab(form, ctx);
}

bool draw(Dialog::RenameBranch& form, FormContext& ctx) {
    show_label_row("Ramo:", form.old_name);
    show_labelled_text_row("Novo nome:", form.new_name);
    show_leading_dash_refusal(form.new_name);
    show_branch_name_refusal(form.new_name);
    // The comparison is exact, so an unchanged name keeps OK disabled, while a change of case
    // alone, such as "main" to "Main", counts as a new name.
    const bool ok = is_valid_branch_name(form.new_name) && form.new_name != form.old_name;
    return end_form(ctx, {"Renomear", ok}, [&] {
        return make_dialog_run_git(*ctx.tab, "Renomeando ramo",
                                   {build_rename_branch_args(form.old_name, form.new_name)});
    });
}

bool draw(Dialog::CheckoutCommit& form, FormContext& ctx) {
    show_wrapped_text("Mudar a cópia de trabalho para " + make_short_commit_id(form.commit) + "?");
    if (form.warn_detached)
        show_wrapped_text("Você ficará fora de qualquer ramo. Crie um ramo antes de fazer commits aqui.", kTextMuted);
    check_box("Descartar todas as mudanças locais", &form.force);
    show_leading_dash_refusal(form.commit, false);
    // The commit is not editable here, so if it fails this test the button stays disabled for as
    // long as the dialog is open.
    const bool ok = is_valid_path_argument(form.commit);
    return end_form(ctx, {"Mudar", ok}, [&] {
        return make_dialog_run_git(*ctx.tab, "Mudando de versão", {build_checkout_args(form.commit, form.force)});
    });
}

bool draw(Dialog::TrackRemoteBranch& form, FormContext& ctx) {
    show_label_row("Ramo do servidor:", form.remote_branch);
    show_labelled_text_row("Nome do ramo local:", form.local_name);
    show_leading_dash_refusal(form.local_name);
    show_branch_name_refusal(form.local_name);
    show_check_row("Acompanhar o ramo do servidor", form.track);
    // The server branch is fixed and shown as a label, so the local name alone decides whether OK
    // is enabled.
    const bool ok = is_valid_branch_name(form.local_name);
    return end_form(ctx, {"Criar e mudar", ok}, [&] {
        return make_dialog_run_git(*ctx.tab, "Criando ramo local",
                                   {build_track_remote_branch_args(form.local_name, form.remote_branch, form.track)});
    });
}

bool draw(Dialog::CheckoutRef& form, FormContext& ctx) {
    const auto candidates = checkout_candidates(ctx);
    begin_form_row("Ramo ou etiqueta:");
    // The combo and the text field below edit the same string: a picked branch or tag fills the
    // field, and typed text appears as the combo's preview.
    show_pick_combo("checkout-pick", form.target, candidates);
    end_form_row();
    show_labelled_text_row("ou commit:", form.target);
    show_leading_dash_refusal(form.target);
    const bool ok = is_valid_path_argument(form.target);
    return end_form(ctx, {"Mudar", ok}, [&] {
        // This form has no option to discard local changes, so force is passed as false.
        return make_dialog_run_git(*ctx.tab, "Mudando de versão", {build_checkout_args(form.target, false)});
    });
}

}  // namespace quorvane::ui
