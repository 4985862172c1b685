// quorvane-bench page REPO [--runs N]: the whole history of REPO into one tab, paged as the
// history view pages it (the first page, then each page twice as long, until a page comes back
// short: page_to_end_ms, pages) and in one load of everything (whole_load_ms), medians of N runs
// (3); the ratio of the two (page_ratio), the commits listed, and the longest the window's thread
// spent starting or installing a page (page_step_max_ms).
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <string>
#include <thread>

#include "bench.h"
#include "model/config.h"
#include "model/repo_tab.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace quorvane::bench {

namespace {

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Waits for the tab's load and installs it as the frame loop does; `install_ms`: the longest
// the window's thread spent on one step of it.
bool finish_load(RepoTab& tab, const Config& config, double& install_ms) {
    while (tab.loading()) {
        const auto t0 = Clock::now();
        poll_tab_loader(tab, [] {}, config);
        install_ms = std::max(install_ms, ms_between(t0, Clock::now()));
        if (tab.loading()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (tab.load_error) std::fprintf(stderr, "%s\n", tab.load_error->c_str());
    return !tab.load_error && tab.snapshot;
}

struct Paged {
    double ms = 0;
    double install_ms = 0;  // the longest step on the window's thread: a page started or installed
    std::size_t pages = 0, commits = 0;
};

// From a new tab to the last commit, a page at a time; `whole`: one load of everything instead.
std::optional<Paged> load_to_end(const fs::path& repo, const Config& config, bool whole) {
    const auto t0 = Clock::now();
    RepoTab tab = new_repo_tab(repo);
    if (whole) tab.query.max_count = INT_MAX;
    Paged paged;
    reload_tab(tab, [] {});
    for (;;) {
        if (!finish_load(tab, config, paged.install_ms)) return std::nullopt;
        ++paged.pages;
        // The paging row asks for more only while the list is as long as the limit.
        if (tab.snapshot->commits.size() < tab.query.max_count) break;
        tab.query.max_count = next_history_page(tab.query.max_count);
        const auto started = Clock::now();
        load_next_page(tab, [] {});
        paged.install_ms = std::max(paged.install_ms, ms_between(started, Clock::now()));
    }
    paged.ms = ms_between(t0, Clock::now());
    paged.commits = tab.snapshot->commits.size();
    return paged;
}

int page_bench(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    int runs = 3;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--runs" && i + 1 < args.size())
            runs = std::max(1, std::stoi(args[++i]));
        else
            rest.push_back(args[i]);
    }
    if (rest.size() != 1) {
        std::fprintf(stderr, "usage: quorvane-bench page [--runs N] REPO\n");
        return 2;
    }
    const fs::path repo = fs::absolute(rest[0]);
    Config config = default_config();
    std::vector<double> paging, whole, install;
    Paged last;
    for (int run = 0; run < runs; ++run) {
        auto paged = load_to_end(repo, config, false);
        auto one = load_to_end(repo, config, true);
        if (!paged || !one) return 1;
        if (paged->commits != one->commits) {
            std::fprintf(stderr, "paging listed %zu commits, one load %zu\n", paged->commits, one->commits);
            return 1;
        }
        paging.push_back(paged->ms);
        install.push_back(paged->install_ms);
        whole.push_back(one->ms);
        last = *paged;
    }
    std::printf("commits: %zu\n", last.commits);
    std::printf("pages: %zu\n", last.pages);
    std::printf("page_to_end_ms: %.1f\n", median(paging));
    std::printf("whole_load_ms: %.1f\n", median(whole));
    std::printf("page_ratio: %.2f\n", median(paging) / median(whole));
    std::printf("page_step_max_ms: %.1f\n", median(install));
    return 0;
}

const BenchRegistration registration("page", "[--runs N] REPO", page_bench);

}  // namespace

}  // namespace quorvane::bench
