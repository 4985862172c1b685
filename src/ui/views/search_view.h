#pragma once
// The search view of a repository tab: the search bar, the table of the commits found, and below
// a split bar the details of the selected result. The search itself runs when the view appends
// Action::RunSearch.
#include <vector>

#include "engine/commit.h"
#include "paint/types.h"

namespace quorvane {
struct Action;
struct Config;
struct RepoTab;
}  // namespace quorvane

namespace quorvane::ui {

// The result table's columns from the view's left edge: description, date, author, commit.
struct SearchColumns {
    float description = 0, date = 116, author = 110, commit = 64;
};
// The date and commit columns grow to the least widths given (the widest texts' need).
SearchColumns compute_search_columns(float view_width, float min_date = 0, float min_commit = 0);

// The text field, "Procurar em:" and the mode combo, in the current window.
void show_search_bar(RepoTab& tab, float width, std::vector<Action>& actions);

void show_search_view(const paint::Rect& rect, RepoTab& tab, Config& config, std::vector<Action>& actions);

}  // namespace quorvane::ui
