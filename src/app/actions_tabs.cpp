// The dispatcher, its shared services, and the tab, repository and general Actions.
#include <algorithm>

#include "app/app.h"
#include "app/perform.h"
#include "engine/args.h"
#include "platform/files.h"
#include "platform/pickers.h"
#include "engine/runner.h"
#include "engine/sourcetree_import.h"
#include "model/bookmarks.h"

namespace quorvane {

// Credentials are redacted here, so callers can pass on git's error text as it came. The message
// takes the place of any open dialog, so of several errors in a row only the last stays visible.
void show_error(App& app, const std::string& message) {
    app.dialog = Dialog{Dialog::Message{"Algo não deu certo", redact_credentials(message)}};
}

// Null tells the caller to stop. Without an active repository tab that happens silently; a refusal
// is shown only when there is a tab it would have applied to.
RepoTab* acting_tab(App& app, const std::optional<std::string>& refusal) {
    RepoTab* tab = active_repo_tab(app);
    if (!tab || !refusal) return tab;
    show_error(app, *refusal);
    return nullptr;
}

// Only one git job runs at a time, and app.follow_up belongs to it. A refused or empty request
// returns before that field is touched, so the running job keeps its own follow-up and the new one
// is dropped.
void start_job(App& app, RunGit request, JobFollowUp follow_up) {
    if (app.job) {
        show_error(app, "Espere a operação em andamento terminar.");
        return;
    }
    if (request.commands.empty()) return;
    app.follow_up = std::move(follow_up);
    app.job.emplace(start_git_job(std::move(request), app.request_repaint));
}

// Accepts a path inside the repository too, since the top folder is looked up first. `started` is
// a load already under way, which a new tab adopts instead of starting its own; it goes unused
// when the repository already has a tab. False means only that no repository was found.
bool open_repository_path(App& app, const std::filesystem::path& path, std::optional<Receiver<LoadResult>> started) {
    auto top = find_toplevel(path);
    if (!top) {
        show_error(app, "\"" + path.string() + "\" não é um repositório Git.");
        return false;
    }
    const auto folder = normalize_path_lexically(*top);
    // Comes before the search for an open tab, so a repository that is already open is put among
    // the bookmarks as well.
    add_bookmark(app.config, folder);
    for (std::size_t i = 0; i < app.tabs.size(); ++i) {
        if (auto* tab = as_repo_tab(app.tabs[i]); tab && paths_equal(tab->path, folder)) {
            app.active_tab = i;
            return true;
        }
    }
    auto tab = std::make_unique<RepoTab>(new_repo_tab(folder));
    // The bookmark's name replaces the one from new_repo_tab, so a name the user gave earlier
    // comes back with the tab.
    for (const auto& bookmark : app.config.bookmarks) {
        if (paths_equal(bookmark.path.native(), folder)) {
            tab->name = bookmark.name;
            break;
        }
    }
    if (started)
        tab->loader = std::move(*started);
    else
        reload_tab(*tab, app.request_repaint);
    // A new-tab page in front gives its place to the repository and active_tab stays as it is;
    // otherwise the tab goes to the end and becomes active.
    if (app.active_tab < app.tabs.size() && as_new_tab_page(app.tabs[app.active_tab])) {
        app.tabs[app.active_tab] = std::move(tab);
    } else {
        app.tabs.emplace_back(std::move(tab));
        app.active_tab = app.tabs.size() - 1;
    }
    return true;
}

void open_repository_named(App& app, const std::filesystem::path& path, const std::string& name,
                           const std::string& folder) {
    if (!open_repository_path(app, path)) return;
    // Relies on open_repository_path having made the repository's tab active, whether it found the
    // tab or created it.
    auto* tab = active_repo_tab(app);
    if (!tab) return;
    set_bookmark_name_and_folder(app.config, tab->path, name, folder);
    if (!name.empty()) tab->name = name;
}

// An index past the end is ignored, and closing the last tab leaves a fresh new-tab page, so the
// list is not empty afterwards.
void close_tab(App& app, std::size_t index) {
    if (index >= app.tabs.size()) return;
    app.tabs.erase(app.tabs.begin() + static_cast<std::ptrdiff_t>(index));
    // Keeps the same tab active when one before it goes: with tab 2 active, closing tab 0 makes it
    // 1. Closing the active tab 1 of three keeps index 1, now the next tab; closing the active tab
    // 2 of three steps back to 1.
    if (app.active_tab > index || app.active_tab >= app.tabs.size()) {
        if (app.active_tab > 0) app.active_tab -= 1;
    }
    if (app.tabs.empty()) {
        app.tabs.emplace_back(new_tab_page_state());
        app.active_tab = 0;
    }
}

void perform(App& app, Action::OpenDialog& action) { app.dialog = action.dialog.take(); }

void perform(App& app, Action::RunGit& action) {
    start_job(app, std::move(action.request), JobFollowUp{JobFollowUp::None{}});
}

void perform(App& app, Action::RunGitInActiveTab& action) {
    if (RepoTab* tab = acting_tab(app))
        start_job(app, RunGit{action.title, tab->path, {std::move(action.args)}}, JobFollowUp{JobFollowUp::None{}});
}

// The folder holds no repository until the job is done, so opening the tab is left to the
// follow-up, which carries the name and bookmark folder along.
void perform(App& app, Action::CloneRepository& action) {
    start_job(app, std::move(action.request),
              JobFollowUp{JobFollowUp::OpenTab{action.path, action.name, action.folder}});
}

void perform(App& app, Action::AddRepository& action) {
    open_repository_named(app, action.path, action.name, action.folder);
    save_preferences(app);
}

// An existing folder is no error for create_directories, so it can be turned into a repository
// too. Tab, bookmark and saving are left to AddRepository.
void perform(App& app, Action::CreateRepository& action) {
    std::error_code ec;
    std::filesystem::create_directories(action.path, ec);
    if (ec) return show_error(app, platform::os_error_text(ec));
    if (auto done = run_git_capture(action.path, build_init_args()); !done) return show_error(app, done.error());
    handle_action(app, Action::AddRepository{action.path, action.name, action.folder});
}

void perform(App& app, Action::PickFolder& action) {
    auto picked = platform::pick_folder(action.start);
    if (!picked) return show_error(app, picked.error());
    // The outer result reports a failed picker, the inner optional a cancelled one, which changes
    // nothing.
    if (!*picked) return;
    std::string text = path_lossy_text(**picked);
    if (action.field == FolderField::WorktreeFolder) {
        if (app.dialog)
            if (auto* form = std::get_if<Dialog::NewWorktree>(&app.dialog->kind)) form->folder = std::move(text);
        return;
    }
    if (app.active_tab < app.tabs.size())
        if (auto* page = as_new_tab_page(app.tabs[app.active_tab])) page->picked = std::pair{action.field, std::move(text)};
}

void perform(App& app, Action::OpenRepository& action) {
    open_repository_path(app, action.path);
    save_preferences(app);
}

void perform(App& app, Action::BrowseForRepository&) {
    auto folder = platform::pick_folder(app.config.projects_dir);
    if (!folder)
        show_error(app, folder.error());
    else if (*folder)
        handle_action(app, Action::OpenRepository{**folder});
}

void perform(App& app, Action::ImportSourceTree&) {
    const auto folders = import_sourcetree_bookmarks();
    const auto before = app.config.bookmarks.size();
    for (const auto& folder : folders) add_bookmark(app.config, folder);
    // Counted by the growth of the list, so a folder that adds no entry counts as found but not as
    // new.
    const auto added = app.config.bookmarks.size() - before;
    save_preferences(app);
    app.dialog = Dialog{Dialog::Message{
        "Importação", "Encontrados " + std::to_string(folders.size()) + " repositórios; " + std::to_string(added) +
                          " novos entraram nos favoritos. Nada foi alterado no SourceTree."}};
}

// Goes back to the first new-tab page there is and adds one only if none exists, so
// as_new_tab_page cannot be null at the end.
void perform(App& app, Action::NewTab& action) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < app.tabs.size() && !found; ++i)
        if (as_new_tab_page(app.tabs[i])) found = i;
    if (!found) {
        app.tabs.emplace_back(new_tab_page_state());
        found = app.tabs.size() - 1;
    }
    app.active_tab = *found;
    as_new_tab_page(app.tabs[*found])->section = action.section;
}

