// The main layout and the start-up splash.
#include "app/layout.h"

#include <algorithm>

#include "app/app.h"
#include "model/bookmarks.h"
#include "ui/chrome/chrome.h"
#include "ui/kit/marks.h"
#include "ui/chrome/sidebar.h"
#include "ui/chrome/tab_strip.h"
#include "ui/chrome/toolbar.h"
#include "ui/kit/style.h"
#include "ui/views/history_view.h"
#include "ui/views/search_view.h"
#include "ui/views/status_view.h"
#include "ui/sources/bookmarks_panel.h"
#include "ui/sources/new_tab_page.h"

namespace quorvane {

// The title bar and tab strip span the full width at the top. Below them the bookmarks column is
// cut from the right edge, and toolbar, sidebar, splitter and view divide the content rectangle
// that is left. With bookmarks hidden, their rectangle keeps its default value, so check
// bookmarks_shown before using it.
MainLayout compute_main_layout(LayoutRect panel, bool show_bookmarks, float sidebar_width) {
    const float x0 = panel.min.x, y0 = panel.min.y, x1 = panel.max.x, y1 = panel.max.y;
    const float w = x1 - x0;
    MainLayout l;
    const float tabs_y = y0 + ui::kTitleBarHeight, toolbar_y = tabs_y + ui::kTabStripHeight;
    const float body_y = toolbar_y + ui::kToolbarHeight;
    l.title_bar = {{x0, y0}, {x1, tabs_y}};
    l.tab_strip = {{x0, tabs_y}, {x1, toolbar_y}};
    l.bookmarks_shown = show_bookmarks;
    float xr = x1;
    if (show_bookmarks) {
        // 40% of the panel, up to 320: a panel 700 wide gives 280, and from 800 on the column
        // stays at 320.
        const float b = std::min(0.4f * w, 320.f);
        l.bookmarks = {{x1 - b, toolbar_y}, {x1, y1}};
        xr = x1 - b;
    }
    l.content = {{x0, toolbar_y}, {xr, y1}};
    l.toolbar = {{x0, toolbar_y}, {xr, body_y}};
    // The stored width is an upper limit: the sidebar also stays within 40% of the content, and
    // neither bound falls below the minimum. With content 680 wide the share is 272, so a stored
    // 300 is laid out as 272 if the minimum is no larger than that.
    const float s =
        std::min(std::max(0.4f * (xr - x0), ui::kSidebarMinWidth), std::max(sidebar_width, ui::kSidebarMinWidth));
    l.sidebar = {{x0, body_y}, {x0 + s, y1}};
    l.splitter = {{x0 + s, body_y}, {x0 + s + ui::kSplitterWidth, y1}};
    l.view = {{x0 + s + ui::kSplitterWidth, body_y}, {xr, y1}};
    return l;
}

// Clamps to the fixed limits alone. The 40% share is applied by compute_main_layout, so a wide
// stored value takes effect again once the content grows.
float dragged_sidebar_width(float pointer_x, float panel_left) {
    return std::clamp(pointer_x - panel_left, ui::kSidebarMinWidth, ui::kSidebarMaxWidth);
}

namespace {

void fill(ImDrawList* draw, const LayoutRect& r, ImU32 colour) { draw->AddRectFilled(r.min, r.max, colour); }

}  // namespace

void show_central_layout(App& app, std::vector<Action>& actions) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    const MainLayout l = compute_main_layout({pos, {pos.x + size.x, pos.y + size.y}}, app.config.show_bookmarks,
                                             app.config.sidebar_width);

    const auto rect = [](const LayoutRect& r) { return paint::Rect{{r.min.x, r.min.y}, {r.max.x, r.max.y}}; };
    if (app.control) ui::show_title_bar(rect(l.title_bar), active_repo_tab(app), app.config, actions, *app.control);
    ui::show_tab_strip(rect(l.tab_strip), app.tabs, app.active_tab, actions);

    std::vector<std::filesystem::path> open_paths;
    for (auto& entry : app.tabs)
        if (auto* repo = as_repo_tab(entry)) open_paths.push_back(repo->path);
    // The overviews of the bookmarks shown: the list of paths is built only when a worker would start.
    if (l.bookmarks_shown) {
        request_bookmark_overviews(app.overview, app.request_repaint, app.config, app.bookmarks_panel.cache);
        ui::show_bookmarks_panel(rect(l.bookmarks), app.bookmark_search, app.bookmarks_panel, open_paths,
                                 app.overview.overviews, app.config, actions);
    }

    // With no tabs, or an index past the last one, the title bar, tab strip and bookmarks are all
    // there is to show; the code below indexes app.tabs and relies on this check.
    if (app.active_tab >= app.tabs.size()) return;
    RepoTab* tab = active_repo_tab(app);
    if (!tab) {
        if (auto* page = as_new_tab_page(app.tabs[app.active_tab])) {
            if (page->section == NewTabSection::Local)
                request_bookmark_overviews(app.overview, app.request_repaint, app.config, page->local_list.cache);
            ui::show_new_tab_page(rect(l.content), *page, app.config, open_paths, app.overview.overviews,
                                  app.remote_listings, actions);
        }
        return;
    }

    ui::show_toolbar(rect(l.toolbar), tab, actions);
    ui::show_sidebar(rect(l.sidebar), *tab, actions);
    // The error page replaces the view only while there is no snapshot; a tab that has one keeps
    // its view even with load_error set.
    if (tab->load_error && !tab->snapshot) {
        fill(draw, l.view, ui::toolkit_colour(ui::kContentBackground));
        const paint::Rect view = rect(l.view);
        ui::show_repo_error_page({{view.min.x + 20.f, view.min.y + 20.f}, {view.max.x - 20.f, view.max.y - 20.f}},
                                 *tab->load_error, actions);
    } else if (tab->view == ViewMode::History) {
        ui::show_history_view(rect(l.view), *tab, app.config, actions);
    } else if (tab->view == ViewMode::Search) {
        ui::show_search_view(rect(l.view), *tab, app.config, actions);
    } else if (tab->view == ViewMode::Status) {
        ui::show_status_view(rect(l.view), *tab, app.config, actions);
    }

    // The width is stored after the other parts have been placed, so a drag moves the sidebar at
    // the next call. pos.x is the left edge the layout started from.
    if (auto p = ui::show_splitter(rect(l.splitter), "sidebar-split", true))
        app.config.sidebar_width = dragged_sidebar_width(p->x, pos.x);
}

void paint_start_splash(ImDrawList* draw, ImVec2 min, ImVec2 max) {
    draw->AddRectFilled(min, max, ui::toolkit_colour(ui::kSplashBackdrop));
    const ImVec2 c{(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f};
    // A 370 by 235 card around the centre. The 68 by 68 mark is centred 22 above the middle,
    // covering c.y - 56 to c.y + 12, which keeps it above the title's anchor at c.y + 44.
    draw->AddRectFilled({c.x - 185, c.y - 117.5f}, {c.x + 185, c.y + 117.5f}, ui::toolkit_colour(ui::kChromeBlue), 3.f);
    ui::ShapeList mark;
    ui::paint_app_mark(mark, paint::Rect::from_center_size({c.x, c.y - 22}, {68, 68}), true);
    ui::add_shapes(draw, mark);
    ui::add_centred_text(draw, "Quorvane", paint::FontSpec{ui::kSplashTitleTextSize, paint::FontFamily::proportional()},
                         ui::kSplashTitle, {c.x, c.y + 44});
}

}  // namespace quorvane
