#pragma once
// The tab strip: the dark blue band below the title bar with one tab per entry of the App's tab
// list, the new-tab button, the drop-down list of all tabs and the bookmarks button. Every intent
// leaves as an Action.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/action.h"
#include "model/tabs.h"
#include "paint/types.h"

namespace quorvane::ui {

// "Nova aba" for a new-tab page, else the repository tab's name.
std::string tab_title(const Tab& tab);
// "2 ↓  1 ↑" of a repository tab's current branch; none before its first load, when the branch is
// not among its local branches, or when it is neither ahead nor behind.
std::optional<std::string> ahead_behind_text(const Tab& tab);

// Each tab's width: floor(desired × scale) with scale = min(1, (strip_width − 108) / sum).
std::vector<float> tab_widths(std::span<const float> desired, float strip_width);
// title width (13 points) + badge width + 52, within 98..240.
float desired_tab_width(float title_width, float badge_width);

void show_tab_strip(const paint::Rect& rect, const std::vector<Tab>& tabs, std::size_t active,
                    std::vector<Action>& actions);

}  // namespace quorvane::ui
