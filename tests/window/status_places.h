#pragma once
// Where the status view's lists sit in the window, from the main layout and the view's measures
// (default sidebar width and split), for tests that click its rows.
#include <cmath>
#include <optional>

#include "app/layout.h"
#include "fixtures/window_driver.h"
#include "model/config.h"
#include "ui/views/commit_panel.h"
#include "ui/views/file_lists.h"

namespace quorvane::testing {

struct StatusPlaces {
    LayoutRect view;
    float lists_top = 0, panel_top = 0, split = 0, unstaged_top = 0;
    float row_offset = 0;  // from a list's top to the middle of its first row
};

inline std::optional<StatusPlaces> status_places(const Probe& probe) {
    const auto* frame = probe.window("central-panel");
    if (!frame) return std::nullopt;
    StatusPlaces p;
    p.view = compute_main_layout({{0, 0}, {frame->rect.x1, frame->rect.y1}}, false, default_config().sidebar_width).view;
    p.lists_top = p.view.min.y + 27;
    p.panel_top = p.view.max.y - ui::kCommitPanelHeight;
    p.split = std::round(p.view.min.x + default_config().details_fraction * p.view.width());
    p.unstaged_top = p.lists_top + std::round((p.panel_top - p.lists_top) / 2);
    p.row_offset = ui::kListHeaderHeight + 1 + ui::kFileRowHeight / 2;
    return p;
}

}  // namespace quorvane::testing
