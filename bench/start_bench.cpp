// quorvane-bench start REPO: the program's start on one repository under a display. Prints the
// time from process start to the end of the first frame's update (first_frame_ms) and to the frame that installs the
// tab's first snapshot (loaded_ms), the time of the loader's git commands alone (git_ms, median),
// and the resident memory once loaded with one tab and with ten tabs of the repository
// (rss_mb_1, rss_mb_10), and the UI thread's processor time per frame once loaded (frame_cpu_ms).
// The time to the App's creation (window_ms: the window, its drawing context and the fonts) and
// of the creation itself (app_new_ms) are printed too. The bookmark list is shown. With --bookmarks N the configuration holds N bookmarks, and the
// first frame is also measured with none (first_frame_ms_empty, first_frame_ratio). With --page N every tab loads N commits
// of history instead of the first page, and the memory one more tab costs is printed per tab
// (rss_mb_per_tab) and per loaded commit (bytes_per_commit); the same once the allocator has given
// back what it keeps free (rss_mb_held_1, rss_mb_held_10) is what one more tab holds per commit
// (bytes_per_commit_tab). Each start runs in a child process of its own, begun as the program
// begins (its loads before the window); the configuration is written before the child starts.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include <time.h>
#include <unistd.h>

#include "app/app.h"
#include "bench.h"
#include "counters.h"
#include "model/config_file.h"
#include "engine/history.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "engine/runner.h"
#include "shell/shell.h"
#include "ui/kit/style.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace quorvane::bench {

namespace {

const Clock::time_point process_start = Clock::now();

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }


// Frames measured after the first snapshot.
constexpr int kMeasuredFrames = 30;

double resident_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Wraps the App and closes the window once every tab has its first snapshot.
class MeasuredApp : public shell::ShellApp {
public:
    MeasuredApp(std::unique_ptr<App> app, std::size_t page) : app_(std::move(app)), page_(page) {}
    void raw_input_hook(shell::RawInput& input) override { app_->raw_input_hook(input); }
    void update(const shell::RawInput& input, shell::ShellControl& control) override {
        const bool first = first_frame_ms < 0;
        if (first) {
            // The first loads started with the first page; start them again with the asked one.
            if (page_ > 0) {
                for (auto& tab : app_->tabs) {
                    if (auto* repo = as_repo_tab(tab)) {
                        repo->query.max_count = page_;
                        reload_tab(*repo, app_->request_repaint);
                    }
                }
            }
        }
        if (first) update_start_ms = ms_since(process_start);
        const double cpu_before = thread_cpu_ms();
        app_->update(input, control);
        if (first) first_frame_ms = ms_since(process_start);
        if (loaded_ms >= 0) {
            frame_cpu_total += thread_cpu_ms() - cpu_before;
            if (++measured_frames == kMeasuredFrames) control.close();
            control.request_repaint();
            return;
        }
        bool loaded = !app_->tabs.empty();
        for (auto& tab : app_->tabs) {
            auto* repo = as_repo_tab(tab);
            loaded = loaded && repo && repo->snapshot && !repo->loading() && !repo->reload_pending;
            if (repo && repo->snapshot) commits = repo->snapshot->commits.size();
        }
        if (loaded && loaded_ms < 0) {
            loaded_ms = ms_since(process_start);
            rss_mb = resident_mb();
            // What the tabs hold, without the memory the allocator keeps from the loads' texts.
            platform::give_back_free_memory();
            rss_mb_held = resident_mb();
        }
        control.request_repaint();
    }
    void on_exit() override {
        app_->on_exit();
        std::printf("first_frame_ms: %.1f\nloaded_ms: %.1f\nrss_mb: %.1f\nrss_mb_held: %.1f\nframe_cpu_ms: %.2f\ncommits: %zu\n",
                    first_frame_ms, loaded_ms, rss_mb, rss_mb_held,
                    measured_frames ? frame_cpu_total / measured_frames : 0.0, commits);
        std::printf("window_ms: %.1f\napp_new_ms: %.1f\nfirst_update_start_ms: %.1f\n", window_ms, app_new_ms,
                    update_start_ms);
        std::fflush(stdout);
    }

