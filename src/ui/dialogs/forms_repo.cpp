/*
 * Draws four dialog forms and turns a confirmed one into an Action. The draw functions run once a
 * frame: they edit the form object in place, work out from its present values whether the confirm
 * button may be used, and pass end_form a closure that builds the result. Those closures capture
 * locals by reference, so they must run before end_form returns. The remote and worktree forms
 * also read the tab's snapshot, so what they accept follows a reload.
 */
#include <imgui.h>
#include <imgui_stdlib.h>

#include <optional>

#include "base/paths.h"
#include "ui/kit/check_box.h"
#include "base/text.h"
#include "engine/args.h"
#include "engine/url_credentials.h"
#include "ui/dialogs/form_parts.h"
#include "ui/dialogs/forms.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/kit/glyphs.h"

// The ignore, remote, submodule and worktree forms.

namespace quorvane::ui {

namespace {

constexpr float kWorktreeBranchWidth = 260.f;

// Returns an owned copy, so the result stays valid when the edited field changes.
std::string trimmed(std::string_view text) { return std::string(trim_whitespace(text)); }

// The address of the edited remote as git has it; none for a new remote or one not listed.
std::optional<std::string> stored_address(const Dialog::EditRemote& form, const RepoTab& tab) {
    if (!form.old_name || !tab.snapshot) return std::nullopt;
    // Looks up the name the form opened with, not the one being typed, so the stored address is
    // still found while the user renames the remote.
    const auto remote = find_remote_by_name(tab.snapshot->refs.remotes, *form.old_name);
    if (!remote) return std::nullopt;
    return remote->url;
}

}  // namespace

bool draw(Dialog::IgnoreFiles& form, FormContext& ctx) {
    ImGui::TextUnformatted("O que o Git deve ignorar neste repositório?");
    for (std::size_t i = 0; i < form.candidates.size(); ++i) {
        // The index keeps the widget ids apart even if two candidates have the same text.
        ImGui::PushID(static_cast<int>(i));
        // The mark is derived from the pattern itself, so typing something else in the field below
        // clears it without any extra state.
        if (radio_box(form.candidates[i].c_str(), form.pattern == form.candidates[i]))
            form.pattern = form.candidates[i];
        ImGui::PopID();
    }
    show_labelled_text_row("Padrão:", form.pattern);
    // Trimming only decides whether the field is blank; the pattern is handed on exactly as typed.
    const bool ok = !trim_whitespace(form.pattern).empty();
    return end_form(ctx, {"Ignorar", ok}, [&] { return Action{Action::AddIgnorePattern{form.pattern}}; });
}

bool draw(Dialog::EditRemote& form, FormContext& ctx) {
    // The stored address may hold a user and password: the field shows them as "***", and an
    // address left that way keeps the stored one without ever writing it on a command line.
    const auto stored = stored_address(form, *ctx.tab);
    // Must run before the address row is drawn, or the stored credentials would be on screen for a
    // frame.
    if (stored && form.url == *stored) form.url = redact_credentials(*stored);

    show_labelled_text_row("Nome:", form.name);
    show_labelled_text_row("Endereço (URL ou caminho):", form.url);

    const std::string address = trimmed(form.url);
    // The stored credentials are put back here only to compare. With "***" left in place and the
    // rest untouched, meant equals the stored address and counts as unchanged. With "***" left but
    // another host typed, meant differs from both texts and the form asks for the credentials
    // again.
    const std::string meant = stored ? unmask_url_credentials(address, *stored) : address;
    const bool unchanged = stored && meant == *stored;
    // A new address that would take the stored credentials needs them typed again.
    const bool hidden_credentials = meant != address && !unchanged;
    if (hidden_credentials)
        show_wrapped_text("Digite de novo o usuário e a senha no endereço, ou apague o \"***\".", kTextMuted);

    // A leading dash is refused because git would read the address as an option.
    const bool ok = is_valid_branch_name(form.name) && !address.empty() && !address.starts_with('-') &&
                    !hidden_credentials;
    return end_form(ctx, {"Salvar", ok}, [&]() -> std::optional<Action> {
        // An unchanged address is passed as none, so a plain rename carries no address. If nothing
        // at all changed there are no commands and no git job is started.
        auto commands = build_remote_commands(form.old_name, form.name,
                                              unchanged ? std::nullopt : std::optional<std::string>(address));
        if (commands.empty()) return std::nullopt;
        return make_dialog_run_git(*ctx.tab, "Salvando remoto", std::move(commands));
    });
}

bool draw(Dialog::AddSubmodule& form, FormContext& ctx) {
    show_labelled_text_row("Endereço de origem:", form.url);
    show_labelled_text_row("Pasta no projeto:", form.path);
    // Both texts end up as git arguments, so a blank one or one that starts with a dash keeps the
    // button off.
    const auto usable = [](const std::string& text) {
        return !trim_whitespace(text).empty() && !text.starts_with('-');
    };
    const bool ok = usable(form.url) && usable(form.path);
    return end_form(ctx, {"Adicionar", ok}, [&] {
        return make_dialog_run_git(*ctx.tab, "Adicionando submódulo", {build_submodule_add_args(form.url, form.path)});
    });
}

bool draw(Dialog::NewWorktree& form, FormContext& ctx) {
    // Without a snapshot there are no branches or worktrees to offer, and false closes the dialog.
    if (!ctx.tab->snapshot) return false;
    const RepoRefs& refs = ctx.tab->snapshot->refs;

    begin_form_row("Ramo:");
    if (radio_box("Existente", !form.new_branch_mode)) form.new_branch_mode = false;
    ImGui::SameLine();
    // The mode is settled by the radio above before this reads it, and it cannot change before the
    // matching EndDisabled.
    ImGui::BeginDisabled(form.new_branch_mode);
    ImGui::SetNextItemWidth(kWorktreeBranchWidth);
    if (ImGui::BeginCombo("##worktree-branch", form.existing_branch.c_str())) {
        show_worktree_branch_contents(form.existing_branch, refs.local_branches, refs.worktrees);
        ImGui::EndCombo();
    }
    ImGui::EndDisabled();
    end_form_row();

    begin_form_row("");
    if (radio_box("Novo, a partir do commit atual:", form.new_branch_mode)) form.new_branch_mode = true;
    ImGui::SameLine();
    ImGui::BeginDisabled(!form.new_branch_mode);
    ImGui::SetNextItemWidth(-1.f);
    // Asked for ahead of the folder field's own request further down, so that the branch name
    // comes first when a new branch is being made.
    if (form.new_branch_mode) take_keyboard_if_first();
    ImGui::InputText("##worktree-new-branch", &form.new_branch);
    ImGui::EndDisabled();
    end_form_row();

    // The folder follows the branch until the user types over the last proposal.
    const std::string branch = form.new_branch_mode ? trimmed(form.new_branch) : form.existing_branch;
    std::string proposal;
    // Stays empty until a branch is known, so an untouched folder field is emptied again when the
    // branch name is cleared.
    if (!refs.worktrees.empty() && !branch.empty())
        proposal = path_lossy_text(suggest_worktree_folder(refs.worktrees.front().path, branch));
    // The comparison needs the previous proposal, so it comes before the next line replaces it. If
    // both start empty, the first proposal fills the field; once the user types "x" the texts
    // differ and later branch changes leave "x" alone. Typing the current proposal back in makes
    // the field follow again.
    if (form.folder == form.suggested_folder) form.folder = proposal;
    form.suggested_folder = proposal;

    begin_form_row("Pasta:");
    if (ImGui::Button("…##worktree-pick"))
        ctx.actions.push_back(Action::PickFolder{FolderField::WorktreeFolder, ctx.tab->path.parent_path()});
    if (ImGui::IsItemHovered()) show_tooltip("Escolher uma pasta vazia");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1.f);
    take_keyboard_if_first();
    ImGui::InputText("##worktree-folder", &form.folder);
    end_form_row();

    begin_form_row("");
    check_box("Abrir em nova aba", &form.open_in_new_tab);
    end_form_row();

    // Checked after the proposal and the folder field, so the message and the button match the
    // folder shown in this frame.
    const auto problem = validate_worktree_form(refs, branch, form.folder, form.new_branch_mode);
    if (problem) show_wrapped_text(*problem, kTextMuted);

    return end_form(ctx, {"Criar", !problem}, [&] {
        const std::string folder = trimmed(form.folder);
        // The git job is built first in both cases. For a new tab its request is moved out and
        // wrapped in a CloneRepository with the folder to open; std::get throws if the action
        // holds anything but a RunGit.
        Action run = make_dialog_run_git(*ctx.tab, "Criando worktree",
                                         build_worktree_add_commands(branch, folder, form.new_branch_mode));
        // The tab opens once the job has made the folder.
        if (form.open_in_new_tab)
            run = Action::CloneRepository{std::move(std::get<Action::RunGit>(run.value).request), path_from_utf8(folder),
                                          "", ""};
        return run;
    });
}

}  // namespace quorvane::ui
