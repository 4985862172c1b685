// Actions that change what the active repository tab shows: view, selection, history length,
// search results.
#include "app/app.h"
#include "engine/history.h"
#include "engine/runner.h"

namespace quorvane {

namespace {

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(first, last - first + 1);
}

void show_commit(App& app, RepoTab& tab, const std::string& id, const Config& settings) {
    tab.view = ViewMode::History;
    tab.author_filter.clear();
    const bool listed = tab_has_commit(tab, id);
    select_commit(tab, id, settings, true);
    if (!listed) {
        app.dialog = Dialog{Dialog::Message{
            "Commit fora da lista",
            "Esse commit ainda não foi carregado no histórico. Os detalhes dele aparecem abaixo; role a lista até o "
            "fim para carregar mais."}};
    }
}

}  // namespace

std::optional<std::string> revision_refusal(const std::string& revision) {
    if (!revision.empty() && revision.front() == '-')
        return "\"" + revision + "\" não é uma revisão: uma revisão não pode começar com \"-\".";
    return std::nullopt;
}

bool handle_view_action(App& app, Action& action) {
    return std::visit(
        [&](auto& a) -> bool {
            using T = std::decay_t<decltype(a)>;
            const Config settings = app.config;
            RepoTab* tab = active_repo_tab(app);
            if constexpr (std::is_same_v<T, Action::ShowView>) {
                if (!tab) return true;
                tab->view = a.view;
                if (a.view == ViewMode::Status) keep_status_selection(*tab, settings);
            } else if constexpr (std::is_same_v<T, Action::ShowFileHistory>) {
                if (tab) app.file_log = open_file_log(tab->path, a.file, settings);
            } else if constexpr (std::is_same_v<T, Action::SelectCommit>) {
                if (tab) select_commit(*tab, a.id, settings, false);
            } else if constexpr (std::is_same_v<T, Action::ShowCommit>) {
                if (tab) show_commit(app, *tab, a.id, settings);
            } else if constexpr (std::is_same_v<T, Action::ShowRevision>) {
                if (!tab) return true;
                if (auto refusal = revision_refusal(a.revision)) {
                    show_error(app, *refusal);
                    return true;
                }
                auto resolved = run_git_capture(tab->path, {"rev-list", "-1", a.revision, "--"});
                if (!resolved) {
                    show_error(app, resolved.error());
                    return true;
                }
                handle_action(app, Action::ShowCommit{trim(resolved.value())});
            } else if constexpr (std::is_same_v<T, Action::SelectUncommitted>) {
                if (!tab) return true;
                tab->selection = HistorySelection::uncommitted();
                tab->details.reset();
                keep_status_selection(*tab, settings);
            } else if constexpr (std::is_same_v<T, Action::Refresh>) {
                if (tab) reload_tab(*tab, app.request_repaint);
            } else if constexpr (std::is_same_v<T, Action::LoadMore>) {
                if (tab && !tab->loading()) {
                    tab->query.max_count += 100;
                    reload_tab(*tab, app.request_repaint);
                }
            } else if constexpr (std::is_same_v<T, Action::DiffOptionsChanged>) {
                if (tab) reload_open_diffs(*tab, settings);
                save_preferences(app);
            } else if constexpr (std::is_same_v<T, Action::RunSearch>) {
                if (!tab) return true;
                auto& search = tab->search;
                const std::string text = trim(search.text);
                if (text.empty()) {
                    search.results.reset();
                } else {
                    search.results.emplace(search_log(tab->path, text, search.mode));
                }
                search.selected.reset();
                search.details.reset();
                if (search.results && search.results->ok() && !search.results->value().empty()) {
                    const std::string id(search.results->value().front().id);
                    search.selected = id;
                    auto details = load_commit_details(tab->path, id, settings);
                    if (details) search.details = std::move(details.value());
                }
            } else {
                return false;
            }
            return true;
        },
        action.value);
}

}  // namespace quorvane
