#pragma once
// The application object the shell holds for the whole run: configuration, tabs, the open dialog,
// the one background job with its follow-up, the workers' receivers and the operation log.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <imgui.h>

#include "model/action.h"
#include "app/command_line.h"
#include "engine/args.h"
#include "engine/background.h"
#include "model/config.h"
#include "engine/job.h"
#include "engine/overview.h"
#include "model/repo_tab.h"
#include "model/tabs.h"
#include "shell/shell.h"
#include "model/dialog.h"
#include "model/file_log.h"
#include "model/new_tab.h"
#include "remote/account_check.h"
#include "remote/listing_cache.h"

namespace quorvane {

// What the frame loop does when the job ends with success.
struct JobFollowUp {
    struct None {};
    struct AfterCommit {
        std::filesystem::path repo_path;
        std::optional<RunGit> next;
    };
    struct OpenTab {
        std::filesystem::path path;
        std::string name;
        std::string folder;
    };
    std::variant<None, AfterCommit, OpenTab> value;
};

using Clock = std::chrono::steady_clock;

class App : public shell::ShellApp {
public:
    App(ImGuiContext* ui, shell::RepaintRequest request_repaint);

    void raw_input_hook(shell::RawInput& input) override;
    void update(const shell::RawInput& input, shell::ShellControl& control) override;
    void frame_shown() override;
    void on_exit() override;

    // State, read and written by the frame loop, the dispatcher and the views it lends parts to.
    ImGuiContext* ui = nullptr;
    shell::RepaintRequest request_repaint;
    shell::ShellControl* control = nullptr;  // set during update

    std::optional<GitJob> job;
    OverviewCache overview;
    std::optional<Receiver<FetchedRepo>> fetch_rx;
    std::optional<WatchHandle> watcher;
    Config config;
    std::vector<Tab> tabs;
    std::string bookmark_search;
    BookmarkListState bookmarks_panel;  // the side panel's collapsed folders and rows
    std::vector<std::string> log;
    RemoteListingCache remote_listings;  // hosting answers and this run's tokens, by account
    AccountCheckSlot account_check;      // the account editor's running check
    std::optional<std::filesystem::path> screenshot_path;
    Clock::time_point screenshot_started{};
    std::uint32_t frame_count = 0;
    bool screenshot_requested = false;
    std::optional<std::string> pending_dialog;
    JobFollowUp follow_up;
    std::optional<Dialog> dialog;
    std::optional<FileLogState> file_log;  // the file-history window; none = closed
    Clock::time_point splash_started{};
    Clock::time_point last_fetch{};
    std::size_t active_tab = 0;
    std::optional<std::string> menu_to_click;
    bool show_full_output = false;
    // The focus in the last frame, and whether the window ever had it: a window that starts
    // without the focus and then gets it has not come back to it.
    bool was_focused = false;
    bool had_focus = false;
    // QUORVANE_PROBE: where the report of drawn windows and items goes, and what it last said.
    std::optional<std::filesystem::path> probe_path;
    std::string probe_written;
};

// The frame request of workers started before the window exists: nothing until the window's own
// is handed in, then that one.
class StartRepaint {
public:
    void set(shell::RepaintRequest request);
    void operator()() const;

private:
    mutable std::mutex mutex_;
    shell::RepaintRequest request_;
};

// A first load that started before its tab was made.
struct StartedLoad {
    std::filesystem::path path;  // as the configuration or the command line names the folder
    Receiver<LoadResult> receiver;
};

// What the start reads on workers while the window, its drawing context and the fonts are made:
// the configuration, then the first load of each saved tab, then whether git starts; and the
// first load of each command-line folder. Invalid futures: read by app_new itself.
struct StartLoads {
    std::future<Config> config;
    std::future<std::vector<StartedLoad>> saved_tabs;
    std::future<bool> git_starts;
    std::vector<StartedLoad> command_line;
    std::shared_ptr<StartRepaint> repaint;
};
StartLoads start_loads(const CommandLine& line);

// Builds the App: fonts and style, configuration (the one `start` read, else read now), restored
// and command-line tabs, --dialog and --view, the first loads (taking over those `start` began),
// and the check that git can be started.
std::unique_ptr<App> app_new(shell::CreationContext& context, CommandLine line, StartLoads start = {});
std::unique_ptr<shell::ShellApp> app_creator(shell::CreationContext& context, CommandLine line, StartLoads start);

// Tabs.
RepoTab* active_repo_tab(App& app);

void save_preferences(App& app);
void select_tab(App& app, std::size_t index);
void reload_tabs_at_path(std::vector<Tab>& tabs, const shell::RepaintRequest& request_repaint,
                         const std::filesystem::path& path);

// The text of the "Git não encontrado" message.
std::string git_missing_text();

// The dispatcher (one perform overload per alternative, app/perform.h) and the services every
// family of overloads relies on.
void handle_action(App& app, Action action);
void show_error(App& app, const std::string& message);
void start_job(App& app, RunGit request, JobFollowUp follow_up);
// Opens the folder's tab (or makes it active); `started`: its first load, already running.
bool open_repository_path(App& app, const std::filesystem::path& path,
                          std::optional<Receiver<LoadResult>> started = std::nullopt);
void open_repository_named(App& app, const std::filesystem::path& path, const std::string& name,
                           const std::string& folder);
void close_tab(App& app, std::size_t index);

// Why a revision typed by the user is refused (one that git would read as an option), or none.
std::optional<std::string> revision_refusal(const std::string& revision);

// Working copy and commit.
// Staging runs as a job (its window, a cancel) instead of on the window's thread when it may take
// long: more paths than this, a file larger than this, or any clean or smudge filter configured.
inline constexpr std::size_t kPathsOnWindowThread = 1000;
inline constexpr std::uintmax_t kBytesOnWindowThread = 64ull << 20;
// Runs each command once in the active repository tab and waits for it; a command that reads
// paths on its standard input is not run without any; shows the first failure of each command;
// reloads the tabs of that repository.
void run_git_now(App& app, const std::vector<PathsCommand>& commands);
void commit_active_tab(App& app);
// Appends one pattern line to the repository's .gitignore, never rewriting what is there.
Result<void> append_ignore_pattern(const std::filesystem::path& repo_folder, const std::string& pattern);

// The per-frame order's pieces that other sources call.
// The hosting requests' answers that arrived: listing pages, owner lists, the account check.
void take_hosting_answers(App& app);
// The job step: when the job ended in this call, logs it, reloads its repository's tabs and
// performs the follow-up; true then.
bool poll_job_end(App& app);
// The --dialog name still pending, once the active repository's first snapshot is in: opens it
// when it is one the frame loop handles (start_dialogs.h), else leaves it pending.
void open_pending_dialog(App& app);
void show_central_layout(App& app, std::vector<Action>& actions);
void paint_start_splash(ImDrawList* draw, ImVec2 min, ImVec2 max);

}  // namespace quorvane
