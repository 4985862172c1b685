#pragma once
// The history view of a repository tab: the filter bar, the commit table with its graph, and below
// a split bar the selected commit's details or, for the uncommitted row, the working-copy lists.
// It changes the tab's query, filter texts and selection requests and the configuration's split;
// every other intent is appended as an Action.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commit.h"
#include "paint/text/fonts.h"
#include "paint/types.h"

namespace quorvane {
struct Action;
struct Config;
struct RepoSnapshot;
struct RepoTab;
}  // namespace quorvane

namespace quorvane::ui {

// The five cells of a table row or of the header, each spanning the row's height.
struct HistoryColumns {
    paint::Rect graph, description, date, author, commit;
};

// The widths of the widest short date and of the widest seven-character id in any of the fonts.
struct CellTextWidths {
    float date = 0, id = 0;
};
CellTextWidths measure_cell_texts(std::initializer_list<paint::FontSpec> fonts);

// The widths of the date and commit columns: the fixed ones, widened where the widest short date
// or a seven-character id does not fit in the fonts of the rows.
struct HistoryColumnWidths {
    float date = 116, commit = 60;
};
HistoryColumnWidths measure_history_column_widths(const paint::FontSpec& body, const paint::FontSpec& bold);

// The strip at the right of the table that its scroll bar takes, drawn or not: the header and the
// rows lay out their columns left of it, so they line up whether the bar shows or not.
inline constexpr float kHistoryScrollStrip = 10.0f;

HistoryColumns compute_history_columns(const paint::Rect& row, float graph_width,
                                       const HistoryColumnWidths& widths = {});

// The graph column's width for the widest graph row (in lanes; none without graph rows) in a view
// of the given width.
float history_graph_width(std::optional<std::size_t> widest_row, float view_width);

// The bands of the view from the top; `rows` starts one point below the header's rule.
struct HistoryLayout {
    paint::Rect filter_bar, header, rows, splitter, lower;
    float list_height = 0;  // from the header's top to the split bar
};
HistoryLayout compute_history_layout(const paint::Rect& rect, float history_fraction);
// The stored fraction while the split bar is dragged to pointer y.
float dragged_history_fraction(const paint::Rect& rect, float pointer_y);

// `lower_filter` is already trimmed and lower-cased.
bool matches_author_filter(std::string_view lower_filter, const Commit& commit);

// The positions of the commits that the author filter keeps, in list order. Kept for the last
// snapshot and filter asked about, so that a frame does not walk the whole list again.
const std::vector<std::size_t>& author_filter_indices(const RepoSnapshot& snapshot, const std::string& lower_filter);

// What "Ir para:" does with the typed text: ShowCommit of the first loaded commit whose id starts
// with it, or ShowError; none for a blank text.
std::optional<Action> goto_commit_action(const RepoSnapshot* snapshot, std::string_view typed);

// What ArrowDown (+1) or ArrowUp (-1) does: ShowCommit of the neighbouring loaded commit; none
// without commits or when the selected commit is not listed.
std::optional<Action> arrow_key_action(const RepoTab& tab, int delta);

// The filter bar's left part (branch combo, remote branches, order, spinner) and its right part
// (author filter and "Ir para:"), in the current window.
void show_history_options(RepoTab& tab, std::vector<Action>& actions);
// Returns whether the branch filter changed this frame.
bool show_branch_filter_combo(RepoTab& tab);
void show_history_goto(const RepoSnapshot* snapshot, std::string& author_filter, std::string& goto_text,
                       std::vector<Action>& actions);

void show_history_view(const paint::Rect& rect, RepoTab& tab, Config& config, std::vector<Action>& actions);

}  // namespace quorvane::ui
