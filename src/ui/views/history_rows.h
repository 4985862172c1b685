#pragma once
// The rows of the history table: a scroll area of 19-point virtual rows (the uncommitted row, the
// loaded commits, the paging row), each with its graph cell, reference badges and texts, and their
// clicks and commit menu. Only the rows in view are built.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commit.h"
#include "engine/graph.h"
#include "engine/refs.h"
#include "paint/types.h"
#include "ui/views/history_view.h"

struct ImDrawList;

namespace quorvane {
struct Action;
struct Config;
struct RepoSnapshot;
struct RepoTab;
}  // namespace quorvane

namespace quorvane::ui {

inline constexpr float kHistoryRowHeight = 19.0f;

struct HistoryRowsInput {
    RepoTab& tab;
    paint::Rect rect;
    std::size_t row_count = 0;
    const std::vector<std::size_t>* filtered = nullptr;  // author-filter positions, or none
    bool has_uncommitted = false;
    const RepoSnapshot& snapshot;
    std::vector<Action>& actions;
    float graph_width = 80;
    HistoryColumnWidths column_widths;
    const Config& config;
};

// The scroll area; call inside the rows' child area.
void show_history_rows(const HistoryRowsInput& input);

bool is_ref_label_shown(const Config& config, const RefLabel& label);

// The vertical offset that puts row n about a third of the way down an area of height h.
float history_scroll_offset(std::size_t row, float area_height);
// Whether a list whose last frame laid out rows to this height can be scrolled to show `row`.
bool history_scroll_ready(float laid_out_height, std::size_t row_count, std::size_t row, float area_height);

// Where the badges of one row go. `measure` gives a text's width in the badge font.
struct PlannedBadge {
    std::size_t label = 0;  // index into the shown labels
    float x = 0;
    float text_width = 0;   // the name's room; less than its natural width when shortened
    bool shortened = false;
    std::optional<std::string> count;  // the ahead count of a local branch
    float extra = 0;                   // room of the count pill
};
struct BadgePlan {
    std::vector<PlannedBadge> badges;
    std::size_t left_out = 0;  // labels not drawn; "+n" goes at `end_x` when not zero
    float end_x = 0;           // after the last badge (before "+n")
};
BadgePlan plan_ref_badges(const std::vector<RefLabel>& shown, const RepoRefs& refs, float x, float limit,
                          const std::function<float(std::string_view)>& measure);

// The hover text of a commit row whose texts were cut: the labels but HEAD (when there are any),
// the subject, the author text, and the short date with the 7-character id.
std::string history_row_tooltip(const Commit& commit, std::string_view author, std::string_view short_date);

// One badge with its left edge at x, centred on cy; returns its width, 28 + text_width + extra.
float paint_ref_badges(ImDrawList* list, float x, float cy, float text_width, const RefLabel& label,
                       const std::optional<std::string>& count_text, float extra);

// One graph row in the graph cell of a row.
void paint_graph_cell(ImDrawList* list, const paint::Rect& row, const HistoryColumns& columns,
                      const GraphRow& graph_row, bool marks_working_copy);

}  // namespace quorvane::ui
