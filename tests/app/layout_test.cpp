/*
 * Checks the window's layout at two levels. The first tests call the functions that compute the
 * rectangles and the dragged sidebar's width, with plain numbers and no App. The last draws the
 * central layout in test frames and follows the overview load that the first frame starts.
 */
#include "app/layout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/test_app.h"
#include "fixtures/frame_driver.h"

namespace quorvane {
namespace {

TEST(MainLayout, BandsAndColumns) {
    struct Case {
        float width;
        bool bookmarks;
        float stored_sidebar;
        float content_right;
        float sidebar_width;
    };
    // At 900 wide the panel's 320 leaves 580, and 40 % of that is 232: a stored 207 stays, a
    // stored 400 is cut to 232.
    const Case cases[] = {
        {900, true, 207, 580, 207},    // panel min(360, 320) = 320
        {900, true, 400, 580, 232},    // at most 40 % of the content area
        {1366, false, 100, 1366, 150},  // never under 150
        {1366, false, 600, 1366, 546.4f},
        {300, false, 207, 300, 150},    // 40 % would be 120: still 150
    };
    for (const auto& c : cases) {
        const auto l = compute_main_layout({{0, 0}, {c.width, 740}}, c.bookmarks, c.stored_sidebar);
        EXPECT_FLOAT_EQ(l.content.max.x, c.content_right) << c.width;
        EXPECT_FLOAT_EQ(l.sidebar.width(), c.sidebar_width) << c.width << " " << c.stored_sidebar;
        EXPECT_FLOAT_EQ(l.title_bar.max.x, c.width);  // the top bands span the whole window
        EXPECT_FLOAT_EQ(l.tab_strip.max.x, c.width);
        EXPECT_FLOAT_EQ(l.splitter.min.x, l.sidebar.max.x);
        EXPECT_FLOAT_EQ(l.view.min.x, l.sidebar.max.x + 4);
        EXPECT_FLOAT_EQ(l.view.max.x, c.content_right);
        EXPECT_EQ(l.bookmarks_shown, c.bookmarks);
    }
    // An origin away from zero shows that the bands are offset by the window's corner: from 20,
    // heights of 29, 24 and 60 end at 49, 73 and 133.
    const auto l = compute_main_layout({{10, 20}, {1010, 760}}, false, 207);
    EXPECT_FLOAT_EQ(l.title_bar.max.y, 49);
    EXPECT_FLOAT_EQ(l.tab_strip.max.y, 73);
    EXPECT_FLOAT_EQ(l.toolbar.max.y, 133);
    EXPECT_FLOAT_EQ(l.view.min.y, 133);
    EXPECT_FLOAT_EQ(l.view.max.y, 760);
}

// The second number is taken from the first, then held between 150 and 480: 310 - 10 gives 300, 50
// - 10 is raised to 150, and 890 is cut to 480.
TEST(MainLayout, DraggedSidebarIsClamped) {
    EXPECT_FLOAT_EQ(dragged_sidebar_width(50, 10), 150);
    EXPECT_FLOAT_EQ(dragged_sidebar_width(310, 10), 300);
    EXPECT_FLOAT_EQ(dragged_sidebar_width(900, 10), 480);
}

// The layout, not the panels it draws, asks for the overviews of the bookmarks shown: once, and
// not again while they are fresh.
TEST(MainLayout, TheBookmarksShownGetTheirOverviewsOnceWhileFresh) {
    testing::TempDir dir;
    dir.write("alpha/notes.txt", "x");
    testing::TestApp app;
    app->config.show_bookmarks = true;
    app->config.bookmarks = {{"alpha", dir / "alpha", ""}};
    quorvane::testing::FrameDriver frames;
    std::vector<Action> actions;
    const auto body = [&] { show_central_layout(*app, actions); };
    frames.frame(body);
    ASSERT_TRUE(app->overview.started);
    // Results are taken in on this thread by drain_overviews, for some 15 seconds at most.
    for (int i = 0; i < 3000 && app->overview.running(); ++i) {
        drain_overviews(app->overview);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Overviews are keyed by the path's native text.
    EXPECT_EQ(app->overview.overviews.count((dir / "alpha").native()), 1u);
    const auto started = app->overview.started;
    frames.frame(body);
    // An unchanged start mark shows that the second frame began no new load.
    EXPECT_EQ(app->overview.started, started);
    EXPECT_FALSE(app->overview.running());
}

}  // namespace
}  // namespace quorvane
