/*
 * Draws three dialogs from remembered form state and turns them into lists of git commands. A draw
 * function edits its form in place through the widgets, works out whether the form can be
 * accepted, and gives end_form a button label, that flag and a callback that makes the action.
 * Unset choices take their configured value before their check box is drawn. Rows run from top to
 * bottom, so later rows and the button already see what earlier rows changed in the same frame.
 * Pull and push build their arguments on every frame because the button depends on them; fetch
 * builds them in its callback.
 */
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "engine/args.h"
#include "ui/kit/check_box.h"
#include "engine/url_credentials.h"
#include "ui/dialogs/form_parts.h"
#include "ui/dialogs/form_text.h"
#include "model/dialog_constructors.h"
#include "ui/dialogs/forms.h"
#include "ui/kit/style.h"
#include "ui/dialogs/dialog_metrics.h"

// The pull, push and fetch forms.

namespace quorvane::ui {

namespace {

constexpr float kGridHeaderSize = 11.8f;
constexpr float kPushTargetWidth = 200.f;
constexpr float kPushListMinHeight = 64.f;
constexpr float kPushListMaxHeight = 220.f;
constexpr float kPushCellPaddingX = 7.f;
constexpr float kPushCellPaddingY = 3.f;

// Null when the context has no tab or the tab has no snapshot, so callers must test it. The
// pointer leads into the snapshot and must not be kept longer than that.
const RepoRefs* refs_of(const FormContext& ctx) {
    return ctx.tab && ctx.tab->snapshot ? &ctx.tab->snapshot->refs : nullptr;
}

// The remote branches under `prefix` (a remote's name and "/"), without it; its HEAD is left out.
std::vector<std::string> list_remote_branch_names(std::span<const std::string> remote_branches,
                                                  std::string_view prefix) {
    std::vector<std::string> names;
    for (const auto& name : remote_branches) {
        // The slash in the prefix keeps "origin2/main" out of the list for "origin". Slashes after
        // it stay: "origin/feature/x" becomes "feature/x".
        if (!name.starts_with(prefix)) continue;
        std::string rest = name.substr(prefix.size());
        if (rest != "HEAD") names.push_back(std::move(rest));
    }
    return names;
}

// A check box over a remembered choice; an unset choice shows as off.
bool choice_checkbox(const char* label, RememberedChoice& choice) {
    bool on = choice == RememberedChoice::On;
    // Without a click the choice is not written, so Unset stays Unset here.
    if (!check_box(label, &on)) return false;
    choice = on ? RememberedChoice::On : RememberedChoice::Off;
    return true;
}

// Call this before choice_checkbox and before comparing with On, since both treat Unset as off.
// Only the first call has an effect; later frames keep what the user clicked.
void resolve_choice(RememberedChoice& choice, bool configured) {
    if (choice == RememberedChoice::Unset) choice = configured ? RememberedChoice::On : RememberedChoice::Off;
}

void show_pull_options(RememberedChoice& commit_now, bool config_pull_commit, bool& rebase, bool& log, bool& no_ff) {
    ImGui::BeginGroup();
    ImGui::PushID("pull-options");
    // An item of no height but full width stretches the group to the whole row.
    ImGui::Dummy({ImGui::GetContentRegionAvail().x, 0.f});
    ImGui::TextUnformatted("Como juntar");
    resolve_choice(commit_now, config_pull_commit);
    // Rebasing greys out the three merge options but keeps their values, which still go to
    // build_pull_args. The rebase box stays outside the disabled part so that it can be unticked
    // again.
    ImGui::BeginDisabled(rebase);
    choice_checkbox("Registrar a mesclagem na hora", commit_now);
    check_box("Listar na mensagem os commits que chegaram", &log);
    check_box("Criar commit de mesclagem mesmo podendo avançar direto", &no_ff);
    ImGui::EndDisabled();
    check_box("Rebasear em vez de mesclar (só se você ainda não enviou esses commits)", &rebase);
    ImGui::PopID();
    ImGui::EndGroup();
}

// Ticking a row asks to set its upstream and fills in its server name.
void start_sending(PushBranchItem& item) {
    if (item.send) return;
    item.track = UpstreamTracking::Set;
    if (item.target.empty()) item.target = item.name;
}

// Must run inside a table of four columns, matching the four headers. The first TableNextColumn
// opens the header row itself.
void show_push_branch_grid(std::vector<PushBranchItem>& items) {
    for (const char* header : {"Enviar?", "Ramo local", "Ramo no servidor", "Rastrear?"}) {
        ImGui::TableNextColumn();
        show_bold_label(header, kGridHeaderSize);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        PushBranchItem& item = items[i];
        // The index separates the ids of the rows, whose widgets otherwise share the labels
        // "##send", "##target" and "##track".
        ImGui::PushID(static_cast<int>(i));
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        // Edited as a copy, because start_sending has to see the old value.
        bool send = item.send;
        if (check_box("##send", &send)) {
            if (send) start_sending(item);
            item.send = send;
        }
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(item.name.c_str());
        ImGui::TableNextColumn();
        ImGui::SetNextItemWidth(kPushTargetWidth);
        // The local name is only a hint while the field is empty; it is not stored in the item.
        ImGui::InputTextWithHint("##target", item.name.c_str(), &item.target);
        ImGui::TableNextColumn();
        bool track = item.track == UpstreamTracking::Set;
        const bool mixed = item.track == UpstreamTracking::Leave && item.has_upstream;
        if (mixed) ImGui::PushItemFlag(ImGuiItemFlags_MixedValue, true);
        // Leave starts from false, so the first click gives Set and the next one Remove. No click
        // leads back to Leave.
        if (check_box("##track", &track)) item.track = track ? UpstreamTracking::Set : UpstreamTracking::Remove;
        if (mixed) ImGui::PopItemFlag();
        ImGui::PopID();
    }
}

}  // namespace

bool draw(Dialog::Pull& form, FormContext& ctx) {
    const RepoRefs* refs = refs_of(ctx);
    begin_form_row("Puxar do remoto:");
    show_pick_combo("pull-remote", form.remote, ctx.remote_names);
    end_form_row();

    begin_form_row("");
    std::string address;
    // The address goes through redact_credentials before it is shown. With no snapshot or an
    // unknown remote it stays empty, and the row is still drawn so the rows below keep their
    // place.
    if (refs)
        if (auto remote = find_remote_by_name(refs->remotes, form.remote)) address = redact_credentials(remote->url);
    show_coloured_label(address, kTextMuted);
    end_form_row();

    begin_form_row("Ramo do servidor:");
    const std::vector<std::string> branches =
        refs ? list_remote_branch_names(refs->remote_branches, form.remote + "/") : std::vector<std::string>{};
    show_pick_combo("pull-branch", form.remote_branch, branches);
    end_form_row();

    begin_form_row("Para o ramo local:");
    show_bold_label(form.local_branch, kEmphasisTextSize);
    end_form_row();

    ImGui::Dummy({0.f, kShortGap});
    show_pull_options(form.commit_now, ctx.config.pull_commit, form.rebase, form.log, form.no_ff);

    const bool complete = !form.remote.empty() && !form.remote_branch.empty() && !form.local_branch.empty();
    auto pull = build_pull_args(form.remote, form.remote_branch,
                                {form.commit_now == RememberedChoice::On, form.log, form.no_ff, form.rebase});
    // No error is shown until a remote is picked, so an empty form does not open with a complaint.
    if (!pull.ok() && !form.remote.empty()) show_wrapped_text(pull.error(), kDanger);

    const bool enabled = complete && pull.ok();
    // The callback moves the arguments out of pull, so it may run once at most and only while
    // enabled holds. It also refers to locals, so it must not be kept after this function returns.
    return end_form(ctx, {"Puxar", enabled}, [&] {
        CommandList commands;
        commands.push_back(build_fetch_args(form.remote, ctx.config.fetch_prune, ctx.config.fetch_tags));
        commands.push_back(std::move(*pull));
        return make_dialog_run_git(*ctx.tab, "Puxando", std::move(commands));
    });
}

bool draw(Dialog::Push& form, FormContext& ctx) {
    begin_form_row("Enviar para:");
    show_pick_combo("push-remote", form.remote, ctx.remote_names);
    end_form_row();
    // The rows are rebuilt only when the remote changes; doing it every frame would wipe ticks and
    // typed names. Switching to another remote and back also starts afresh.
    if (form.remote != form.listed_remote) {
        form.listed_remote = form.remote;
        form.branches = build_push_items(*ctx.tab, form.remote);
    }

    ImGui::Dummy({0.f, kShortGap});
    ImGui::TextUnformatted("Ramos para enviar");
    ImGui::PushStyleColor(ImGuiCol_ChildBg, toolkit_colour(kContentBackground));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kListFramePadding, kListFramePadding});
    const float row = ImGui::GetFrameHeightWithSpacing();
    // One row is added for the header. With rows of 24 and a padding of 4, three branches give 4 *
    // 24 + 8 = 104; none gives 32, raised to 64; twenty give 512, cut to 220, and the list
    // scrolls.
    const float height = std::clamp(row * static_cast<float>(form.branches.size() + 1) + 2 * kListFramePadding,
                                    kPushListMinHeight, kPushListMaxHeight);
    // A child without a border ignores WindowPadding unless this flag is set.
    ImGui::BeginChild("push-branches", {0.f, height}, false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, {kPushCellPaddingX, kPushCellPaddingY});
    if (ImGui::BeginTable("push-grid", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
        show_push_branch_grid(form.branches);
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();

    // all_of is true for an empty list, hence the first test. The value is derived anew on every
    // frame, so unticking one row also clears this box.
    bool all = !form.branches.empty() &&
               std::all_of(form.branches.begin(), form.branches.end(), [](const PushBranchItem& b) { return b.send; });
    if (check_box("Marcar todos", &all)) {
        for (auto& item : form.branches) {
            if (all) start_sending(item);
            item.send = all;
        }
    }

    resolve_choice(form.push_tags, ctx.config.push_tags);
    choice_checkbox("Enviar também as etiquetas", form.push_tags);
    // Where the configuration forbids forcing, a value left in the form is cleared before the
    // commands are built.
    if (ctx.config.allow_force_push)
        check_box("Forçar o envio (só sobrescreve se ninguém enviou nada novo)", &form.force);
    else
        form.force = false;

    CommandList commands =
        build_push_commands(form.remote, form.branches, form.push_tags == RememberedChoice::On, form.force);
    const bool enabled = !form.remote.empty() && !commands.empty() && !has_invalid_push_target(form.branches);
    return end_form(ctx, {"Enviar", enabled}, [&] {
        Action run = make_dialog_run_git(*ctx.tab, "Enviando", std::move(commands));
        // The push itself becomes the action behind the confirmation, so nothing is sent until the
        // user agrees.
        if (form.force)
            run = confirm_action("Envio forçado",
                                 "O envio forçado pode reescrever o histórico no servidor. Continuar?", "Forçar envio",
                                 std::move(run));
        return run;
    });
}

bool draw(Dialog::Fetch& form, FormContext& ctx) {
    check_box("Buscar em todos os remotos", &form.all_remotes);
    // The picked remote is kept while greyed out and counts again once the box is off.
    ImGui::BeginDisabled(form.all_remotes);
    begin_form_row("Buscar no remoto:");
    show_pick_combo("fetch-remote", form.remote, ctx.remote_names);
    end_form_row();
    ImGui::EndDisabled();

    resolve_choice(form.prune, ctx.config.fetch_prune);
    choice_checkbox("Esquecer ramos que já não existem no servidor", form.prune);
    resolve_choice(form.tags, ctx.config.fetch_tags);
    choice_checkbox("Trazer todas as etiquetas", form.tags);

    const std::vector<std::string> remotes = form.all_remotes ? ctx.remote_names : std::vector<std::string>{form.remote};
    const bool enabled = !ctx.remote_names.empty();
    return end_form(ctx, {"Buscar", enabled}, [&] {
        return make_dialog_run_git(
            *ctx.tab, "Buscando novidades",
            build_fetch_commands(remotes, form.prune == RememberedChoice::On, form.tags == RememberedChoice::On));
    });
}

}  // namespace quorvane::ui
