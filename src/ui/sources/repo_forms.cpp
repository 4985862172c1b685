/*
 * Draws the clone, add and create forms of the new-tab page and turns each filled form into an
 * action; no repository is touched from here. Each function runs once per frame: the fields write
 * into the shared NewTabPage, the texts are then checked as they stand, and the button is enabled
 * by that check. The forms share the page's bookmark folder choice, and their path rows get the
 * configured projects folder. A path row that returns true makes the form derive other fields from
 * the path.
 */
#include "ui/sources/repo_forms.h"
#include "ui/kit/check_box.h"

#include <imgui.h>


#include "base/paths.h"
#include "base/text.h"
#include "engine/args.h"
#include "ui/sources/metrics.h"
#include "ui/sources/new_tab_page.h"

namespace quorvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr float kFormGap = 8.0f;  // below a heading without a description

std::string trimmed(std::string_view text) { return std::string(trim_whitespace(text)); }

}  // namespace

// Gives an action in either case: a clone request, or the error when no arguments can be built
// from the form. The caller can push the result without looking at it.
Action make_clone_action(const NewTabPage& page) {
    CloneOptions options;
    options.source = trimmed(page.clone_source);
    options.destination = form_path(page.clone_destination);
    options.branch = trimmed(page.clone_branch);
    options.depth = trimmed(page.clone_depth);
    options.recurse_submodules = !page.skip_submodules;
    auto args = build_clone_args(options);
    if (!args) return Action::ShowError{args.error()};
    // The destination is copied into both the request's folder and the action, so options has to
    // stay intact until the return.
    RunGit request{"Clonando", clone_working_folder(options.destination), {std::move(*args)}};
    return Action::CloneRepository{std::move(request), options.destination, trimmed(page.clone_name),
                                   page.folder_choice};
}

void show_clone_page(NewTabPage& page, const Config& config, std::vector<Action>& actions) {
    show_page_heading("Clonar");
    show_page_description("Copie um repositório de um servidor ou de outra pasta para este computador.", kTextLabel);
    if (show_path_field_row(page.clone_source, FolderField::CloneSource, page, "Endereço de origem (URL ou pasta)", config.projects_dir, actions))
        follow_clone_source(page, config.projects_dir);
    // A source of blanks alone counts as none. Any other text is labelled "Git" without a look at
    // what it points to.
    const bool has_source = !trim_whitespace(page.clone_source).empty();
    show_page_text(std::string("Tipo de repositório: ") + (has_source ? "Git" : "nenhum endereço informado"), kPageNoteTextSize,
                   kTextMuted);
    // The result is not used: unlike the source, a new destination leaves the other fields alone.
    show_path_field_row(page.clone_destination, FolderField::CloneDestination, page, "Pasta de destino", config.projects_dir, actions);
    show_hint_text_field(page.clone_name, "Nome", kFieldWidth);
    show_bookmark_folder_combo(page.folder_choice, config);
    // The flag means that no TreePop is due. Closing the section hides its fields but does not
    // clear them, so a branch or depth entered earlier still goes into the clone.
    if (ImGui::TreeNodeEx("Opções avançadas", ImGuiTreeNodeFlags_NoTreePushOnOpen)) {
        show_hint_text_field(page.clone_branch, "Ramo inicial", kShortFieldWidth);
        show_hint_text_field(page.clone_depth, "Profundidade do histórico (vazio = tudo)", kShortFieldWidth);
        // The page stores the opposite of what the box shows: skip_submodules false is a ticked
        // box and a recursive clone.
        bool submodules = !page.skip_submodules;
        if (check_box("Clonar também os submódulos", &submodules)) page.skip_submodules = !submodules;
    }
    // Comes after the fields, so the messages and the button follow what was typed in this same
    // frame.
    const CloneCheck check = check_clone_form(page);
    if (check.destination_has_files)
        show_page_text("A pasta de destino já tem arquivos. Escolha uma pasta vazia.", kPageTextSize, kDanger);
    if (check.source_is_option) show_page_text(kOptionLikeCloneSource, kPageTextSize, kDanger);
    if (show_page_button("Clonar", check.enabled)) actions.push_back(make_clone_action(page));
}

void show_add_repo_page(NewTabPage& page, const Config& config, std::vector<Action>& actions) {
    show_page_heading("Adicionar um repositório");
    show_page_description("Escolha a pasta de um repositório que já está neste computador.", kTextLabel);
    // The name is derived only when the row returns true, so a name typed by hand stays until
    // then. Doing it in each frame would undo the typing.
    if (show_path_field_row(page.add_path, FolderField::AddPath, page, "Caminho da cópia de trabalho", config.projects_dir, actions))
        page.add_name = repo_name_from_location(page.add_path);
    const fs::path path = form_path(page.add_path);
    const bool empty = trim_whitespace(page.add_path).empty();
    // An empty path is ruled out first, so the folder test does not run on it and the text below
    // can tell "nothing entered" from "not a repository".
    const bool acceptable = !empty && is_repository_folder(path);
    const char* kind = empty ? "nenhum caminho informado" : acceptable ? "Git" : "essa pasta não é um repositório Git";
    show_page_text(std::string("Tipo de repositório: ") + kind, kPageNoteTextSize, kTextMuted);
    show_hint_text_field(page.add_name, "Nome", kFieldWidth);
    show_bookmark_folder_combo(page.folder_choice, config);
    if (show_page_button("Adicionar", acceptable))
        actions.push_back(Action::AddRepository{path, trimmed(page.add_name), page.folder_choice});
}

void show_create_repo_page(NewTabPage& page, const Config& config, std::vector<Action>& actions) {
    show_page_heading("Criar um repositório");
    add_page_space(kFormGap);
    if (show_path_field_row(page.create_destination, FolderField::CreateDestination, page, "Pasta de destino", config.projects_dir, actions))
        page.create_name = repo_name_from_location(page.create_destination);
    show_hint_text_field(page.create_name, "Nome", kFieldWidth);
    show_bookmark_folder_combo(page.folder_choice, config);
    const fs::path destination = form_path(page.create_destination);
    // An empty destination would test ".git" in the program's working folder: no message then.
    const bool is_repository = !destination.empty() && has_entry(destination / ".git");
    if (is_repository) show_page_text("Essa pasta já é um repositório. Use \"Adicionar\".", kPageTextSize, kDanger);
    // The path has to be absolute, since a relative one would depend on the program's working
    // folder. An empty path is not absolute, so it disables the button as well; neither case shows
    // a message.
    if (show_page_button("Criar", !is_repository && destination.is_absolute()))
        actions.push_back(Action::CreateRepository{destination, trimmed(page.create_name), page.folder_choice});
}

}  // namespace quorvane::ui
