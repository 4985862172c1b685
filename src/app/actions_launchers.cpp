// Actions that hand folders, files, terminals and web pages to the desktop.
#include "app/app.h"
#include "app/perform.h"
#include "platform/launchers.h"
#include "remote/web.h"

namespace quorvane {

namespace {

void report(App& app, const Result<void>& launched) {
    if (!launched) show_error(app, launched.error());
}

const std::vector<Remote>* active_remotes(App& app) {
    RepoTab* tab = active_repo_tab(app);
    return tab && tab->snapshot ? &tab->snapshot->refs.remotes : nullptr;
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

void perform(App& app, Action::OpenRepoTerminal&) {
    if (RepoTab* tab = active_repo_tab(app)) report(app, platform::open_terminal_in(tab->path));
}

void perform(App& app, Action::OpenTerminal& action) { report(app, platform::open_terminal_in(action.folder)); }

void perform(App& app, Action::ShowRepoFolder&) {
    if (RepoTab* tab = active_repo_tab(app)) {
        Action::OpenPath open{tab->path};
        perform(app, open);
    }
}

void perform(App& app, Action::OpenUrl& action) { report(app, platform::open_url(action.url)); }

void perform(App& app, Action::OpenOnWeb& action) {
    const auto* remotes = active_remotes(app);
    auto url = remotes ? remote_web_url(action.remote, *remotes) : std::nullopt;
    if (!url) {
        show_error(app, "Este repositório não tem um remoto com página na web.");
        return;
    }
    report(app, platform::open_url(*url));
}

void perform(App& app, Action::CreatePullRequest& action) {
    const auto* remotes = active_remotes(app);
    auto url = remotes ? pull_request_url(action.branch, *remotes) : std::nullopt;
    if (!url) {
        show_error(app, "Só sei abrir pull requests no GitHub, GitLab e Bitbucket.");
        return;
    }
    report(app, platform::open_url(*url));
}

}  // namespace quorvane
