#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

#include "base/text.h"
#include "ui/kit/check_box.h"
#include "engine/args.h"
#include "engine/url_credentials.h"
#include "model/dialog_constructors.h"
#include "ui/dialogs/form_parts.h"
#include "ui/dialogs/form_text.h"
#include "ui/dialogs/forms.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/dialogs/dialog_metrics.h"

// The options and repository settings forms.

namespace quorvane::ui {

namespace {

constexpr float kCountFieldWidth = 80.f;
constexpr float kCountDragSpeed = 0.25f;  // steps per point the pointer moves
constexpr float kEditButtonRoom = 70.f;   // kept at a remote row's end for "Editar"
constexpr float kRemoteAddressHeight = 18.f;

// The settings the Options form edits in place.
void copy_program_options(const Config& from, Config& to) {
    to.projects_dir = from.projects_dir;
    to.fetch_automatically = from.fetch_automatically;
    to.fetch_minutes = from.fetch_minutes;
    to.refresh_on_changes = from.refresh_on_changes;
    to.fetch_prune = from.fetch_prune;
    to.fetch_tags = from.fetch_tags;
    to.push_tags = from.push_tags;
    to.allow_force_push = from.allow_force_push;
    to.tab_width = from.tab_width;
    to.show_whitespace = from.show_whitespace;
}

// A drag field over a count kept in [low, high]; a stored value outside is brought in when shown.
void show_count_row(std::string_view label, std::size_t& value, int low, int high) {
    begin_form_row(label);
    int shown = static_cast<int>(std::clamp<std::size_t>(value, static_cast<std::size_t>(low), static_cast<std::size_t>(high)));
    ImGui::SetNextItemWidth(kCountFieldWidth);
    const std::string id = "##" + std::string(label);
    ImGui::DragInt(id.c_str(), &shown, kCountDragSpeed, low, high, "%d", ImGuiSliderFlags_AlwaysClamp);
    value = static_cast<std::size_t>(std::clamp(shown, low, high));
    end_form_row();
}

// A changed identity value, trimmed; none when it is the one read at opening.
std::optional<std::string> changed_value(const std::string& edited, const std::string& initial) {
    std::string value(trim_whitespace(edited));
    if (value == initial) return std::nullopt;
    return value;
}

bool author_identity_differs(const Dialog::RepositorySettings& form) {
    return form.user_name != form.initial_user_name || form.user_email != form.initial_user_email ||
           form.use_local != form.initial_use_local;
}

// One remote of the list; true when its "Editar" was clicked.
bool show_remote_row(const Remote& remote) {
    begin_form_row(std::nullopt);
    ImGui::AlignTextToFramePadding();
    show_bold_label(remote.name, kStrongTextSize);
    ImGui::SameLine();
    const float width = std::max(0.f, ImGui::GetContentRegionAvail().x - kEditButtonRoom);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy({width, kRemoteAddressHeight});
    paint_text(ImGui::GetWindowDrawList(), at.x, at.y + kRemoteAddressHeight * 0.5f, width,
               redact_credentials(remote.url), text_style_font(TextStyle::Body), kText);
    ImGui::SameLine();
    const bool edit = ImGui::Button(("Editar##" + remote.name).c_str());
    end_form_row();
    return edit;
}

// The edit-remote dialog for a listed remote. The field shows the address with its user information
// masked; the edit-remote form keeps the stored address while that part is left as shown.
Dialog edit_listed_remote(const Remote& remote) {
    return Dialog::EditRemote{remote.name, redact_credentials(remote.url), remote.name};
}

}  // namespace

bool draw(Dialog::Options& form, FormContext& ctx) {
    Config& config = ctx.config;
    // Out-of-range counts are brought into range as the fields are shown, before the copy is taken.
    config.fetch_minutes = std::clamp<std::size_t>(config.fetch_minutes, 1, 240);
    config.tab_width = std::clamp<std::size_t>(config.tab_width, 1, 16);
    if (!form.config_before) form.config_before = config;

    show_bold_label("Seus dados no Git (valem para todos os repositórios)", kEmphasisTextSize);
    show_labelled_text_row("Nome completo:", form.user_name);
    show_labelled_text_row("E-mail:", form.user_email);
    ImGui::Dummy({0.f, kSectionGap});
    show_bold_label("Programa", kEmphasisTextSize);
    show_labelled_text_row("Pasta dos projetos:", config.projects_dir);
    show_check_row("Procurar novidades no servidor sozinho", config.fetch_automatically);
    ImGui::BeginDisabled(!config.fetch_automatically);
    show_count_row("A cada (minutos):", config.fetch_minutes, 1, 240);
    ImGui::EndDisabled();
    show_check_row("Atualizar a tela quando os arquivos mudarem", config.refresh_on_changes);
    show_check_row("Ao buscar, esquecer ramos apagados no servidor", config.fetch_prune);
    show_check_row("Ao buscar, trazer todas as etiquetas", config.fetch_tags);
    show_check_row("Ao enviar, incluir as etiquetas", config.push_tags);
    show_check_row("Permitir envio forçado", config.allow_force_push);
    show_count_row("Largura da tabulação:", config.tab_width, 1, 16);
    show_check_row("Mostrar espaços como pontos nas diferenças", config.show_whitespace);

    // The window closes the dialog on Escape after this draw: every way out but OK undoes the live
    // edits, and Escape wins over OK in the same frame.
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    bool saved = false;
    const bool open = end_form(ctx, {"Salvar"}, [&]() -> std::optional<Action> {
        if (escape) return std::nullopt;
        saved = true;
        return Action::SaveOptions{changed_value(form.user_name, form.initial_user_name),
                                   changed_value(form.user_email, form.initial_user_email)};
    });
    if (open && !escape) return true;
    if (!saved) copy_program_options(*form.config_before, config);
    return false;
}

bool draw(Dialog::RepositorySettings& form, FormContext& ctx) {
    show_bold_label("Remotos", kEmphasisTextSize);
    std::optional<Dialog> edit;
    const std::vector<Remote> none;
    const std::vector<Remote>& remotes = ctx.tab->snapshot ? ctx.tab->snapshot->refs.remotes : none;
    for (const auto& remote : remotes)
        if (show_remote_row(remote) && !edit) edit = edit_listed_remote(remote);
    if (remotes.empty()) show_coloured_label("Nenhum remoto configurado.", kTextMuted);
    if (ImGui::Button("Adicionar remoto…") && !edit) edit = new_edit_remote_dialog(std::nullopt);
    if (edit) {
        ctx.actions.push_back(open_dialog_action(std::move(*edit)));
        return false;
    }

    ImGui::Dummy({0.f, kSectionGap});
    show_bold_label("Autor dos commits", kEmphasisTextSize);
    show_check_row("Usar outro nome e e-mail só neste repositório", form.use_local);
    ImGui::BeginDisabled(!form.use_local);
    show_labelled_text_row("Nome:", form.user_name);
    show_labelled_text_row("E-mail:", form.user_email);
    ImGui::EndDisabled();
    if (ImGui::Button("Editar o .gitignore")) ctx.actions.push_back(Action::OpenGitignore{});

    CommandList commands;
    if (author_identity_differs(form))
        commands = build_local_identity_commands(form.user_name, form.user_email, form.use_local,
                                                 form.initial_user_name, form.initial_user_email);
    return end_form(ctx, {"Salvar"}, [&]() -> std::optional<Action> {
        if (commands.empty()) return std::nullopt;
        return make_dialog_run_git(*ctx.tab, "Salvando ajustes", std::move(commands));
    });
}

}  // namespace quorvane::ui
