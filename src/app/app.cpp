/*
 * Runs the program's start and end, and holds the tab services the frame loop shares. start_loads
 * sets workers reading before the window exists; app_new then takes over their futures and
 * receivers, builds the tabs, applies the command-line options and leaves an App ready for its
 * first frame. What a worker could not begin is read in app_new instead, on the calling thread. A
 * shared StartRepaint ties the early workers to the window once it is made. At the end, on_exit
 * saves the preferences before it stops the workers.
 */
#include "app/app.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/workers.h"
#include "app/start_dialogs.h"
#include "engine/runner.h"
#include "model/config_file.h"
#include "ui/menus/menu_rects.h"
#include "ui/kit/probe.h"
#include "ui/kit/style.h"

namespace quorvane {

App::App(ImGuiContext* ui_context, shell::RepaintRequest repaint) : ui(ui_context), request_repaint(std::move(repaint)) {}

// Null both when there are no tabs and when the active one is not a repository, such as the new
// tab page, so callers test the result. The pointer is borrowed from app.tabs.
RepoTab* active_repo_tab(App& app) {
    if (app.active_tab >= app.tabs.size()) return nullptr;
    return as_repo_tab(app.tabs[app.active_tab]);
}


std::string git_missing_text() {
    return "O Quorvane usa o Git instalado no computador. Instale o Git e abra o programa de novo.\n"
           "\n"
           "No Windows: baixe em git-scm.com.\n"
           "No Linux: instale o pacote \"git\" pela loja ou pelo terminal.";
}

namespace {

NewTabSection section_of(CreationDialog dialog) {
    switch (dialog) {
        case CreationDialog::TabRemote: return NewTabSection::Remoto;
        case CreationDialog::TabClone: return NewTabSection::Clonar;
        case CreationDialog::TabAdd: return NewTabSection::Adicionar;
        case CreationDialog::TabCreate: return NewTabSection::Criar;
        default: return NewTabSection::Local;
    }
}

// The --dialog names that the App handles while it is built; true when the name was consumed.
bool apply_start_dialog(App& app, const std::string& name) {
    const auto match = find_start_dialog(name);
    if (!match) return false;
    const auto* dialog = std::get_if<CreationDialog>(&match->dialog);
    // A name that needs a snapshot is refused here and stays in pending_dialog for
    // open_pending_dialog to open later.
    if (!dialog) return false;
    switch (*dialog) {
        case CreationDialog::TabLocal:
        case CreationDialog::TabRemote:
        case CreationDialog::TabClone:
        case CreationDialog::TabAdd:
        case CreationDialog::TabCreate: {
            auto page = new_tab_page_state();
            page->section = section_of(*dialog);
            app.tabs.emplace_back(std::move(page));
            app.active_tab = app.tabs.size() - 1;
            break;
        }
        case CreationDialog::Account: app.dialog = Dialog{Dialog::AccountEditor{account_editor_new(std::nullopt)}}; break;
        case CreationDialog::Accounts: app.dialog = Dialog{Dialog::Accounts{}}; break;
        case CreationDialog::Menu: {
            const auto& titles = ui::menu_titles();
            // A title that no menu has leaves nothing to click, yet the name still counts as
            // consumed.
            if (std::find(titles.begin(), titles.end(), match->menu_title) != titles.end())
                app.menu_to_click = match->menu_title;
            break;
        }
    }
    return true;
}

}  // namespace

void StartRepaint::set(shell::RepaintRequest request) {
    std::lock_guard lock(mutex_);
    request_ = std::move(request);
}

void StartRepaint::operator()() const {
    shell::RepaintRequest request;
    {
        // The request is copied under the lock and called after it is released, so a slow request
        // does not hold up set(), and one that calls back into this object cannot deadlock.
        std::lock_guard lock(mutex_);
        request = request_;
    }
    if (request) request();
}

namespace {

// Each started load is handed out once: it is moved out and its entry erased, so a second tab of
// the same folder gets none and starts its own. The receiver is moved before erase, which destroys
// the entry.
std::optional<Receiver<LoadResult>> take_started_load(std::vector<StartedLoad>& loads, const std::filesystem::path& path) {
    for (auto it = loads.begin(); it != loads.end(); ++it) {
        if (paths_equal(it->path, path)) {
            auto receiver = std::move(it->receiver);
            loads.erase(it);
            return receiver;
        }
    }
    return std::nullopt;
}

// The load of a command-line path: its work tree's top folder, then the snapshot a new tab of
// that folder asks for.
StartedLoad start_command_line_load(const std::filesystem::path& path, const RequestRepaint& repaint) {
    // The entry keeps the path as it was given, not the top folder found on the worker, because
    // app_new looks the load up by that same spelling. The lambda copies path and repaint since it
    // outlives this call.
    return StartedLoad{path, start_load_worker([path, repaint](Sender<LoadResult> sender) {
                           auto top = find_toplevel(path);
                           if (!top) return;  // no tab takes it: opening the path says why
                           run_repo_load_thread(std::move(sender), normalize_path_lexically(*top),
                                                new_repo_tab(*top).query, repaint);
                       })};
}

bool git_starts() {
    std::error_code ec;
    auto temp = std::filesystem::temp_directory_path(ec);
    // Without a temporary folder the current one serves; the version query needs no repository.
    if (ec) temp = ".";
    return run_git_capture(temp, {"--version"}).ok();
}

}  // namespace

StartLoads start_loads(const CommandLine& line) {
    StartLoads start;
    start.repaint = std::make_shared<StartRepaint>();
    // The lambda shares ownership of the StartRepaint, so a worker may still call it after the
    // StartLoads is gone.
    const RequestRepaint repaint = [late = start.repaint] { (*late)(); };
    for (const auto& path : line.repo_paths) start.command_line.push_back(start_command_line_load(path, repaint));
    // A promise cannot be copied; holding each through a shared_ptr keeps the worker's lambda
    // copyable.
    auto config = std::make_shared<std::promise<Config>>();
    auto saved = std::make_shared<std::promise<std::vector<StartedLoad>>>();
    auto git = std::make_shared<std::promise<bool>>();
    start.config = config->get_future();
    start.saved_tabs = saved->get_future();
    start.git_starts = git->get_future();
    auto started = platform::start_worker([config, saved, git, repaint] {
        Config read = load_config();
        std::vector<StartedLoad> loads;
        // The tabs are walked before the configuration is moved into its promise, since the move
        // would empty the list. Git is tried last, so that app_new can go on with the
        // configuration and the loads while that process runs.
        for (const auto& path : read.tabs) {
            // app_new makes the same test before it restores a tab, so a folder skipped here gets
            // no tab there either.
            if (!has_entry(path / ".git")) continue;
            loads.push_back(StartedLoad{path, start_tab_load(path, new_repo_tab(path).query, repaint)});
        }
        config->set_value(std::move(read));
        saved->set_value(std::move(loads));
        git->set_value(git_starts());
    });
    // Emptied futures answer false to valid(), which sends app_new to its own reads. Left valid,
    // their promises would be dropped unfulfilled and get() would throw.
    if (!started) {
        // No thread: app_new reads the file, starts the loads and tries git itself.
        start.config = {};
        start.saved_tabs = {};
        start.git_starts = {};
    }
    return start;
}

std::unique_ptr<App> app_new(shell::CreationContext& context, CommandLine line, StartLoads start) {
    ui::setup_fonts(context.ui, std::move(context.fonts));
    ImGui::StyleColorsLight();
    ui::apply_style(context.ui);

    auto app = std::make_unique<App>(context.ui, context.request_repaint);
    // A load that finished before this call woke no frame; its result waits in the receiver until
    // update polls the tab.
    if (start.repaint) start.repaint->set(context.request_repaint);
    // get() waits if the worker is still reading.
    app->config = start.config.valid() ? start.config.get() : load_config();
    std::vector<StartedLoad> started = start.saved_tabs.valid() ? start.saved_tabs.get() : std::vector<StartedLoad>{};
    std::optional<std::filesystem::path> saved_active;
    // The active tab is remembered by path because folders without .git are skipped below and
    // shift the indexes: with A, B, C saved, index 2 active and B gone, C ends up at index 1.
    if (app->config.active_tab < app->config.tabs.size()) saved_active = app->config.tabs[app->config.active_tab];

    const auto now = Clock::now();
    app->screenshot_path = line.screenshot;
    if (app->screenshot_path) app->screenshot_started = now;
    app->pending_dialog = line.dialog;
    app->splash_started = now;
    if (const char* probe = std::getenv("QUORVANE_PROBE"); probe && *probe) {
        app->probe_path = std::filesystem::path(probe);
        ui::set_probing(true);
    }
    app->last_fetch = now;

    for (const auto& path : app->config.tabs) {
        if (!has_entry(path / ".git")) continue;
        auto tab = std::make_unique<RepoTab>(new_repo_tab(path));
        for (const auto& bookmark : app->config.bookmarks) {
            if (paths_equal(bookmark.path.native(), path)) {
                tab->name = bookmark.name;
                break;
            }
        }
        tab->loader = take_started_load(started, path);
        app->tabs.emplace_back(std::move(tab));
    }
    app->active_tab = 0;
    if (saved_active) {
        for (std::size_t i = 0; i < app->tabs.size(); ++i) {
            // No null test is needed: only repository tabs have been added up to this point.
            if (paths_equal(as_repo_tab(app->tabs[i])->path, *saved_active)) {
                app->active_tab = i;
                break;
            }
        }
    }

    // Comes after the saved active tab is chosen, so that a folder from the command line can take
    // its place.
    for (const auto& path : line.repo_paths) open_repository_path(*app, path, take_started_load(start.command_line, path));
    if (app->tabs.empty()) {
        app->tabs.emplace_back(new_tab_page_state());
        app->active_tab = 0;
    }

    // A name not consumed here stays pending for the frame loop.
    if (app->pending_dialog && apply_start_dialog(*app, *app->pending_dialog)) app->pending_dialog.reset();

    if (line.view) {
        if (auto* tab = active_repo_tab(*app)) tab->view = *line.view;
    }

    for (auto& entry : app->tabs) {
        // Tabs that took over a started load are already loading and are left alone, so no folder
        // is read twice.
        if (auto* tab = as_repo_tab(entry); tab && !tab->snapshot && !tab->loading()) reload_tab(*tab, app->request_repaint);
    }

    // The message about git replaces a dialog opened by --dialog, since little works without git;
    // the one about the configuration gives way to a dialog already open.
    if (!(start.git_starts.valid() ? start.git_starts.get() : git_starts())) {
        app->dialog = Dialog{Dialog::Message{"Git não encontrado", git_missing_text()}};
    } else if (auto unreadable = unreadable_config_message(app->config); unreadable && !app->dialog) {
        app->dialog = Dialog{Dialog::Message{"Configuração ilegível", std::move(*unreadable)}};
    }
    return app;
}

std::unique_ptr<shell::ShellApp> app_creator(shell::CreationContext& context, CommandLine line, StartLoads start) {
    return app_new(context, std::move(line), std::move(start));
}

namespace {

// The tabs and the active one into the record, then the record into config.json; the record as
// written replaces the App's (another instance's list edits included).
Result<void> write_preferences(App& app) {
    // Only repository tabs are saved, so the active index is counted again among them: with a new
    // tab page, A and B open and B active, index 2 is saved as 1. If the active tab is no
    // repository, 0 is saved.
    app.config.tabs.clear();
    for (auto& entry : app.tabs) {
        if (auto* tab = as_repo_tab(entry)) app.config.tabs.push_back(tab->path);
    }
    app.config.active_tab = 0;
    if (auto* active = active_repo_tab(app)) {
        for (std::size_t i = 0; i < app.config.tabs.size(); ++i) {
            if (paths_equal(app.config.tabs[i], active->path)) {
                app.config.active_tab = i;
                break;
            }
        }
    }
    // On failure app.config keeps the tab list just built, and only the file is behind.
    auto saved = save_config(app.config);
    if (!saved) return make_error("Não foi possível salvar as preferências: " + saved.error());
    app.config = std::move(saved).value();
    return {};
}

}  // namespace

void save_preferences(App& app) {
    // A screenshot run leaves the user's saved tabs as they were.
    if (app.screenshot_path) return;
    if (auto saved = write_preferences(app); !saved) show_error(app, saved.error());
}

void App::on_exit() {
    // No window is left to show a failed save in.
    if (!screenshot_path) {
        if (auto saved = write_preferences(*this); !saved) std::fprintf(stderr, "quorvane: %s\n", saved.error().c_str());
    }
    // A running job may finish its current command (a commit or push half done would leave the
    // repository locked), but no git process outlives the window.
    if (job) finish_git_job_at_exit(*job, std::chrono::seconds(10));
    // The workers (tab loads, overviews, the watcher, fetches, hosting requests) must not run
    // while exit destroys the program's state: the watcher and the fetches are told to stop, the
    // rest end with their git commands. A worker stuck past the limit (a fetch over a slow
    // network) is left to the end of the process.
    watcher.reset();
    fetch_rx.reset();
    (void)platform::wait_for_workers(std::chrono::seconds(5));
}

void select_tab(App& app, std::size_t index) {
    // An index past the end picks the last tab: 9 with three tabs gives 2. The empty case is split
    // off because size() - 1 would wrap around. The tab is reloaded even if it was already active.
    app.active_tab = app.tabs.empty() ? 0 : std::min(index, app.tabs.size() - 1);
    if (auto* tab = active_repo_tab(app)) reload_tab(*tab, app.request_repaint);
}

void reload_tabs_at_path(std::vector<Tab>& tabs, const shell::RepaintRequest& request_repaint,
                         const std::filesystem::path& path) {
    // Does not stop at the first match, since more than one tab may show the same folder.
    for (auto& entry : tabs) {
        if (auto* tab = as_repo_tab(entry); tab && paths_equal(tab->path, path)) reload_tab(*tab, request_repaint);
    }
}

}  // namespace quorvane
