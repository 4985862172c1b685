#include <imgui.h>

#include "engine/args.h"
#include "ui/kit/check_box.h"
#include "ui/dialogs/form_parts.h"
#include "ui/dialogs/forms.h"
#include "ui/dialogs/dialog_metrics.h"

// The merge and rebase forms.

namespace quorvane::ui {

namespace {

// Local branches, then remote branches without their "/HEAD" entries, leaving out the current
// branch's name; rebuilt every frame so that a reload shows at once.
std::vector<std::string> merge_candidates(const FormContext& ctx) {
    if (!ctx.tab || !ctx.tab->snapshot) return {};
    return names_besides_head(ctx, ctx.tab->snapshot->refs.remote_branches);
}

void show_merge_options(bool& commit_now, bool& log, bool& no_ff) {
    ImGui::BeginGroup();
    ImGui::Dummy({ImGui::GetContentRegionAvail().x, 0.f});
    check_box("Registrar a mesclagem na hora (se não houver conflitos)", &commit_now);
    check_box("Listar na mensagem os commits mesclados", &log);
    check_box("Criar commit de mesclagem mesmo podendo avançar direto", &no_ff);
    ImGui::EndGroup();
}

}  // namespace

bool draw(Dialog::Merge& form, FormContext& ctx) {
    show_wrapped_text("O que escolher abaixo será mesclado em \"" + ctx.current_branch + "\".");
    const auto candidates = merge_candidates(ctx);
    begin_form_row("Ramo:");
    show_pick_combo("merge-pick", form.target, candidates);
    end_form_row();
    show_labelled_text_row("ou commit:", form.target);
    show_leading_dash_refusal(form.target);
    ImGui::Dummy({0.f, kShortGap});
    show_merge_options(form.commit_now, form.log, form.no_ff);
    const bool ok = is_valid_path_argument(form.target);
    return end_form(ctx, {"Mesclar", ok}, [&] {
        CommandList commands = {build_merge_args(form.target, form.commit_now, form.log, form.no_ff)};
        // Only after a merge that succeeded: the batch stops at the first failure.
        if (ctx.tab->snapshot && !ctx.tab->snapshot->refs.submodules.empty())
            commands.push_back(build_submodule_init_args());
        return make_dialog_run_git(*ctx.tab, "Mesclando", std::move(commands));
    });
}

bool draw(Dialog::Rebase& form, FormContext& ctx) {
    show_wrapped_text("Os commits de \"" + ctx.current_branch + "\" serão refeitos sobre " +
                      make_short_commit_id(form.target) + ". Evite isso em commits que você já enviou.");
    show_leading_dash_refusal(form.target, false);
    const bool ok = is_valid_path_argument(form.target);
    return end_form(ctx, {"Rebasear", ok},
                    [&] { return make_dialog_run_git(*ctx.tab, "Rebaseando", {build_rebase_args(form.target)}); });
}

}  // namespace quorvane::ui