    double first_frame_ms = -1, loaded_ms = -1, rss_mb = 0, rss_mb_held = 0, frame_cpu_total = 0;
    double window_ms = 0, app_new_ms = 0;  // the window, its context and fonts; then the App
    double update_start_ms = 0;              // the first frame's update begins
    int measured_frames = 0;
    std::size_t commits = 0;

private:
    std::unique_ptr<App> app_;
    std::size_t page_ = 0;
};

// Names that sort in the order they are made, as the list keeps them.
std::string bookmark_name(std::size_t i) {
    char name[32];
    std::snprintf(name, sizeof name, "repo-%09zu", i);
    return name;
}

// Writes a configuration with `tabs` tabs of the repository and `bookmarks` bookmarks into a
// folder of its own, before the measured start, as a real start finds it on disk.
std::optional<fs::path> write_start_config(const fs::path& repo, int tabs, std::size_t bookmarks) {
    const auto config_dir =
        fs::temp_directory_path() / fmt::format("quorvane-bench-start-{}-{}", ::getpid(), tabs);
    fs::create_directories(config_dir);
    Config config = default_config();
    config.fetch_automatically = false;
    config.show_bookmarks = true;  // the bookmark list is drawn in every frame measured
    config.tabs.assign(static_cast<std::size_t>(tabs), repo);
    config.bookmarks.reserve(bookmarks);
    for (std::size_t i = 0; i < bookmarks; ++i) {
        const std::string name = bookmark_name(i);
        config.bookmarks.push_back(Bookmark{name, config_dir / "repos" / name, ""});
    }
    if (auto saved = save_config_file(config, config_dir / "config.json"); !saved) {
        std::fprintf(stderr, "%s\n", saved.error().c_str());
        return std::nullopt;
    }
    return config_dir;
}

// One start with the configuration in QUORVANE_CONFIG_DIR.
int run_child(std::size_t page) {
    shell::WindowOptions options;
    options.fonts = [] { return ui::interface_font_definitions(); };  // as the program starts
    shell::prepare_window_environment(options);
    auto start = std::make_shared<StartLoads>(start_loads(CommandLine{}));
    auto failure = shell::run_shell(options, [page, start](shell::CreationContext& context) -> std::unique_ptr<shell::ShellApp> {
        const auto made = Clock::now();
        auto app = std::make_unique<MeasuredApp>(app_new(context, CommandLine{}, std::move(*start)), page);
        app->window_ms = std::chrono::duration<double, std::milli>(made - process_start).count();
        app->app_new_ms = ms_since(made);
        return app;
    });
    if (failure) {
        std::fprintf(stderr, "Error: %s\n", failure->c_str());
        return 1;
    }
    return 0;
}

// The loader's three git commands, side by side, output discarded.
double time_git(const fs::path& repo) {
    HistoryQuery query;
    auto log_args = build_graph_log_args(repo, query).value_or(std::vector<std::string>{"log", "-100"});
    const std::vector<std::vector<std::string>> commands = {
        log_args,
        {"for-each-ref",
         "--format=%(refname)\x1e%(objectname)\x1e%(upstream:short)\x1e%(upstream:track)\x1e%(push:remotename)\x1e%(push:lstrip=3)",
         "refs/heads", "refs/remotes", "refs/tags"},
        {"status", "--porcelain", "-z", "--ignore-submodules=dirty", "--untracked-files=all", "--no-ahead-behind"},
    };
    const auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (const auto& args : commands) threads.emplace_back([&repo, args] { (void)run_git(repo, args); });
    for (auto& t : threads) t.join();
    return ms_since(t0);
}

// One start in a child process with a configuration of its own; its printed figures.
std::optional<std::string> start_once(const fs::path& repo, int tabs, std::size_t bookmarks, std::size_t page) {
    const auto config_dir = write_start_config(repo, tabs, bookmarks);
    if (!config_dir) return std::nullopt;
    platform::ProcessSpec spec;
    spec.program = fs::read_symlink("/proc/self/exe").string();
    spec.arguments = {"start", "--child", std::to_string(page)};
    spec.environment_set = {{"QUORVANE_CONFIG_DIR", config_dir->string()}};
    spec.stderr_mode = platform::StdioMode::Inherit;
    auto run = platform::run_process(spec);
    std::error_code ec;
    fs::remove_all(*config_dir, ec);
    if (!run || run->exit_code != 0) {
        std::fprintf(stderr, "the start with %d tab(s) failed\n", tabs);
        return std::nullopt;
    }
    return run->stdout_bytes;
}

