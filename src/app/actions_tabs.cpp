// The dispatcher, its shared services, and the tab, repository and general Actions.
#include <algorithm>

#include "app/app.h"
#include "platform/pickers.h"
#include "engine/runner.h"
#include "engine/sourcetree_import.h"
#include "model/bookmarks.h"

namespace quorvane {

void show_error(App& app, const std::string& message) {
    app.dialog = Dialog{Dialog::Message{"Algo não deu certo", redact_credentials(message)}};
}

void start_job(App& app, RunGit request, JobFollowUp follow_up) {
    if (app.job) {
        show_error(app, "Espere a operação em andamento terminar.");
        return;
    }
    if (request.commands.empty()) return;
    app.follow_up = std::move(follow_up);
    app.job.emplace(start_git_job(std::move(request), app.request_repaint));
}

bool open_repository_path(App& app, const std::filesystem::path& path) {
    auto top = find_toplevel(path);
    if (!top) {
        show_error(app, "\"" + path.string() + "\" não é um repositório Git.");
        return false;
    }
    const auto folder = normalize_path_lexically(*top);
    add_bookmark(app.config, folder);
    for (std::size_t i = 0; i < app.tabs.size(); ++i) {
        if (auto* tab = as_repo_tab(app.tabs[i]); tab && paths_equal(tab->path, folder)) {
            app.active_tab = i;
            return true;
        }
    }
    auto tab = std::make_unique<RepoTab>(new_repo_tab(folder));
    for (const auto& bookmark : app.config.bookmarks) {
        if (paths_equal(bookmark.path, folder)) {
            tab->name = bookmark.name;
            break;
        }
    }
    reload_tab(*tab, app.request_repaint);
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
    auto* tab = active_repo_tab(app);
    if (!tab) return;
    for (auto& bookmark : app.config.bookmarks) {
        if (paths_equal(bookmark.path, tab->path)) {
            if (!name.empty()) bookmark.name = name;
            bookmark.folder = folder;
            break;
        }
    }
    if (!name.empty()) tab->name = name;
}

void close_tab(App& app, std::size_t index) {
    if (index >= app.tabs.size()) return;
    app.tabs.erase(app.tabs.begin() + static_cast<std::ptrdiff_t>(index));
    if (app.active_tab > index || app.active_tab >= app.tabs.size()) {
        if (app.active_tab > 0) app.active_tab -= 1;
    }
    if (app.tabs.empty()) {
        app.tabs.emplace_back(new_tab_page_state());
        app.active_tab = 0;
    }
}

bool handle_tab_action(App& app, Action& action) {
    return std::visit(
        [&](auto& a) -> bool {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, Action::OpenDialog>) {
                app.dialog = a.dialog.take();
            } else if constexpr (std::is_same_v<T, Action::RunGit>) {
                start_job(app, std::move(a.request), JobFollowUp{JobFollowUp::None{}});
            } else if constexpr (std::is_same_v<T, Action::RunGitInActiveTab>) {
                if (auto* tab = active_repo_tab(app))
                    start_job(app, RunGit{a.title, tab->path, {std::move(a.args)}}, JobFollowUp{JobFollowUp::None{}});
            } else if constexpr (std::is_same_v<T, Action::CloneRepository>) {
                start_job(app, std::move(a.request), JobFollowUp{JobFollowUp::OpenTab{a.path, a.name, a.folder}});
            } else if constexpr (std::is_same_v<T, Action::AddRepository>) {
                open_repository_named(app, a.path, a.name, a.folder);
                save_preferences(app);
            } else if constexpr (std::is_same_v<T, Action::OpenRepository>) {
                open_repository_path(app, a.path);
                save_preferences(app);
            } else if constexpr (std::is_same_v<T, Action::BrowseForRepository>) {
                if (auto folder = platform::pick_folder(app.config.projects_dir))
                    handle_action(app, Action::OpenRepository{*folder});
            } else if constexpr (std::is_same_v<T, Action::ImportSourceTree>) {
                const auto folders = import_sourcetree_bookmarks();
                const auto before = app.config.bookmarks.size();
                for (const auto& folder : folders) add_bookmark(app.config, folder);
                const auto added = app.config.bookmarks.size() - before;
                save_preferences(app);
                app.dialog = Dialog{Dialog::Message{
                    "Importação", "Encontrados " + std::to_string(folders.size()) + " repositórios; " +
                                      std::to_string(added) +
                                      " novos entraram nos favoritos. Nada foi alterado no SourceTree."}};
            } else if constexpr (std::is_same_v<T, Action::NewTab>) {
                std::optional<std::size_t> found;
                for (std::size_t i = 0; i < app.tabs.size() && !found; ++i)
                    if (as_new_tab_page(app.tabs[i])) found = i;
                if (!found) {
                    app.tabs.emplace_back(new_tab_page_state());
                    found = app.tabs.size() - 1;
                }
                app.active_tab = *found;
                as_new_tab_page(app.tabs[*found])->section = a.section;
            } else if constexpr (std::is_same_v<T, Action::SelectTab>) {
                select_tab(app, a.index);
                save_preferences(app);
            } else if constexpr (std::is_same_v<T, Action::CycleTab>) {
                const auto n = static_cast<std::int64_t>(app.tabs.size());
                if (n > 0) {
                    const std::int64_t next = (static_cast<std::int64_t>(app.active_tab) + a.delta) % n;
                    select_tab(app, static_cast<std::size_t>(next < 0 ? next + n : next));
                }
            } else if constexpr (std::is_same_v<T, Action::CloseTabAt>) {
                close_tab(app, a.index);
                save_preferences(app);
            } else if constexpr (std::is_same_v<T, Action::CloseTab>) {
                handle_action(app, Action::CloseTabAt{app.active_tab});
            } else if constexpr (std::is_same_v<T, Action::CloseOtherTabs>) {
                if (a.index < app.tabs.size()) {
                    Tab kept = std::move(app.tabs[a.index]);
                    app.tabs.clear();
                    app.tabs.push_back(std::move(kept));
                    app.active_tab = 0;
                    save_preferences(app);
                }
            } else if constexpr (std::is_same_v<T, Action::CopyText>) {
                if (app.control) app.control->set_clipboard_text(a.text);
            } else if constexpr (std::is_same_v<T, Action::ShowError>) {
                show_error(app, a.message);
            } else if constexpr (std::is_same_v<T, Action::SaveConfig>) {
                save_preferences(app);
            } else if constexpr (std::is_same_v<T, Action::ToggleBookmarks>) {
                app.config.show_bookmarks = !app.config.show_bookmarks;
                save_preferences(app);
            } else if constexpr (std::is_same_v<T, Action::ToggleRefLabels>) {
                if (a.which == 0) app.config.show_branch_labels = !app.config.show_branch_labels;
                if (a.which == 1) app.config.show_tag_labels = !app.config.show_tag_labels;
                save_preferences(app);
            } else if constexpr (std::is_same_v<T, Action::Quit>) {
                if (app.control) app.control->close();
            } else {
                return false;
            }
            return true;
        },
        action.value);
}

void handle_action(App& app, Action action) {
    if (handle_tab_action(app, action)) return;
    if (handle_view_action(app, action)) return;
    if (handle_worktree_action(app, action)) return;
    // The remaining Actions belong to windows and services that are not part of the program yet
    // (pickers, launchers, reports, settings and accounts); they are dropped.
}

}  // namespace quorvane

