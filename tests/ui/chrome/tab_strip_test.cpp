#include "ui/chrome/tab_strip.h"

#include <gtest/gtest.h>

#include "fixtures/frame_driver.h"
#include "ui/records.h"

namespace quorvane::ui {
namespace {

using paint::Shape;
using quorvane::testing::FrameDriver;

Tab repo_tab(const char* name, std::optional<std::pair<std::uint32_t, std::uint32_t>> ahead_behind = {},
             bool head_found = true) {
    auto tab = std::make_unique<RepoTab>(new_repo_tab(std::string("/r/") + name));
    if (ahead_behind) {
        tab->snapshot.emplace();
        LocalBranch b = testing::local_branch("main");
        b.ahead = ahead_behind->first;
        b.behind = ahead_behind->second;
        tab->snapshot->refs.local_branches = {b};
        tab->snapshot->refs.head_branch = head_found ? "main" : "gone";
    }
    return Tab{std::move(tab)};
}

TEST(TabStrip, TitlesAndBadges) {
    EXPECT_EQ(tab_title(Tab{new_tab_page_state()}), "Nova aba");
    EXPECT_FALSE(ahead_behind_text(Tab{new_tab_page_state()}).has_value());
    EXPECT_EQ(tab_title(repo_tab("quorvane")), "quorvane");
    struct Case {
        std::optional<std::pair<std::uint32_t, std::uint32_t>> ahead_behind;
        bool head_found;
        std::optional<std::string> badge;
    };
    const Case cases[] = {
        {std::nullopt, true, std::nullopt},  // not loaded yet
        {{{0, 0}}, true, std::nullopt},
        {{{1, 2}}, true, "2 \u2193  1 \u2191"},
        {{{3, 0}}, true, "3 \u2191"},
        {{{0, 4}}, true, "4 \u2193"},
        {{{1, 2}}, false, std::nullopt},  // the head branch is not a local branch
    };
    for (const Case& c : cases) EXPECT_EQ(ahead_behind_text(repo_tab("r", c.ahead_behind, c.head_found)), c.badge);
}

TEST(TabStrip, WidthsShrinkTogetherWhenTheyDoNotFit) {
    EXPECT_FLOAT_EQ(desired_tab_width(10, 0), 98);
    EXPECT_FLOAT_EQ(desired_tab_width(80.5f, 20), 152.5f);
    EXPECT_FLOAT_EQ(desired_tab_width(400, 0), 240);
    const float fit[] = {100.7f, 150.2f};
    EXPECT_EQ(tab_widths(fit, 400), (std::vector<float>{100, 150}));  // 250.9 <= 292: rounded down
    const float tight[] = {200, 200};
    EXPECT_EQ(tab_widths(tight, 308), (std::vector<float>{100, 100}));  // scaled by 0.5, below 98
    EXPECT_TRUE(tab_widths({}, 400).empty());
}

class TabStripFrames : public ::testing::Test {
protected:
    FrameDriver frames{800, 200};
    std::vector<Tab> tabs;
    std::size_t active = 0;
    std::vector<Action> actions;
    const paint::Rect rect{{0, 29}, {800, 53}};
    std::function<void()> body() {
        return [this] { show_tab_strip(rect, tabs, active, actions); };
    }
};

TEST_F(TabStripFrames, WithoutTabsTheNewTabButtonStartsAt12) {
    frames.click({13, 41}, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::NewTab>(actions[0].value).section, NewTabSection::Local);
    actions.clear();
    frames.click({11, 41}, body());
    EXPECT_TRUE(actions.empty());
    frames.click({800 - 20, 41}, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::ToggleBookmarks>(actions[0].value));
}

TEST_F(TabStripFrames, ClicksOnTabs) {
    tabs.push_back(repo_tab("a"));
    tabs.push_back(repo_tab("b"));
    tabs.push_back(Tab{new_tab_page_state()});
    // Each tab is 98 wide (short titles) starting at 8, with a 2-point gap.
    const float first = 8 + 40, second = 8 + 98 + 40, third = 8 + 196 + 40;
    frames.click({first, 41}, body());  // the active tab: nothing
    EXPECT_TRUE(actions.empty());
    frames.click({second, 41}, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::SelectTab>(actions[0].value).index, 1u);
    actions.clear();

    // A middle click closes any tab without selecting it.
    frames.middle_click({third, 41}, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::CloseTabAt>(actions[0].value).index, 2u);
    actions.clear();
    frames.middle_click({first, 41}, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::CloseTabAt>(actions[0].value).index, 0u);
    actions.clear();

    // The close button of the active tab, 12 points before its right edge.
    frames.click({8 + 96 - 12, 41}, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::CloseTabAt>(actions[0].value).index, 0u);
    actions.clear();

    // The context menu: "Fechar", then "Fechar as outras" one 21-point entry below.
    frames.right_click({second, 41}, body());
    float first_entry = 0;
    for (float dy = 2; dy < 40 && actions.empty(); dy += 2) {
        first_entry = 41 + dy;
        frames.click({second + 20, first_entry}, body());
    }
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::CloseTabAt>(actions[0].value).index, 1u);
    actions.clear();
    frames.right_click({second, 41}, body());
    frames.click({second + 20, first_entry + 21}, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::CloseOtherTabs>(actions[0].value).index, 1u);
}

// A hand's press: the pointer may come straight from another item in the press's own frame, and
// the button may stay down for frames before it is released.
TEST_F(TabStripFrames, APressSelectsTheTabHoweverThePointerCameAndHowLongItIsHeld) {
    tabs.push_back(repo_tab("a"));
    tabs.push_back(repo_tab("b"));
    const ImVec2 first{8 + 40, 41}, second{8 + 98 + 40, 41}, away{-1000, -1000};
    struct Case {
        ImVec2 from;  // the pointer in the frame before the press
        int held;     // frames with the button down after the press's own
    };
    const Case cases[] = {{second, 0}, {second, 6}, {away, 0}, {away, 6}, {first, 0}, {first, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.x << " held " << c.held);
        actions.clear();
        frames.pause(body());
        frames.frame(c.from, false, body());
        for (int i = 0; i <= c.held; ++i) frames.frame(second, true, body());
        frames.frame(second, false, body());
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(std::get<Action::SelectTab>(actions[0].value).index, 1u);
    }
    // The active tab's close button still takes a press over both.
    actions.clear();
    frames.pause(body());
    const ImVec2 close{8 + 96 - 12, 41};
    frames.frame(first, false, body());
    for (int i = 0; i < 4; ++i) frames.frame(close, true, body());
    frames.frame(close, false, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::CloseTabAt>(actions[0].value).index, 0u);
}

TEST_F(TabStripFrames, TabListSelectsEvenTheActiveTab) {
    tabs.push_back(repo_tab("alpha"));
    tabs.push_back(repo_tab("beta"));
    // The list button sits after the new-tab button: 8 + 2 × 98 + 4 + 24 + 4.
    const float list_x = 8 + 196 + 4 + 24 + 4 + 13;
    frames.click({list_x, 41}, body());
    EXPECT_TRUE(actions.empty());
    // The first entry of the open list is the active tab.
    for (float dy = 14; dy < 40 && actions.empty(); dy += 2) {
        frames.frame({list_x + 10, 41 + dy}, false, body());
        frames.frame({list_x + 10, 41 + dy}, true, body());
        frames.frame({list_x + 10, 41 + dy}, false, body());
    }
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::SelectTab>(actions[0].value).index, 0u);
}

TEST_F(TabStripFrames, ActiveTabJoinsTheAreaBelow) {
    tabs.push_back(repo_tab("a", {{1, 2}}));
    tabs.push_back(repo_tab("b"));
    const auto shapes = frames.frame(body());
    std::vector<Shape::Rectangle> tab_shapes;
    for (const auto& s : shapes)
        if (auto* r = std::get_if<Shape::Rectangle>(&s.value); r && r->stroke.width == 1) tab_shapes.push_back(*r);
    ASSERT_EQ(tab_shapes.size(), 2u);
    EXPECT_FLOAT_EQ(tab_shapes[0].rect.max.y, 53);
    EXPECT_FLOAT_EQ(tab_shapes[1].rect.max.y, 52);
    EXPECT_EQ(tab_shapes[0].fill, (paint::Srgba8{0xf5, 0xf5, 0xf5, 0xff}));
    EXPECT_EQ(tab_shapes[1].fill, (paint::Srgba8{0xe4, 0xe4, 0xe4, 0xff}));
    const auto drawn = quorvane::testing::texts_of(shapes);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "2 \u2193  1 \u2191"), drawn.end());
}

}  // namespace
}  // namespace quorvane::ui
