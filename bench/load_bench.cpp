// quorvane-bench load FOLDER [--max-count N]: loads FOLDER as a new tab would (with max_count N,
// default 100) several times and compares with the time of the same git commands alone.
// quorvane-bench graph N: lays out N synthetic commits with long-lived branches and merges.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "bench.h"
#include "engine/graph.h"
#include "engine/repo.h"
#include "engine/runner.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace quorvane::bench {

namespace {

using Args = std::vector<std::string>;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Adds the blocks malloc maps on their own (hblkhd) to those in its arenas (uordblks); large
// buffers can land in the former and would be missed otherwise.
std::size_t heap_in_use() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// One git command as the loader runs it, its output thrown away.
void run_discarded(const fs::path& folder, const Args& args) {
    // Both streams go to null, so no time is spent reading output here. A failure is not reported:
    // some of these commands exit non-zero in ordinary repositories, for example symbolic-ref on a
    // detached HEAD.
    GitCommand command = build_git_command(folder);
    command.arguments.insert(command.arguments.end(), args.begin(), args.end());
    command.stdout_mode = platform::StdioMode::Null;
    command.stderr_mode = platform::StdioMode::Null;
    (void)platform::run_process(command);
}

void run_all(const fs::path& folder, const std::vector<Args>& commands) {
    for (const auto& args : commands) run_discarded(folder, args);
}

// The git commands of one load, on three threads and then the calling thread, like the loader.
struct LoadCommands {
    std::vector<Args> log, refs, status, after;
};

// The list follows the repository: .gitmodules adds a config call, more than one worktree a
// rev-parse, and a non-empty status another. It therefore needs a snapshot loaded before.
LoadCommands commands_of_load(const fs::path& folder, const HistoryQuery& query, const RepoSnapshot& snapshot) {
    LoadCommands c;
    c.log = {{"rev-parse", "--git-dir"}, {"rev-parse", "--verify", "-q", "HEAD"}};
    if (auto log = build_graph_log_args(folder, query)) c.log.push_back(*log);
    std::string format =
        "--format=%(refname)\x1e%(objectname)\x1e%(upstream:short)\x1e%(upstream:track)\x1e%(push:remotename)"
        "\x1e%(push:lstrip=3)";
    c.refs = {{"symbolic-ref", "-q", "--short", "HEAD"},
              {"rev-parse", "--verify", "-q", "HEAD"},
              {"for-each-ref", format, "refs/heads", "refs/remotes", "refs/tags"},
              {"remote", "-v"},
              {"stash", "list", "--format=%gd%x1e%gs"}};
    std::error_code ec;
    if (fs::is_regular_file(folder / ".gitmodules", ec))
        c.refs.push_back({"config", "-z", "--file", ".gitmodules", "--get-regexp", "\\.path$"});
    c.refs.push_back({"worktree", "list", "--porcelain", "-z"});
    if (snapshot.refs.worktrees.size() > 1) c.refs.push_back({"rev-parse", "--show-toplevel"});
    c.status = {{"status", "--porcelain", "-z", "--ignore-submodules=dirty", "--untracked-files=all",
                 "--no-ahead-behind"}};
    if (!snapshot.status.empty()) c.after.push_back({"rev-parse", "--git-dir"});
    c.after.push_back({"rev-parse", "--git-dir"});
    c.after.push_back({"config", "--get", "user.name"});
    c.after.push_back({"config", "--get", "user.email"});
    return c;
}

// The three lists run side by side and c.after starts once all are joined, so the time is roughly
// that of the slowest list plus c.after. The threads hold references to folder and c, which the
// joins keep valid.
void run_commands_of_load(const fs::path& folder, const LoadCommands& c) {
    std::thread log([&] { run_all(folder, c.log); });
    std::thread refs([&] { run_all(folder, c.refs); });
    std::thread status([&] { run_all(folder, c.status); });
    log.join();
    refs.join();
    status.join();
    run_all(folder, c.after);
}

int run_load_bench(const Args& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: quorvane-bench load FOLDER [--max-count N]\n");
        return 2;
    }
    fs::path folder = fs::absolute(args[0]);
    HistoryQuery query;
    for (std::size_t i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--max-count") query.max_count = std::stoul(args[i + 1]);
    // Longer loads get fewer runs; the counts are odd, so median returns a time that was really
    // measured.
    int runs = query.max_count >= 50000 ? 5 : query.max_count >= 5000 ? 7 : 11;

    auto first = build_snapshot(folder, query);  // warms the caches
    if (!first) {
        std::fprintf(stderr, "%s\n", first.error().c_str());
        return 1;
    }
    LoadCommands commands = commands_of_load(folder, query, *first);
    std::size_t commits = first->commits.size();
    // Drops the first snapshot so that its memory is not in the heap the loop measures against.
    // The commit count is read before this, as the commits are gone afterwards.
    first = make_error("");
    malloc_trim(0);

    std::vector<double> load, git, graph;
    std::size_t held = 0, counted = 0;
    for (int i = 0; i < runs; ++i) {
        std::size_t before = heap_in_use();
        auto start = Clock::now();
        auto snapshot = build_snapshot(folder, query);
        load.push_back(ms_since(start));
        if (!snapshot) {
            std::fprintf(stderr, "%s\n", snapshot.error().c_str());
            return 1;
        }
        malloc_trim(0);
        // The growth since before the load, cut off at 0 because the sizes are unsigned: from 1000
        // to 5000 bytes gives 4000, from 900 to 800 gives 0 instead of wrapping. The largest
        // growth of the runs is kept.
        held = std::max<std::size_t>(held, heap_in_use() - std::min(before, heap_in_use()));
        counted = snapshot_memory_bytes(*snapshot);

        start = Clock::now();
        run_commands_of_load(folder, commands);
        git.push_back(ms_since(start));

        std::optional<std::vector<std::string>> parents;
        if (!snapshot->status.empty()) parents = std::vector<std::string>{*snapshot->refs.head_commit};
        start = Clock::now();
        CommitGraph laid_out = build_commit_graph(snapshot->commits, parents);
        graph.push_back(ms_since(start));
    }
    double load_ms = median(load), git_ms = median(git);
    std::printf("load_ms: %.1f\n", load_ms);
    std::printf("git_ms: %.1f\n", git_ms);
    std::printf("ratio: %.3f\n", load_ms / git_ms);
    std::printf("commits: %zu\n", commits);
    std::printf("graph_ms: %.2f\n", median(graph));
    std::printf("bytes_per_commit: %.0f\n", commits ? double(held) / double(commits) : 0.0);
    std::printf("counted_bytes_per_commit: %.0f\n", commits ? double(counted) / double(commits) : 0.0);
    return 0;
}

// The history is made once outside the timed part, so the figure covers build_commit_graph alone.
int run_graph_bench(const Args& args) {
    std::size_t count = args.empty() ? 100000 : std::stoul(args[0]);
    std::vector<Commit> commits = synthetic_history(count);
    std::vector<double> times;
    std::size_t lanes = 0;
    for (int i = 0; i < 7; ++i) {
        auto start = Clock::now();
        CommitGraph graph = build_commit_graph(commits, std::nullopt);
        times.push_back(ms_since(start));
        lanes = graph.max_width();
    }
    std::printf("graph_ms: %.2f\n", median(times));
    std::printf("lanes_max: %zu\n", lanes);
    return 0;
}

BenchRegistration load_registration("load", "FOLDER [--max-count N]", run_load_bench);
BenchRegistration graph_registration("graph", "N", run_graph_bench);

}  // namespace