std::optional<std::string> figure(const std::string& output, const std::string& name) {
    const auto at = output.find(name + ": ");
    if (at == std::string::npos) return std::nullopt;
    const auto end = output.find('\n', at);
    return output.substr(at + name.size() + 2, end - at - name.size() - 2);
}

int start_bench(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "--child") return run_child(std::stoul(args[1]));
    std::size_t bookmarks = 0, page = 0;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--bookmarks" || args[i] == "--page") && i + 1 < args.size()) {
            (args[i] == "--page" ? page : bookmarks) = std::stoul(args[i + 1]);
            ++i;
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.size() != 1) {
        std::fprintf(stderr, "usage: quorvane-bench start [--bookmarks N] [--page N] REPO\n");
        return 2;
    }
    const fs::path repo = fs::absolute(rest[0]);
    std::vector<double> git;
    for (int i = 0; i < 5; ++i) git.push_back(time_git(repo));

    std::string one, ten;
    std::vector<double> first_frames, empty_first_frames;
    // The first frame is the median of five starts; with bookmarks, against five starts with none.
    for (int run = 0; run < 5; ++run) {
        auto output = start_once(repo, 1, bookmarks, page);
        if (!output) return 1;
        first_frames.push_back(std::stod(figure(*output, "first_frame_ms").value_or("0")));
        if (run == 0) one = *output;
        if (bookmarks == 0) continue;
        auto empty = start_once(repo, 1, 0, page);
        if (!empty) return 1;
        empty_first_frames.push_back(std::stod(figure(*empty, "first_frame_ms").value_or("0")));
    }
    auto output = start_once(repo, 10, bookmarks, page);
    if (!output) return 1;
    ten = *output;
    std::printf("first_frame_ms: %.1f\n", median(first_frames));
    if (bookmarks > 0) {
        std::printf("first_frame_ms_empty: %.1f\n", median(empty_first_frames));
        std::printf("first_frame_ratio: %.2f\n", median(first_frames) / median(empty_first_frames));
    }
    std::printf("loaded_ms: %s\n", figure(one, "loaded_ms").value_or("?").c_str());
    std::printf("window_ms: %s\n", figure(one, "window_ms").value_or("?").c_str());
    std::printf("app_new_ms: %s\n", figure(one, "app_new_ms").value_or("?").c_str());
    std::printf("first_update_start_ms: %s\n", figure(one, "first_update_start_ms").value_or("?").c_str());
    std::printf("git_ms: %.1f\n", median(git));
    std::printf("rss_mb_1: %s\n", figure(one, "rss_mb").value_or("?").c_str());
    std::printf("rss_mb_10: %s\n", figure(ten, "rss_mb").value_or("?").c_str());
    std::printf("frame_cpu_ms: %s\n", figure(one, "frame_cpu_ms").value_or("?").c_str());
    const double rss1 = std::stod(figure(one, "rss_mb").value_or("0"));
    const double rss10 = std::stod(figure(ten, "rss_mb").value_or("0"));
    const double commits = std::stod(figure(one, "commits").value_or("0"));
    const double per_tab = (rss10 - rss1) / 9.0;
    std::printf("commits: %.0f\n", commits);
    std::printf("rss_mb_per_tab: %.1f\n", per_tab);
    if (commits > 0) std::printf("bytes_per_commit: %.0f\n", per_tab * 1024.0 * 1024.0 / commits);
    const double held1 = std::stod(figure(one, "rss_mb_held").value_or("0"));
    const double held10 = std::stod(figure(ten, "rss_mb_held").value_or("0"));
    std::printf("rss_mb_held_1: %.1f\nrss_mb_held_10: %.1f\n", held1, held10);
    if (commits > 0) std::printf("bytes_per_commit_tab: %.0f\n", (held10 - held1) / 9.0 * 1024.0 * 1024.0 / commits);
    return 0;
}

const BenchRegistration registration("start", "[--bookmarks N] [--page N] REPO", start_bench);

}  // namespace

}  // namespace quorvane::bench
