// quorvane-bench diffview [LINES]: a diff of LINES lines (20,000 by default) in the diff panel,
// drawn in frames of the real toolkit and painting layer without a window, scrolled down by a page
// per frame (back to the top at the end).
//   frame_cpu_ms      median CPU time of one frame: toolkit frame, panel, text layout, tessellation
//   alloc_per_frame   median number of heap allocations in one such frame
//   alloc_per_frame_at_rest  the same while the page stays where it is (every text laid out before)
//   heap_growth_bytes heap in use after the last frame minus after the first steady one
#include <imgui.h>
#include <imgui_internal.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "bench.h"
#include "counters.h"
#include "model/action.h"
#include "model/config.h"
#include "model/tab_details.h"
#include "shell/bridge.h"
#include "ui/kit/style.h"
#include "ui/views/diff_panel.h"


namespace quorvane::bench {

namespace {

constexpr float kWidth = 1366, kHeight = 740;

// A C++-looking change: runs of context, removed and added lines in hunks of about 400 lines.
Diff make_diff(std::size_t lines) {
    static const char* texts[] = {
        "    for (std::size_t i = 0; i < rows.size(); ++i) { total += rows[i].width; }",
        "    const std::string name = \"linha de exemplo\"; // um comentário",
        "\treturn static_cast<int>(value) + offset;  ",
        "class DiffPanel : public Widget {",
        "    if (selected && !hovered) paint(list, rect, colour);",
        "}",
        "",
        "    auto result = build_hunk_patch(diff, index, selection, reverse);",
    };
    Diff diff;
    diff.header = {"diff --git a/src/big.cpp b/src/big.cpp", "index 0123456..89abcde 100644", "--- a/src/big.cpp",
                   "+++ b/src/big.cpp"};
    std::uint32_t old_line = 1, new_line = 1;
    std::size_t made = 0;
    while (made < lines) {
        DiffHunk hunk;
        hunk.old_start = old_line;
        hunk.new_start = new_line;
        for (std::size_t i = 0; i < 400 && made < lines; ++i, ++made) {
            DiffLine line;
            line.text = std::string(texts[made % std::size(texts)]) + " // " + std::to_string(made);
            switch (made % 7) {
                case 2:
                case 3: line.kind = DiffLineKind::Removed; line.old_line = old_line++; break;
                case 4: line.kind = DiffLineKind::Added; line.new_line = new_line++; break;
                default:
                    line.kind = DiffLineKind::Context;
                    line.old_line = old_line++;
                    line.new_line = new_line++;
            }
            hunk.lines.push_back(std::move(line));
        }
        old_line += 20;
        new_line += 20;
        diff.hunks.push_back(std::move(hunk));
    }
    return diff;
}

// The panel's scroll area: the child window with the tallest content.
ImGuiWindow* scroll_area() {
    ImGuiWindow* best = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if ((w->Flags & ImGuiWindowFlags_ChildWindow) && (!best || w->ContentSize.y > best->ContentSize.y)) best = w;
    return best;
}

int run_diffview_bench(const std::vector<std::string>& args) {
    const std::size_t lines = args.empty() ? 20000 : std::strtoul(args[0].c_str(), nullptr, 10);
    if (lines == 0) {
        std::fprintf(stderr, "LINES must be a positive number\n");
        return 2;
    }
    shell::Bridge bridge(4096, 1.0f);
    shell::set_font_definitions(ui::interface_font_definitions());
    ui::apply_style(bridge.context());

    DiffSlot slot;
    install_diff(slot, "src/big.cpp", U'M', make_diff(lines));
    Config config;
    std::vector<Action> actions;

    constexpr int kFrames = 400, kWarmup = 50, kAtRest = 20;
    std::vector<double> times;
    std::vector<std::size_t> counts;
    std::size_t heap_at_warmup = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        const std::size_t allocations_before = allocation_count();
        const double start = thread_cpu_ms();
        bridge.begin_frame(1.0f, kWidth, kHeight, 1.0f / 60);
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({kWidth, kHeight});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
        ImGui::Begin("bench", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
        ImGui::PopStyleVar();
        ui::show_diff_panel({{0, 0}, {kWidth, kHeight}}, "status-diff", slot, ui::DiffMode::WorkingTree, config,
                            actions);
        ImGui::End();
        shell::FrameOutput out = bridge.end_frame();
        (void)out;
        times.push_back(thread_cpu_ms() - start);
        counts.push_back(allocation_count() - allocations_before);
        if (ImGuiWindow* area = scroll_area(); area && frame < kFrames - kAtRest) {
            const float page = area->InnerRect.GetHeight();
            const float next = area->Scroll.y + page > area->ScrollMax.y ? 0.0f : area->Scroll.y + page;
            ImGui::SetScrollY(area, next);
        }
        if (frame == kWarmup) heap_at_warmup = mallinfo2().uordblks;
    }
    const long long growth = static_cast<long long>(mallinfo2().uordblks) - static_cast<long long>(heap_at_warmup);
    std::vector<double> steady_times(times.begin() + kWarmup, times.end() - kAtRest);
    std::vector<std::size_t> steady_counts(counts.begin() + kWarmup, counts.end() - kAtRest);
    std::vector<std::size_t> rest_counts(counts.end() - kAtRest / 2, counts.end());
    std::nth_element(rest_counts.begin(), rest_counts.begin() + rest_counts.size() / 2, rest_counts.end());
    std::nth_element(steady_times.begin(), steady_times.begin() + steady_times.size() / 2, steady_times.end());
    std::nth_element(steady_counts.begin(), steady_counts.begin() + steady_counts.size() / 2, steady_counts.end());
    std::printf("frame_cpu_ms: %.3f\n", steady_times[steady_times.size() / 2]);
    std::printf("alloc_per_frame: %zu\n", steady_counts[steady_counts.size() / 2]);
    std::printf("alloc_per_frame_at_rest: %zu\n", rest_counts[rest_counts.size() / 2]);
    std::printf("heap_growth_bytes: %lld\n", growth);
    return 0;
}

const BenchRegistration registration("diffview", "[LINES]", run_diffview_bench);

}  // namespace

}  // namespace quorvane::bench
