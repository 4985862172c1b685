// The fixed order of one frame.
#include <cstdio>
#include <cstdlib>

#include <imgui.h>

#include "app/app.h"

#include "ui/chrome/chrome.h"
#include "model/dialog_constructors.h"
#include "model/file_log.h"
#include "ui/dialogs/dialog_window.h"
#include "ui/dialogs/job_window.h"
#include "ui/views/file_log_window.h"
#include "app/log.h"
#include "app/screenshot.h"
#include "app/shortcuts.h"
#include "app/start_dialogs.h"
#include "ui/menus/menu_rects.h"
#include "ui/kit/glyphs.h"
#include "ui/kit/clicks.h"
#include "ui/kit/popups.h"
#include "ui/kit/probe.h"
#include "ui/kit/style.h"
#include "platform/files.h"

namespace quorvane {

namespace {

using namespace std::chrono_literals;

void finish_job(App& app) {
    // This reference dies with app.job.reset() below, so the folder and the outcome are copied out
    // first and the log entry is written before it.
    GitJob& job = *app.job;
    append_log_entry(app.log, format_log_entry(local_time_of_day(), job));
    const auto folder = job.request.repo_path;
    const bool success = job.state == kJobSucceeded;
    // A failed job stays in place so that its window can show the output; a successful one stays
    // only when the full output is wanted.
    if (success && !app.show_full_output) app.job.reset();
    reload_tabs_at_path(app.tabs, app.request_repaint, folder);

    // The follow-up is taken out before it runs, because start_job below is given a new one. A
    // failed job drops it: no push follows a commit that failed.
    JobFollowUp follow_up = std::exchange(app.follow_up, JobFollowUp{JobFollowUp::None{}});
    if (!success) return;
    if (auto* after = std::get_if<JobFollowUp::AfterCommit>(&follow_up.value)) {
        // The message has been used, so the form is cleared in each tab of that repository, not
        // only the active one.
        for (auto& entry : app.tabs) {
            if (auto* tab = as_repo_tab(entry); tab && paths_equal(tab->path, after->repo_path)) {
                tab->commit_form.message.clear();
                tab->commit_form.author.clear();
                tab->commit_form.amend = false;
            }
        }
        if (after->next) {
            // With the full output on, the finished commit still holds the job slot; it is
            // released for the next command.
            app.job.reset();
            start_job(app, std::move(*after->next), JobFollowUp{JobFollowUp::None{}});
        }
    } else if (auto* open = std::get_if<JobFollowUp::OpenTab>(&follow_up.value)) {
        open_repository_named(app, open->path, open->name, open->folder);
        save_preferences(app);
    }
}

void run_fetch_timer(App& app) {
    if (!app.config.fetch_automatically || app.screenshot_path) return;
    // A setting of 0 minutes counts as 1, otherwise a fetch would be due in each frame.
    const auto interval = std::chrono::minutes(app.config.fetch_minutes == 0 ? 1 : app.config.fetch_minutes);
    const auto now = Clock::now();
    const auto since = now - app.last_fetch;
    // With an interval of 10 minutes and 4 gone, the next frame is asked for in 6 minutes. Once
    // overdue the remainder is zero or negative, and the floor of one second keeps the program
    // from redrawing without pause while a job holds the fetch back.
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(interval - since);
    if (app.control) app.control->request_repaint_after(std::max<std::chrono::milliseconds>(remaining, 1s));
    // last_fetch is left alone when a job or an earlier fetch is in the way, so the fetch starts
    // in the first frame after that ends.
    if (since < interval || app.job || app.fetch_rx) return;
    app.last_fetch = now;
    // Which of them are repositories, and once each, the worker finds: a long bookmark list costs
    // the frame no disk access.
    std::vector<PathText> folders;
    // Tabs and bookmarks may name the same folder; duplicates are passed on as they are.
    folders.reserve(app.tabs.size() + app.config.bookmarks.size());
    for (auto& entry : app.tabs)
        if (auto* tab = as_repo_tab(entry)) folders.push_back(tab->path.native());
    for (const auto& bookmark : app.config.bookmarks) folders.push_back(bookmark.path.native());
    if (!folders.empty())
        app.fetch_rx = start_auto_fetch(app.request_repaint, std::move(folders), app.config.fetch_prune, app.config.fetch_tags);
}

// Keeps at most one watcher, on the active repository's folder, and none when the setting is off,
// in screenshot mode or on a tab that is no repository.
void run_watcher(App& app) {
    std::optional<std::filesystem::path> wanted;
    if (app.config.refresh_on_changes && !app.screenshot_path)
        if (auto* tab = active_repo_tab(app)) wanted = tab->path;
    // The watcher is kept only if it exists, is wanted and watches the right folder. In any other
    // case the old one is dropped before a new one starts.
    if (!(app.watcher && wanted && paths_equal(app.watcher->path, *wanted))) {
        app.watcher.reset();
        if (wanted) app.watcher.emplace(start_worktree_watch(app.request_repaint, *wanted));
    }
    // The poll stands before the job test, so it also runs during a job. No reload is started
    // then, as finish_job reloads the tabs when the job ends.
    if (app.watcher && poll_worktree_watch(*app.watcher) && !app.job) {
        if (auto* tab = active_repo_tab(app)) reload_tab(*tab, app.request_repaint);
    }
}

constexpr const char* kJobLayer = "job-progress";

// The job's window: a modal layer at the centre of the window, so that nothing behind it can be
// used while git runs; only "Fechar" closes it.
void show_progress_window(App& app) {
    // Needs app.job to be set. The job is reset only at the end, because its state is still read
    // after the window is drawn.
    bool close = false;
    if (begin_modal_layer(kJobLayer, 0.f, 14.f)) {
        ui::show_job_output_window(*app.job, app.show_full_output, close);
        // Passing false here takes the layer down in the same frame in which the user closed it.
        end_modal_layer(!close);
    }
    // The spinner turns between the job's messages too.
    if (app.job->state == kJobRunning && app.control) app.control->request_repaint_after(std::chrono::milliseconds(30));
    if (close) app.job.reset();
}

bool view_is_idle(App& app) {
    // Overviews or a tab still loading would leave the picture half filled. A tab that is no
    // repository has nothing to wait for.
    if (app.overview.running()) return false;
    if (auto* tab = active_repo_tab(app)) return !tab->loading();
    return true;
}

void screenshot_step(App& app, const shell::RawInput& input) {
    // The step works on a copy of the App's fields, so the frame count and the requested flag are
    // written back after it. Without that the count would never advance.
    ScreenshotState state{*app.screenshot_path, app.screenshot_started, app.frame_count, app.screenshot_requested};
    // Frames are asked for without pause, since no user input drives a screenshot run.
    if (app.control) app.control->request_repaint();
    // A dialog opened for the picture is taken once it stands over its dimmed backdrop.
    const bool settled = view_is_idle(app) && modal_layer_settled();
    const auto step = screenshot_frame_step(state, input.screenshot, settled, Clock::now());
    app.frame_count = state.frame_count;
    app.screenshot_requested = state.requested;
    switch (step.outcome) {
        case ScreenshotOutcome::Wait: break;
        case ScreenshotOutcome::RequestImage:
            if (app.control) app.control->request_screenshot();
            break;
        case ScreenshotOutcome::Close:
            if (app.control) app.control->close();
            break;
        case ScreenshotOutcome::Fail:
            std::fprintf(stderr, "%s\n", step.message.c_str());
            std::fflush(stderr);
            // Ends the process at once with status 1, without destructors or on_exit. The message
            // is flushed by hand because _Exit need not flush the streams.
            std::_Exit(1);
    }
}

// Written beside its name and renamed over it, so a reader never sees half a report.
void write_probe(App& app) {
    std::string report = ui::probe_report();
    // An unchanged report costs no disk access, so this can run after each frame shown.
    if (report == app.probe_written) return;
    std::filesystem::path temporary = *app.probe_path;
    // Appends to the whole name, so report.txt becomes report.txt.new in the same folder, where a
    // rename replaces the target without copying.
    temporary += ".new";
    if (!platform::write_file(temporary, report).ok()) return;
    std::error_code error;
    std::filesystem::rename(temporary, *app.probe_path, error);
    // Remembered only after the rename worked; a failed write or rename is tried again at the next
    // frame shown.
    if (!error) app.probe_written = std::move(report);
}

}  // namespace

void open_pending_dialog(App& app) {
    if (!app.pending_dialog) return;
    RepoTab* tab = active_repo_tab(app);
    // Several of these dialogs are built from the tab's snapshot, so the name waits, frame after
    // frame, until one is there.
    if (!tab || !tab->snapshot) return;
    const auto match = find_start_dialog(*app.pending_dialog);
    const auto* dialog = match ? std::get_if<SnapshotDialog>(&match->dialog) : nullptr;
    if (!dialog) return;
    switch (*dialog) {
        case SnapshotDialog::Tag: app.dialog = new_tag_dialog(*tab, std::nullopt); break;
        case SnapshotDialog::Pull: app.dialog = new_pull_dialog(*tab, std::nullopt); break;
        case SnapshotDialog::Push: app.dialog = new_push_dialog(*tab, std::nullopt); break;
        case SnapshotDialog::Branch: app.dialog = new_branch_dialog(*tab, std::nullopt); break;
        case SnapshotDialog::Worktree: app.dialog = new_worktree_dialog(*tab, std::nullopt); break;
        case SnapshotDialog::Flow: app.dialog = new_git_flow_dialog(*tab); break;
        case SnapshotDialog::Settings: app.dialog = new_repository_settings_dialog(*tab); break;
        case SnapshotDialog::Discard: app.dialog = new_discard_dialog(*tab); break;
        case SnapshotDialog::Options: app.dialog = new_options_dialog(); break;
        case SnapshotDialog::Reset:
            // A repository with no head commit passes an empty string.
            app.dialog = new_reset_dialog(tab->snapshot->refs.head_commit.value_or(""));
            break;
        case SnapshotDialog::Fetch: app.dialog = new_fetch_dialog(*tab); break;
        case SnapshotDialog::Merge: app.dialog = new_merge_dialog(std::nullopt); break;
        case SnapshotDialog::Stash: app.dialog = Dialog{Dialog::Stash{}}; break;
        case SnapshotDialog::About: app.dialog = Dialog{Dialog::About{}}; break;
        // The file history is a window of its own beside app.dialog, opened on a fixed file name.
        case SnapshotDialog::FileLog: app.file_log = open_file_log(tab->path, "README.md", app.config); break;
        case SnapshotDialog::Uncommitted:
            // Opens no dialog: it selects the uncommitted changes, and the details of the earlier
            // selection are dropped with it.
            tab->selection = HistorySelection::uncommitted();
            tab->details.reset();
            break;
    }
    // Reached only when the name was handled, so the dialog opens once and does not return after
    // the user closes it.
    app.pending_dialog.reset();
}

bool poll_job_end(App& app) {
    if (!app.job || !poll_git_job(*app.job)) return false;
    // This may start the next job, so app.job can be set again when true is returned.
    finish_job(app);
    return true;
}

void App::raw_input_hook(shell::RawInput& input) {
    // Clicks are made up only in screenshot mode, to have a menu open in the picture.
    if (!menu_to_click || !screenshot_path) return;
    // The frame count decides: true presses, false releases, and none leaves the frame's input
    // alone.
    const auto press = menu_click_for_frame(frame_count);
    if (!press) return;
    const auto rect = ui::find_menu_rect(*menu_to_click);
    if (!rect) return;
    // The centre of the title: edges at 10 and 50 give 30. The pointer is moved there first, so
    // the button event finds it already over the menu.
    const float x = (rect->min.x + rect->max.x) * 0.5f, y = (rect->min.y + rect->max.y) * 0.5f;
    input.events.push_back(shell::PointerMoved{x, y});
    input.events.push_back(shell::PointerButtonEvent{x, y, shell::PointerButton::Primary, *press, false, false, false});
}

void App::update(const shell::RawInput& input, shell::ShellControl& shell_control) {
    App& app = *this;
    // The control is borrowed for this call only and cleared at the end, which is why the helpers
    // test app.control before they use it.
    control = &shell_control;
    if (probe_path) ui::begin_probe_frame();
    ui::ensure_interface_glyphs();  // a few set look-ups once they are in

    // 1. Tab loads.
    for (auto& entry : tabs)
        if (auto* tab = as_repo_tab(entry)) poll_tab_loader(*tab, request_repaint, config);
    // 2. Overview results; a long list arrives over several frames.
    if (drain_overviews(overview)) shell_control.request_repaint();
    // 3. Job end.
    poll_job_end(app);
    // 4. Background fetch results.
    if (fetch_rx) {
        // The paths are gathered first, and the receiver is dropped once its sender is gone. Until
        // then run_fetch_timer starts no other fetch.
        std::vector<std::filesystem::path> fetched;
        while (auto message = fetch_rx->try_receive()) fetched.push_back(std::move(message->path));
        if (fetch_rx->disconnected()) fetch_rx.reset();
        for (const auto& path : fetched) reload_tabs_at_path(tabs, request_repaint, path);
    }
    // 4b. Hosting answers.
    take_hosting_answers(app);
    // 5. Pending --dialog name.
    open_pending_dialog(app);
    // 6. Periodic background fetch.
    run_fetch_timer(app);
    // 7. Work-tree watcher.
    run_watcher(app);
    // 8. Focus.
    if (!screenshot_path && had_focus && !was_focused && input.focused && !job)
        if (auto* tab = active_repo_tab(app)) reload_tab(*tab, request_repaint);
    // Updated after the test above, which needs last frame's values. A window that starts
    // unfocused and gains focus does not reload, since had_focus is still false; losing it and
    // gaining it again does.
    was_focused = input.focused;
    had_focus = had_focus || input.focused;
    // 9. Keyboard shortcuts.
    std::vector<Action> actions;
    // A dialog or a running job keeps the keyboard from acting on the tab behind it.
    if (!dialog && !job) keyboard_shortcuts(active_repo_tab(app), actions);
    // 10. Dropped files.
    for (const auto& path : input.dropped_files)
        if (!path.empty()) actions.push_back(Action::OpenRepository{std::filesystem::path(path)});
    // Escape closes the open menus and popups (a dialog has its own rule).
    ui::close_popups_on_escape();
    // 11. Main layout.
    {
        // The layout window is fitted to the viewport in each frame, so it follows a resize.
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(viewport->Pos);
        ImGui::SetNextWindowSize(viewport->Size);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, ui::toolkit_colour(ui::kPanelBackground));
        ImGui::Begin("central-panel", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                         ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
        // Popped right after Begin, which has already used them, so that the windows and popups
        // drawn inside keep the normal style. The count of 3 must match the pushes above.
        ImGui::PopStyleColor();
        ImGui::PopStyleVar(3);
        show_central_layout(app, actions);
        ImGui::End();
    }
    // A scroll request the history list could not take yet is taken in a coming frame.
    if (const RepoTab* tab = active_repo_tab(app);
        tab && tab->view == ViewMode::History && tab->snapshot && tab->scroll_to_row)
        control->request_repaint_after(std::chrono::milliseconds(0));
    // 12. File-history window.
    if (file_log) {
        // The state is moved out while the window is drawn and put back only if the window stays
        // open; otherwise it is destroyed here.
        FileLogState window = std::move(*file_log);
        file_log.reset();
        if (ui::show_file_log_window(window, config, actions)) file_log = std::move(window);
    }
    // 13. Dialog or progress window.
    if (job) {
        show_progress_window(app);
    } else {
        close_modal_layer(kJobLayer);  // the job ended between frames
    }
    // An open dialog is not drawn while a job runs but keeps its contents and comes back
    // afterwards. It is put back before the actions run, so an action that opens another dialog
    // replaces it instead of being overwritten.
    if (!job && dialog) {
        Dialog open = std::move(*dialog);
        dialog.reset();
        RepoTab* tab = active_repo_tab(app);
        if (show_dialog(open, tab, config, actions)) dialog = std::move(open);
    }
    // 14. Window edges.
    ui::handle_window_edge_resize(*control);
    // 15. Start-up splash.
    if (!screenshot_path) {
        const auto since = Clock::now() - splash_started;
        if (since < 1100ms) {
            // At 400 ms the next frame is asked for 700 ms later, just in time to remove the
            // splash with no input from the user.
            control->request_repaint_after(std::chrono::duration_cast<std::chrono::milliseconds>(1100ms - since));
            const ImGuiViewport* viewport = ImGui::GetMainViewport();
            ImGui::SetNextWindowPos(viewport->Pos);
            ImGui::SetNextWindowSize(viewport->Size);
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
            ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
            ImGui::PushStyleColor(ImGuiCol_WindowBg, ui::toolkit_colour(paint::Srgba8::transparent()));
            ImGui::Begin("start-splash", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                             ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
            // Fills the splash so that clicks land on it and not on the layout below.
            ImGui::InvisibleButton("splash-sense", viewport->Size);
            paint_start_splash(ImGui::GetWindowDrawList(), viewport->Pos,
                               {viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y});
            ImGui::End();
            ImGui::PopStyleColor();
            ImGui::PopStyleVar(2);
        }
    }
    // 16. Actions; what they open or change is drawn in the next frame.
    if (!actions.empty()) control->request_repaint();
    // Actions run after the drawing is finished, because they may close tabs or replace dialogs
    // that the views above hold references to. The control is still set, so they can use it.
    for (auto& action : actions) handle_action(app, std::move(action));
    // A later frame the interface asked for (a click that waits for a double click).
    if (const auto wait = ui::take_frame_wish()) control->request_repaint_after(*wait);
    // 17. Screenshot mode.
    if (screenshot_path) screenshot_step(app, input);
    control = nullptr;
}

// The probe report, when it changed, says what the screen shows.
void App::frame_shown() {
    if (probe_path) write_probe(*this);
}

}  // namespace quorvane