void perform(App& app, Action::SelectTab& action) {
    select_tab(app, action.index);
    save_preferences(app);
}

void perform(App& app, Action::CycleTab& action) {
    const auto n = static_cast<std::int64_t>(app.tabs.size());
    if (n > 0) {
        // In C++ the remainder keeps the sign of the dividend, so going back from tab 0 of 3 gives
        // -1, and adding 3 leads to tab 2. Signed arithmetic is needed for the negative step.
        const std::int64_t next = (static_cast<std::int64_t>(app.active_tab) + action.delta) % n;
        select_tab(app, static_cast<std::size_t>(next < 0 ? next + n : next));
    }
}

void perform(App& app, Action::CloseTabAt& action) {
    close_tab(app, action.index);
    save_preferences(app);
}

void perform(App& app, Action::CloseTab&) { handle_action(app, Action::CloseTabAt{app.active_tab}); }

void perform(App& app, Action::CloseOtherTabs& action) {
    if (action.index < app.tabs.size()) {
        // The tab is moved out before the list is cleared, which would otherwise destroy it.
        Tab kept = std::move(app.tabs[action.index]);
        app.tabs.clear();
        app.tabs.push_back(std::move(kept));
        app.active_tab = 0;
        save_preferences(app);
    }
}

void perform(App& app, Action::CopyText& action) {
    if (app.control) app.control->set_clipboard_text(action.text);
}

void perform(App& app, Action::ShowError& action) { show_error(app, action.message); }

void perform(App& app, Action::SaveConfig&) { save_preferences(app); }

void perform(App& app, Action::ToggleBookmarks&) {
    app.config.show_bookmarks = !app.config.show_bookmarks;
    save_preferences(app);
}

void perform(App& app, Action::ToggleRefLabels& action) {
    if (action.which == Action::RefLabels::Branches) app.config.show_branch_labels = !app.config.show_branch_labels;
    if (action.which == Action::RefLabels::Tags) app.config.show_tag_labels = !app.config.show_tag_labels;
    save_preferences(app);
}

void perform(App& app, Action::Quit&) {
    if (app.control) app.control->close();
}

// The overload of perform is chosen by the type held in the variant, so a new kind of Action does
// not compile until it has one. The Action is taken by value, which lets an overload move its
// contents out; nested calls finish before the outer one goes on.
void handle_action(App& app, Action action) {
    std::visit([&](auto& a) { perform(app, a); }, action.value);
}

}  // namespace quorvane
