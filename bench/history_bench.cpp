// quorvane-bench history N: draws the history view of a synthetic snapshot of N commits (50
// long-lived branches merged again and again, labels on every 50th commit, an uncommitted row) in
// an offscreen frame of the toolkit and the painting layer, scrolled a page further every frame.
//   frame_cpu_ms     median CPU time of one frame: toolkit, view, text layout and tessellation
//   alloc_per_frame  median number of heap allocations in one frame
#include <imgui.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench.h"
#include "counters.h"
#include "engine/graph.h"
#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "shell/bridge.h"
#include "ui/kit/style.h"
#include "ui/views/history_view.h"

namespace quorvane::bench {

namespace {

template <class T>
T median_of(std::vector<T> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The toolkit's allocations go through the counted operator new.
void* counted_alloc(std::size_t size, void*) { return ::operator new(size); }
void counted_free(void* p, void*) { ::operator delete(p); }

constexpr float kWidth = 1366, kHeight = 740;

RepoTab synthetic_tab(std::size_t count) {
    RepoTab tab = new_repo_tab("/bench/history");
    RepoSnapshot snapshot;
    snapshot.commits = synthetic_history(count, 50);
    StatusEntry changed;
    changed.path = "f1.txt";
    changed.index_status = ' ';
    changed.worktree_status = 'M';
    snapshot.status.push_back(changed);
    const std::string head(snapshot.commits.front().id);
    snapshot.refs.head_commit = head;
    snapshot.refs.head_branch = "main";
    for (int k = 0; k < 50; ++k) {
        LocalBranch b;
        b.name = "topic" + std::to_string(k * 50);
        b.ahead = static_cast<std::uint32_t>(k % 4);
        snapshot.refs.local_branches.push_back(b);
    }
    snapshot.graph = build_commit_graph(snapshot.commits, std::vector<std::string>{head});
    snapshot.loaded_at = "2024-01-01 12:00:00 +0000";
    snapshot.has_more = true;
    tab.query.max_count = count;
    tab.snapshot = std::move(snapshot);
    tab.selection = HistorySelection::commit(head);
    return tab;
}

int run_history_bench(const std::vector<std::string>& args) {
    const std::size_t count = args.empty() ? 100000 : std::stoul(args[0]);
    if (count == 0) {
        std::fprintf(stderr, "usage: quorvane-bench history N (N > 0)\n");
        return 2;
    }
    RepoTab tab = synthetic_tab(count);
    Config config;
    std::vector<Action> actions;

    shell::Bridge bridge(4096, 1.0f);
    ImGui::SetAllocatorFunctions(counted_alloc, counted_free);
    shell::set_font_definitions(ui::interface_font_definitions());
    ui::apply_style(bridge.context());

    const paint::Rect view{{204, 113}, {kWidth, kHeight}};
    const std::size_t rows = count + 2;
    std::size_t page = 0;
    std::vector<double> times;
    std::vector<std::size_t> allocs;
    for (int frame = 0; frame < 400; ++frame) {
        // A page further each frame: the list's height is about 300 points, 15 rows.
        tab.scroll_to_row = (page * 15) % rows;
        ++page;
        const std::size_t allocs_before = allocation_count();
        const double start = thread_cpu_ms();
        bridge.begin_frame(1.0f, kWidth, kHeight, 1.0f / 60);
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({kWidth, kHeight});
        ImGui::Begin("bench", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        ui::show_history_view(view, tab, config, actions);
        ImGui::End();
        (void)bridge.end_frame();
        times.push_back(thread_cpu_ms() - start);
        allocs.push_back(allocation_count() - allocs_before);
        actions.clear();
    }
    // The first frames fill the glyph atlas.
    times.erase(times.begin(), times.begin() + 50);
    allocs.erase(allocs.begin(), allocs.begin() + 50);
    std::printf("commits: %zu\n", count);
    std::printf("lanes_max: %zu\n", tab.snapshot->graph.max_width());
    std::printf("frame_cpu_ms: %.3f\n", median_of(times));
    std::printf("alloc_per_frame: %zu\n", median_of(allocs));
    return 0;
}

const BenchRegistration registration("history", "N", run_history_bench);

}  // namespace

}  // namespace quorvane::bench
