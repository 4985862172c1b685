// The built program itself in its window under the current display, started fresh each time with
// a configuration folder of its own and REPO on its command line.
// quorvane-bench first-rows REPO [--runs N]: from the process's start to the first frame on the
// screen (painted and presented; the program's probe report follows it) that shows history rows
// (first_rows_ms, median of N runs, 7, each a moment after the last one ended).
// quorvane-bench scroll REPO [--seconds S]: once the rows are in, the wheel turned down at 20
// notches a second for S seconds (10) over the history; the processor time of the whole program
// over that time, in percent of one core (scroll_cpu_percent).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "bench.h"
#include "platform/files.h"
#include "platform/process.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace quorvane::bench {

namespace {

std::string read_text(const fs::path& path) { return platform::read_file(path).value_or(std::string()); }

// A commit row of the history named in the program's report of drawn items.
bool shows_history_rows(const std::string& report) {
    for (std::size_t at = report.find(" history/"); at != std::string::npos; at = report.find(" history/", at + 1)) {
        if (report.compare(at + 9, 11, "uncommitted") != 0) return true;
    }
    return false;
}

// One run of the program; ended by the destructor.
class Program {
public:
    Program(const fs::path& repo, int run) {
        folder_ = fs::temp_directory_path() / fmt::format("quorvane-bench-window-{}-{}", ::getpid(), run);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        probe_ = folder_ / "probe.txt";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string_view entry(*e);
            if (entry.starts_with("QUORVANE_CONFIG_DIR=") || entry.starts_with("QUORVANE_PROBE=")) continue;
            env.emplace_back(entry);
        }
        env.push_back("QUORVANE_CONFIG_DIR=" + folder_.string());
        env.push_back("QUORVANE_PROBE=" + probe_.string());
        const std::string program = (fs::read_symlink("/proc/self/exe").parent_path() / "quorvane").string();
        std::vector<std::string> argv_text = {program, repo.string()};
        std::vector<char*> argv, envp;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        started_ = Clock::now();
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            for (int i = 0; i < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(10ms);
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Milliseconds from the start to the first report with history rows; none within the limit.
    std::optional<double> wait_for_rows(std::chrono::seconds limit) {
        while (Clock::now() - started_ < limit) {
            if (shows_history_rows(read_text(probe_)))
                return std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return std::nullopt;
            }
            std::this_thread::sleep_for(250us);
        }
        return std::nullopt;
    }

    // User and system time of the whole process so far, in milliseconds.
    double cpu_ms() const {
        std::string stat = read_text(fmt::format("/proc/{}/stat", pid_));
        const auto close = stat.rfind(')');
        if (close == std::string::npos) return 0;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; fields >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) {
                stime = std::stoull(field);
                break;
            }
        }
        return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

private:
    fs::path folder_, probe_;
    pid_t pid_ = -1;
    Clock::time_point started_;
};

struct Options {
    fs::path repo;
    int runs = 7;
    int seconds = 10;
};

std::optional<Options> read_options(const std::vector<std::string>& args, const char* usage) {
    Options options;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--runs" && i + 1 < args.size())
            options.runs = std::max(1, std::stoi(args[++i]));
        else if (args[i] == "--seconds" && i + 1 < args.size())
            options.seconds = std::max(1, std::stoi(args[++i]));
        else
            rest.push_back(args[i]);
    }
    if (rest.size() != 1) {
        std::fprintf(stderr, "usage: quorvane-bench %s\n", usage);
        return std::nullopt;
    }
    options.repo = fs::absolute(rest[0]);
    return options;
}

int first_rows_bench(const std::vector<std::string>& args) {
    const auto options = read_options(args, "first-rows [--runs N] REPO");
    if (!options) return 2;
    std::vector<double> times;
    for (int run = 0; run < options->runs; ++run) {
        // The display server takes the last run's window down for a while after it exits (about
        // 10 ms of Xvfb's time); a fresh start does not wait for that.
        if (run > 0) std::this_thread::sleep_for(300ms);
        Program program(options->repo, run);
        const auto ms = program.started() ? program.wait_for_rows(60s) : std::nullopt;
        if (!ms) {
            std::fprintf(stderr, "the program showed no history rows\n");
            return 1;
        }
        times.push_back(*ms);
    }
    std::printf("first_rows_ms: %.1f\n", median(times));
    std::printf("first_rows_min_ms: %.1f\n", *std::min_element(times.begin(), times.end()));
    return 0;
}

bool xdotool(const std::vector<std::string>& arguments, std::string* output = nullptr) {
    platform::ProcessSpec spec;
    spec.program = "xdotool";
    spec.arguments = arguments;
    auto run = platform::run_process(spec);
    if (output && run) *output = run->stdout_bytes;
    return run && run->exit_code == 0;
}

int scroll_bench(const std::vector<std::string>& args) {
    const auto options = read_options(args, "scroll [--seconds S] REPO");
    if (!options) return 2;
    Program program(options->repo, 0);
    if (!program.started() || !program.wait_for_rows(60s)) {
        std::fprintf(stderr, "the program showed no history rows\n");
        return 1;
    }
    // The start-up splash gone and the first frames drawn; the pointer over the history's rows.
    std::this_thread::sleep_for(2s);
    std::string window;
    if (!xdotool({"search", "--onlyvisible", "--pid", std::to_string(program.pid())}, &window)) {
        std::fprintf(stderr, "the program's window was not found\n");
        return 1;
    }
    window = window.substr(0, window.find('\n'));
    if (!xdotool({"mousemove", "--window", window, "700", "400"})) {
        std::fprintf(stderr, "xdotool failed\n");
        return 1;
    }
    std::this_thread::sleep_for(500ms);
    const int notches = options->seconds * 20;
    const double cpu0 = program.cpu_ms();
    const auto t0 = Clock::now();
    // One notch every 50 ms, each a press and release of the wheel's downward button, from one
    // xdotool so that starting it each time does not hold the notches back.
    if (!xdotool({"click", "--repeat", std::to_string(notches), "--delay", "50", "5"})) {
        std::fprintf(stderr, "xdotool failed\n");
        return 1;
    }
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    const double cpu = program.cpu_ms() - cpu0;
    std::printf("scroll_notches: %d\n", notches);
    std::printf("scroll_seconds: %.1f\n", wall / 1000.0);
    std::printf("scroll_notches_per_second: %.1f\n", notches * 1000.0 / wall);
    std::printf("scroll_cpu_percent: %.1f\n", 100.0 * cpu / wall);
    return 0;
}

const BenchRegistration first_rows("first-rows", "[--runs N] REPO", first_rows_bench);
const BenchRegistration scroll("scroll", "[--seconds S] REPO", scroll_bench);

}  // namespace

}  // namespace quorvane::bench
