/*
 * Draws the dialogs that create or remove tags, move a branch and replay or undo a commit. On
 * every frame the widgets edit the form, a validity check decides whether the button is enabled,
 * and end_form receives a callback that makes the git action. Reset and replay pass their
 * arguments through checked, so the button and the callback rely on the same optional. A hard
 * reset and a tag removal that reaches the remotes are wrapped in a confirmation first.
 */
#include <imgui.h>

#include <fmt/format.h>

#include <optional>

#include "engine/args.h"
#include "ui/kit/check_box.h"
#include "ui/dialogs/form_parts.h"
#include "ui/dialogs/forms.h"
#include "ui/kit/style.h"

// The tag, reset, revert and cherry-pick forms.

namespace quorvane::ui {

namespace {

void show_tag_options(bool& force, bool& lightweight, std::string& message) {
    check_box("Mover uma etiqueta que já existe", &force);
    check_box("Etiqueta leve (sem mensagem nem autor)", &lightweight);
    // The text is kept while greyed out; draw_new_tag leaves it out of a lightweight tag.
    ImGui::BeginDisabled(lightweight);
    show_labelled_text_row("Mensagem:", message);
    ImGui::EndDisabled();
}

// The command of a commit checked like a revision (an empty one would move or replay nothing).
std::optional<ArgVector> checked(const std::string& commit, Result<ArgVector> built) {
    // The caller has already built the arguments by now, so a bad commit discards a finished
    // result. Both failures give nullopt, which callers use to disable their button.
    if (!is_valid_path_argument(commit) || !built) return std::nullopt;
    return std::move(built).value();
}

bool draw_new_tag(Dialog::Tag& form, FormContext& ctx) {
    show_labelled_text_row("Nome da etiqueta:", form.name);
    show_start_point(form.from_other_commit, form.commit);

    begin_form_row("");
    ImGui::BeginDisabled(ctx.remote_names.empty());
    check_box("Enviar a etiqueta para:", &form.push_to_remote);
    ImGui::EndDisabled();
    ImGui::SameLine();
    // Read after the check box, so a click on it enables the list in the same frame.
    ImGui::BeginDisabled(!form.push_to_remote);
    show_pick_combo("tag-remote", form.remote, ctx.remote_names);
    ImGui::EndDisabled();
    end_form_row();

    // Folding the header only hides these fields; their values still apply to the new tag.
    if (ImGui::CollapsingHeader("Mais opções")) show_tag_options(form.force, form.lightweight, form.message);

    // The commit is checked only when it is used, so text left in that field cannot block the
    // button.
    const bool ok = is_valid_branch_name(form.name) && (!form.from_other_commit || is_valid_path_argument(form.commit));
    return end_form(ctx, {"Criar etiqueta", ok}, [&] {
        // Fields whose switch is off keep the defaults of TagForm, whatever the form still holds
        // for them.
        TagForm tag;
        tag.name = form.name;
        if (form.from_other_commit) tag.commit = form.commit;
        if (!form.lightweight) tag.message = form.message;
        tag.force = form.force;
        if (form.push_to_remote) tag.push_remote = form.remote;
        return make_dialog_run_git(*ctx.tab, "Criando etiqueta", build_tag_create_commands(tag));
    });
}

bool draw_remove_tag(Dialog::Tag& form, FormContext& ctx) {
    // Static, so that the reference below has a living empty list to bind to when there is no
    // snapshot.
    static const std::vector<std::string> kNoTags;
    const auto& tags = ctx.tab->snapshot ? ctx.tab->snapshot->refs.tags : kNoTags;
    begin_form_row("Etiqueta:");
    show_pick_combo("tag-remove", form.remove_name, tags);
    end_form_row();
    begin_form_row("");
    check_box("Remover também de todos os remotos", &form.remove_everywhere);
    end_form_row();

    const bool ok = !form.remove_name.empty();
    return end_form(ctx, {"Remover etiqueta", ok}, [&] {
        // With no remotes the ticked box has no effect: the removal is local and asks for no
        // confirmation.
        const bool everywhere = form.remove_everywhere && !ctx.remote_names.empty();
        Action run = make_dialog_run_git(
            *ctx.tab, "Removendo etiqueta",
            build_tag_delete_commands(form.remove_name, everywhere ? ctx.remote_names : std::vector<std::string>{}));
        // Deleting it on the remotes takes it away from everyone who fetches from them.
        if (everywhere)
            run = confirm_action("Remover etiqueta dos remotos",
                                 fmt::format("A etiqueta \"{}\" será apagada deste computador e de todos os remotos, "
                                             "para todas as pessoas.",
                                             form.remove_name),
                                 "Remover de todos", std::move(run));
        return run;
    });
}

}  // namespace

bool draw(Dialog::Tag& form, FormContext& ctx) {
    show_two_tabs(form.tab, {"Nova etiqueta", IconKind::Tag}, {"Remover etiqueta", IconKind::Discard});
    // The tab is read after show_two_tabs, and both tabs work on one form, so entries survive a
    // switch.
    return form.tab == Dialog::Tag::Tab::NewTag ? draw_new_tag(form, ctx) : draw_remove_tag(form, ctx);
}

bool draw(Dialog::ResetBranch& form, FormContext& ctx) {
    show_label_row("Ramo:", ctx.current_branch);
    show_label_row("Para o commit:", make_short_commit_id(form.commit));
    static const std::pair<ResetMode, const char*> modes[] = {
        {ResetMode::Soft, "Suave: mantém arquivos e o que está preparado"},
        {ResetMode::Mixed, "Misto: mantém os arquivos, mas tira tudo do preparo"},
        {ResetMode::Hard, "Total: joga fora todas as mudanças locais"}};
    // radio_box only reports the click. The dot moves to the clicked mode on the next frame, while
    // the arguments below use the new mode at once.
    for (const auto& [mode, label] : modes)
        if (radio_box(label, form.mode == mode)) form.mode = mode;

    const auto args = checked(form.commit, build_reset_args(form.commit, form.mode));
    return end_form(ctx, {"Mover", args.has_value()}, [&] {
        // Dereferencing args relies on the button being enabled only when it has a value.
        Action run = make_dialog_run_git(*ctx.tab, "Movendo o ramo", {*args});
        if (form.mode == ResetMode::Hard)
            run = confirm_action("Reset total", "As mudanças que ainda não viraram commit serão perdidas para sempre.",
                                 "Fazer reset total", std::move(run));
        return run;
    });
}

bool draw(Dialog::RevertOrCherryPick& form, FormContext& ctx) {
    const std::string short_id = make_short_commit_id(form.commit);
    show_wrapped_text(form.cherry_pick ? "Repetir o commit " + short_id + " no ramo \"" + ctx.current_branch + "\"?"
                                  : "Criar um commit que desfaz " + short_id + "?");
    if (form.is_merge) show_wrapped_text("É um commit de mesclagem: o primeiro pai será a base.", kTextMuted);
    // is_merge goes along because git needs to be told the parent to compare with when it reverts
    // or cherry-picks a merge commit.
    const auto args = checked(form.commit, build_pick_args(form.commit, form.is_merge, form.cherry_pick));
    return end_form(ctx, {"Continuar", args.has_value()}, [&] {
        return make_dialog_run_git(*ctx.tab, form.cherry_pick ? "Cherry-pick" : "Revertendo", {*args});
    });
}

}  // namespace quorvane::ui