// The values come by copy, so sorting leaves the caller's list in its order. At least one value is
// needed. For 4, 1, 3, 2 the sorted middle pair is 2 and 3, giving 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::vector<Commit> synthetic_history(std::size_t count, std::size_t label_every) {
    struct Made {
        std::string id;
        std::vector<std::string> parents;
    };
    std::vector<Made> made;
    made.reserve(count);
    // The index in made of each branch's newest commit; -1 while the branch has none.
    std::vector<long> heads(51, -1);  // 0: main, 1..50: topics
    auto id_of = [](std::size_t i) {
        char text[41];
        // Eight hex digits scattered by the multiplication, then i in 32 digits: 40 in all plus
        // the terminator. The remainder keeps the first part at eight digits, and the second part
        // keeps the ids distinct; for i = 1 the id starts with 9e3779b1 and ends in 1.
        std::snprintf(text, sizeof text, "%08zx%032zx", i * 2654435761u % 4294967296u, i);
        return std::string(text);
    };
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t branch = i % 7 ? 0 : 1 + i % 50;
        Made m{id_of(i), {}};
        // A commit follows its branch's tip; a topic without one forks from main's tip. Commit 7
        // is the first on topic 8 and gets commit 6 as its parent.
        if (heads[branch] >= 0) m.parents.push_back(made[heads[branch]].id);
        else if (heads[0] >= 0) m.parents.push_back(made[heads[0]].id);
        // Makes a merge once the chosen topic has a commit. Commit 66 is on main and picks topic 1
        // + 6 = 7, whose tip is commit 56, so its parents are 65 and 56. The topic's tip stays, so
        // the topic can go on and be merged again.
        if (branch == 0 && i % 11 == 0) {
            std::size_t topic = 1 + (i / 11) % 50;
            if (heads[topic] >= 0) m.parents.push_back(made[heads[topic]].id);
        }
        // Done after the parents are chosen, or the commit would find itself as its own branch's
        // tip.
        heads[branch] = static_cast<long>(i);
        made.push_back(std::move(m));
    }
    // Written as git log would print it and parsed, so that the commits share one buffer as the
    // loader's do.
    std::string text;
    text.reserve(count * 160);
    for (std::size_t i = count; i-- > 0;) {
        const Made& m = made[i];
        text += m.id + "\x1e" + m.id.substr(0, 7) + "\x1e";
        for (std::size_t k = 0; k < m.parents.size(); ++k) text += (k ? " " : "") + m.parents[k];
        const std::string sep = "\x1e";
        std::string decoration;
        // Zero is ruled out before the remainder, which would otherwise divide by it. With 50,
        // commits 0, 50, 100 and so on get the labels.
        if (label_every && i % label_every == 0)
            decoration = "(refs/heads/topic" + std::to_string(i) + ", refs/remotes/origin/topic" + std::to_string(i) +
                         ", tag: refs/tags/v" + std::to_string(i) + ")";
        text += sep + "2024-01-01 12:00:00 +0000" + sep + "Bench" + sep + "b@example.com" + sep + decoration + sep;
        text += "c" + std::to_string(i);
        if (label_every) text += " ajusta as faixas do gráfico e o corte dos textos longos";
        text += "\n";
    }
    return parse_commit_lines(std::move(text));
}

}  // namespace quorvane::bench
