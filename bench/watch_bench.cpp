// quorvane-bench watch [FOLDER]: in a repository whose .gitignore ignores build/, writes 400 files
// into build/ and counts the watcher's signals (there should be none), then rewrites one tracked
// file and measures the time until the signal. Without FOLDER it makes such a repository.
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "engine/background.h"
#include "bench.h"
#include "engine/runner.h"
#include "platform/files.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace quorvane::bench {

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

// A repository of our own in the temporary folder, removed at the end.
struct ScratchRepo {
    fs::path path;
    ~ScratchRepo() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

Result<void> make_repo(const fs::path& path) {
    fs::create_directories(path);
    if (auto written = platform::write_file(path / ".gitignore", "build/\n"); !written) return written;
    if (auto written = platform::write_file(path / "tracked.txt", "tracked\n"); !written) return written;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"init", "-q"},
             {"add", "."},
             {"-c", "user.name=bench", "-c", "user.email=bench@localhost", "commit", "-qm", "first"}}) {
        if (auto ran = run_git(path, args); !ran) return make_error(ran.error());
    }
    return {};
}

// The first tracked file outside build/ that exists.
std::optional<fs::path> pick_tracked_file(const fs::path& repo) {
    auto listed = run_git_capture(repo, {"ls-files", "-z"});
    if (!listed) return std::nullopt;
    std::string_view rest = listed.value();
    while (!rest.empty()) {
        auto end = rest.find('\0');
        std::string name(rest.substr(0, end));
        std::error_code ec;
        if (!name.empty() && name.rfind("build/", 0) != 0 && fs::is_regular_file(repo / name, ec)) return repo / name;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return std::nullopt;
}

int count_signals(WatchHandle& handle, std::chrono::milliseconds period) {
    int signals = 0;
    auto end = Clock::now() + period;
    while (Clock::now() < end) {
        if (poll_worktree_watch(handle)) ++signals;
        std::this_thread::sleep_for(5ms);
    }
    return signals;
}

int run_watch_bench(const std::vector<std::string>& args) {
    ScratchRepo scratch;
    fs::path repo;
    if (!args.empty()) {
        repo = fs::absolute(args[0]);
    } else {
        std::random_device random;
        scratch.path = fs::temp_directory_path() / ("quorvane-bench-watch-" + std::to_string(random()));
        if (auto made = make_repo(scratch.path); !made) return fail(made.error());
        repo = scratch.path;
    }
    auto tracked = pick_tracked_file(repo);
    if (!tracked) return fail("no tracked file outside build/ in " + repo.string());

    WatchHandle handle = start_worktree_watch([] {}, repo);
    std::this_thread::sleep_for(500ms);  // the watches are in place

    std::error_code ec;
    bool made_build = !fs::exists(repo / "build", ec);
    fs::path folder = repo / "build" / ("quorvane-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
    fs::create_directories(folder, ec);
    if (ec) return fail(ec.message());
    for (int i = 0; i < 400; ++i)
        (void)platform::write_file(folder / ("out" + std::to_string(i) + ".o"), "object " + std::to_string(i) + "\n");
    int ignored = count_signals(handle, 1500ms);

    // Rewritten with its own content: a change for the watcher, none for the repository.
    std::string content = platform::read_file(*tracked).value_or(std::string());
    auto changed = Clock::now();
    (void)platform::write_file(*tracked, content);
    std::optional<double> signal_ms;
    while (Clock::now() - changed < 5s) {
        if (poll_worktree_watch(handle)) {
            signal_ms = std::chrono::duration<double, std::milli>(Clock::now() - changed).count();
            break;
        }
        std::this_thread::sleep_for(1ms);
    }

    fs::remove_all(made_build ? repo / "build" : folder, ec);
    std::printf("signals_ignored: %d\n", ignored);
    if (signal_ms) {
        std::printf("signal_ms: %.1f\n", *signal_ms);
    } else {
        std::printf("signal_ms: none\n");
    }
    return signal_ms && ignored == 0 ? 0 : 1;
}

const BenchRegistration registration("watch", "[FOLDER]", run_watch_bench);

}  // namespace

}  // namespace quorvane::bench
