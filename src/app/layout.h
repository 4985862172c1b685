#pragma once
// Where the window's bands and columns go, computed every frame from the panel's rectangle.
#include <imgui.h>

namespace quorvane {

struct LayoutRect {
    ImVec2 min;
    ImVec2 max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
};

struct MainLayout {
    LayoutRect title_bar;
    LayoutRect tab_strip;
    bool bookmarks_shown = false;
    LayoutRect bookmarks;
    LayoutRect content;
    LayoutRect toolbar;
    LayoutRect sidebar;
    LayoutRect splitter;
    LayoutRect view;
};

MainLayout compute_main_layout(LayoutRect panel, bool show_bookmarks, float sidebar_width);

// The stored sidebar width while its splitter is dragged to pointer x.
float dragged_sidebar_width(float pointer_x, float panel_left);

}  // namespace quorvane
