// Actions that change what the active repository tab shows: view, selection, history length,
// search results.
#include "app/app.h"
#include "app/perform.h"
#include "base/text.h"
#include "engine/history.h"
#include "engine/runner.h"

namespace quorvane {

namespace {

// Clears the author filter so that it cannot hide the commit. An id that the loaded history lacks
// is selected all the same, and a message explains why the list does not have it.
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

// Git would read such a text as an option: "-p" is refused, "HEAD~1" passes. The result fits
// acting_tab, which shows the message; an empty revision is let through.
std::optional<std::string> revision_refusal(const std::string& revision) {
    if (!revision.empty() && revision.front() == '-')
        return "\"" + revision + "\" não é uma revisão: uma revisão não pode começar com \"-\".";
    return std::nullopt;
}

void perform(App& app, Action::ShowView& action) {
    const Config& settings = app.config;
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    // Switched to, the search view is there to be typed into.
    if (action.view == ViewMode::Search && tab->view != ViewMode::Search) tab->search.focus_field = true;
    // Set only after the test above, which needs the old view to tell a switch from a repeated
    // choice.
    tab->view = action.view;
    if (action.view == ViewMode::Status) keep_status_selection(*tab, settings);
}

// The log is kept in app and not in the tab, so asking for another file replaces the previous one.
void perform(App& app, Action::ShowFileHistory& action) {
    const Config& settings = app.config;
    if (RepoTab* tab = acting_tab(app)) app.file_log = open_file_log(tab->path, action.file, settings);
}

void perform(App& app, Action::SelectCommit& action) {
    const Config& settings = app.config;
    if (RepoTab* tab = acting_tab(app)) select_commit(*tab, action.id, settings, false);
}

void perform(App& app, Action::ShowCommit& action) {
    const Config& settings = app.config;
    if (RepoTab* tab = acting_tab(app)) show_commit(app, *tab, action.id, settings);
}

void perform(App& app, Action::ShowRevision& action) {
    RepoTab* tab = acting_tab(app, revision_refusal(action.revision));
    if (!tab) return;
    // rev-list turns a branch, a tag or a short hash into the full id of a commit, which is what
    // ShowCommit needs; an annotated tag leads to the commit it points to. The "--" keeps the name
    // from being taken for a file.
    auto resolved = run_git_capture(tab->path, {"rev-list", "-1", action.revision, "--"});
    if (!resolved) {
        show_error(app, resolved.error());
        return;
    }
    handle_action(app, Action::ShowCommit{std::string(trim_ascii_whitespace(resolved.value()))});
}

void perform(App& app, Action::SelectUncommitted&) {
    const Config& settings = app.config;
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    tab->selection = HistorySelection::uncommitted();
    // The details belong to the commit selected before and would otherwise outlive its selection.
    tab->details.reset();
    keep_status_selection(*tab, settings);
}

void perform(App& app, Action::Refresh&) {
    if (RepoTab* tab = acting_tab(app)) reload_tab(*tab, app.request_repaint);
}

void perform(App& app, Action::LoadMore&) {
    RepoTab* tab = acting_tab(app);
    // While a page is on its way, further requests are ignored; otherwise repeated calls would
    // raise max_count several times before the first answer came.
    if (tab && !tab->loading()) {
        tab->query.max_count = next_history_page(tab->query.max_count);
        load_next_page(*tab, app.request_repaint);
    }
}

// The options live in the configuration, so they are saved even when no repository tab is there to
// redraw.
void perform(App& app, Action::DiffOptionsChanged&) {
    const Config& settings = app.config;
    if (RepoTab* tab = acting_tab(app)) reload_open_diffs(*tab, settings);
    save_preferences(app);
}

// Runs on the calling thread. Blank text clears the results, while a failed search is kept in them
// as an error.
void perform(App& app, Action::RunSearch&) {
    const Config& settings = app.config;
    RepoTab* tab = acting_tab(app);
    if (!tab) return;
    auto& search = tab->search;
    const std::string text(trim_ascii_whitespace(search.text));
    if (text.empty()) {
        search.results.reset();
    } else {
        search.results.emplace(search_log(tab->path, text, search.mode));
    }
    // The old selection goes before the new results are looked at, so none is left over when the
    // search finds nothing or fails.
    search.selected.reset();
    search.details.reset();
    if (search.results && search.results->ok() && !search.results->value().empty()) {
        const std::string id(search.results->value().front().id);
        search.selected = id;
        auto details = load_commit_details(tab->path, id, settings);
        // If loading fails, the first match stays selected without details.
        if (details) search.details = std::move(details.value());
    }
}

}  // namespace quorvane
