// Actions that hand folders, files, terminals and web pages to the desktop.
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/app.h"
#include "app/perform.h"
#include "platform/launchers.h"
#include "remote/web.h"

namespace quorvane {

namespace {

void report(App& app, const Result<void>& launched) {
    if (!launched) show_error(app, launched.error());
}

// Opens the web page that `find` makes of the active tab's remotes; without a loaded tab or a page,
// says `none` instead.
void open_remote_page(App& app, const std::function<std::optional<std::string>(std::span<const Remote>)>& find,
                      const std::string& none) {
    const RepoTab* tab = acting_tab(app);
    const auto url = tab && tab->snapshot ? find(tab->snapshot->refs.remotes) : std::nullopt;
    if (!url) return show_error(app, none);
    report(app, platform::open_url(*url));
}

// Performs the Action that opens a folder (OpenPath, OpenTerminal) with the active repository's.
template <class Open>
void open_repository_folder(App& app) {
    if (RepoTab* tab = acting_tab(app)) {
        Open open{tab->path};
        perform(app, open);
    }
}

}  // namespace

void perform(App& app, Action::OpenPath& action) {
    // A file that its default program could run is shown in its folder instead.
    if (platform::could_run_when_opened(action.path)) {
        report(app, platform::reveal_in_file_manager(action.path));
        return;
    }
    report(app, platform::open_in_file_manager(action.path));
}

void perform(App& app, Action::RevealPath& action) { report(app, platform::reveal_in_file_manager(action.path)); }

void perform(App& app, Action::OpenRepoTerminal&) { open_repository_folder<Action::OpenTerminal>(app); }

void perform(App& app, Action::OpenTerminal& action) { report(app, platform::open_terminal_in(action.folder)); }

void perform(App& app, Action::ShowRepoFolder&) { open_repository_folder<Action::OpenPath>(app); }

void perform(App& app, Action::OpenUrl& action) { report(app, platform::open_url(action.url)); }

void perform(App& app, Action::OpenOnWeb& action) {
    open_remote_page(
        app, [&](std::span<const Remote> remotes) { return remote_web_url(action.remote, remotes); },
        "Este repositório não tem um remoto com página na web.");
}

void perform(App& app, Action::CreatePullRequest& action) {
    open_remote_page(
        app, [&](std::span<const Remote> remotes) { return pull_request_url(action.branch, remotes); },
        "Só sei abrir pull requests no GitHub, GitLab e Bitbucket.");
}

}  // namespace quorvane
