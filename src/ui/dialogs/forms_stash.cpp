/*
 * Draws the forms that set changes aside, bring them back or throw them away, and builds the git
 * commands for them. Choices are kept in the form object, while the button state, warnings and
 * commands are worked out again each frame from that object and the tab's snapshot. Discarding has
 * two tabs with separate bodies, and both need to know whether the repository has a commit to go
 * back to.
 */
#include <imgui.h>

#include <algorithm>

#include "base/text.h"
#include "engine/args.h"
#include "ui/kit/check_box.h"
#include "ui/dialogs/form_parts.h"
#include "ui/dialogs/forms.h"
#include "ui/dialogs/dialog_metrics.h"

// The stash, apply-stash and discard forms.

namespace quorvane::ui {

namespace {

// Greatest height of the whole frame, with its padding counted in.
constexpr float kDiscardListMaxHeight = 240.f;

// The white frame of the discard list, scrolling beyond its greatest height.
void show_discard_list(std::vector<DiscardEntry>& entries) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // The last row has no gap after it, so one spacing is taken off: three rows of height 20 with
    // a spacing of 4 give 3 * 24 - 4 = 68. An empty list gives -4, which the clamp below turns
    // into 0, leaving just the padding.
    const float rows = static_cast<float>(entries.size()) * ImGui::GetFrameHeightWithSpacing() - style.ItemSpacing.y;
    // Colour and padding are read by BeginChild, so both are pushed before it and popped after
    // EndChild.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, toolkit_colour(kContentBackground));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kListFramePadding, kListFramePadding});
    const float height = std::min(std::max(rows, 0.f) + 2 * kListFramePadding, kDiscardListMaxHeight);
    // A child without a border ignores WindowPadding unless this flag is given, and the height
    // above counts on that padding.
    ImGui::BeginChild("discard-list", {0.f, height}, false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Ids come from the index because different path bytes can decode to the same label.
        ImGui::PushID(static_cast<int>(i));
        show_data_checkbox(decode_utf8_lossy(entries[i].entry.path), entries[i].chosen);
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
}

// Resetting needs a commit to return to, so the button stays off in a repository without one.
bool draw_reset_everything(FormContext& ctx, bool head_exists) {
    // Stated in red like every loss the forms do not confirm again.
    show_wrapped_text("Todas as mudanças em arquivos rastreados são abandonadas, inclusive uma mesclagem pela "
                      "metade. Arquivos novos continuam no lugar.",
                      kDanger);
    return end_form(ctx, {"Zerar tudo", head_exists},
                    [&] { return make_dialog_run_git(*ctx.tab, "Zerando mudanças", {build_reset_to_head_args()}); });
}

bool draw_choose_files(Dialog::Discard& form, FormContext& ctx, bool head_exists) {
    // Drawn first because the ticks are written straight into the entries, and the checks and
    // commands below must see this frame's choice.
    show_discard_list(form.entries);
    // Looks at every entry, chosen or not.
    const bool all_untracked =
        !form.entries.empty() &&
        std::all_of(form.entries.begin(), form.entries.end(), [](const DiscardEntry& e) { return is_untracked(e.entry); });
    // One modified file in the list is enough for the general warning, even when only new files
    // are ticked. The button label and the job title follow the same flag, so the three agree.
    show_wrapped_text(all_untracked ? "Estes arquivos serão apagados da pasta e não podem ser recuperados."
                                    : "O que for descartado não pode ser recuperado. Arquivos novos já preparados "
                                      "saem do preparo e continuam na pasta.",
                      kDanger);
    std::vector<StatusEntry> chosen;
    for (const auto& e : form.entries)
        if (e.chosen) chosen.push_back(e.entry);
    const auto& snapshot = ctx.tab->snapshot;
    CommandList commands;
    // During a merge with conflicts in a.c and b.c, ticking both cancels the merge as a whole, and
    // the command then names no files. Ticking only a.c takes the other branch and discards just
    // the ticked entries. A merge with no conflicted entry left also goes there.
    if (snapshot && snapshot->operation == OperationState::Merge && has_conflicted_entry(form.entries) &&
        all_conflicts_chosen(form.entries)) {
        show_wrapped_text("Todos os arquivos em conflito estão marcados: a mesclagem inteira será cancelada.");
        commands = {build_operation_step_args("merge", true)};
    } else {
        // Built even when nothing is ticked; the check on chosen below keeps such a list from
        // being run.
        commands = build_discard_commands(chosen, form.include_staged, head_exists);
    }
    const bool ok = !chosen.empty();
    return end_form(ctx, {all_untracked ? "Apagar" : "Descartar", ok}, [&] {
        // Moving the commands out is harmless, since the next draw builds them afresh.
        return make_dialog_run_git(*ctx.tab, all_untracked ? "Apagando" : "Descartando", std::move(commands));
    });
}

}  // namespace

bool draw(Dialog::Stash& form, FormContext& ctx) {
    show_wrapped_text("As mudanças ficam guardadas de lado e a cópia de trabalho volta ao último commit.");
    show_labelled_text_row("Descrição:", form.message);
    show_check_row("Incluir arquivos novos", form.include_untracked);
    show_check_row("Manter o que já está preparado", form.keep_index);
    const auto& snapshot = ctx.tab->snapshot;
    const bool has_changes = snapshot && !snapshot->status.empty();
    // Without "--include-untracked" git saves nothing when only new files changed, and says
    // so with success.
    const bool has_tracked_change =
        snapshot && std::any_of(snapshot->status.begin(), snapshot->status.end(),
                                [](const StatusEntry& e) { return !is_untracked(e); });
    // With two new files as the only changes and the box unticked, has_changes is true but this is
    // false, so the button is off and the hint appears. With no changes at all the button is off
    // without a hint.
    const bool ok = has_changes && (form.include_untracked || has_tracked_change);
    if (has_changes && !ok)
        show_form_hint("Só há arquivos novos: marque \"Incluir arquivos novos\" para guardá-los.");
    return end_form(ctx, {"Guardar", ok}, [&] {
        return make_dialog_run_git(*ctx.tab, "Guardando mudanças",
                                   {build_stash_push_args(form.message, form.keep_index, form.include_untracked)});
    });
}

bool draw(Dialog::ApplyStash& form, FormContext& ctx) {
    show_wrapped_text("Trazer de volta \"" + form.description + "\"?");
    check_box("Apagar da lista depois de aplicar", &form.pop);
    check_box("Preparar de novo o que estava preparado", &form.restore_index);
    // The description is just for the question above; git is given the stash reference.
    return end_form(ctx, {"Aplicar"}, [&] {
        return make_dialog_run_git(*ctx.tab, "Aplicando",
                                   {build_stash_apply_args(form.stash_ref, form.pop, form.restore_index)});
    });
}

bool draw(Dialog::Discard& form, FormContext& ctx) {
    show_two_tabs(form.tab, {"Escolher arquivos", IconKind::Discard}, {"Zerar tudo", IconKind::Commit});
    // False both before a snapshot is there and when the repository has no commit yet. One tab
    // turns its button off for that, the other passes it on to choose the discard commands.
    const bool head_exists = ctx.tab->snapshot && ctx.tab->snapshot->refs.head_commit.has_value();
    // One body is drawn per frame, so end_form runs once. The ticks live in the form and survive a
    // change of tab.
    return form.tab == Dialog::Discard::Tab::ResetEverything ? draw_reset_everything(ctx, head_exists)
                                                             : draw_choose_files(form, ctx, head_exists);
}

}  // namespace quorvane::ui
