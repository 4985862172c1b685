/*
 * Exercises the toolbar and the diff options button, partly through pure functions and partly by
 * running frames with scripted clicks. The plain tests call toolbar_counts and
 * toolbar_right_group_offset directly. The fixture tests draw show_toolbar through a FrameDriver,
 * then read either the shapes a frame returned or the actions that clicks appended. A tab without
 * a snapshot stands for a repository not loaded yet, so most tests emplace one first. Click
 * positions are fixed x values that depend on the window width.
 */
#include "ui/chrome/toolbar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "fixtures/frame_driver.h"
#include "ui/records.h"
#include "ui/views/diff_panel.h"

namespace quorvane::ui {
namespace {

using paint::Shape;
using paint::Srgba8;
using quorvane::testing::FrameDriver;
using quorvane::testing::texts_of;

TEST(Toolbar, CountsOfTheCurrentBranch) {
    EXPECT_FALSE(toolbar_counts(nullptr).enabled);
    RepoTab tab = new_repo_tab("/r");
    EXPECT_FALSE(toolbar_counts(&tab).enabled);  // before the first load

    tab.snapshot.emplace();
    LocalBranch main = testing::local_branch("main");
    main.ahead = 2;
    main.behind = 5;
    // A longer name that begins with "main", listed first and with its own count: matching by
    // prefix or taking the first branch would give 9 ahead instead of 2.
    LocalBranch other = testing::local_branch("mainline");
    other.ahead = 9;
    tab.snapshot->refs.local_branches = {other, main};
    tab.snapshot->status = {testing::status_entry("a"), testing::status_entry("b"), testing::status_entry("c")};
    tab.snapshot->refs.head_branch = "main";
    ToolbarCounts c = toolbar_counts(&tab);
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.changed, 3u);
    EXPECT_EQ(c.behind, 5u);
    EXPECT_EQ(c.ahead, 2u);

    // Without a head branch there is nothing to look up, so ahead and behind fall to 0, while the
    // changed count comes from the status list and stays at 3.
    tab.snapshot->refs.head_branch.reset();  // detached
    c = toolbar_counts(&tab);
    EXPECT_EQ(c.behind, 0u);
    EXPECT_EQ(c.ahead, 0u);
    EXPECT_EQ(c.changed, 3u);
}

// The offset is the width less 283, but at least 625: 1000 gives 717, 908 gives exactly 625, and
// 700 would give 417 and is held at 625.
TEST(Toolbar, RightGroupKeepsClearOfTheLeftOne) {
    EXPECT_FLOAT_EQ(toolbar_right_group_offset(700), 625);
    EXPECT_FLOAT_EQ(toolbar_right_group_offset(908), 625);
    EXPECT_FLOAT_EQ(toolbar_right_group_offset(1000), 717);
}

// The window and the bar are both 1000 wide, which puts the right group at 717, the base of the x
// values used below. The body reads the tab anew in each frame, so changes between clicks take
// effect. Actions pile up until a test clears them.
class ToolbarFrames : public ::testing::Test {
protected:
    FrameDriver frames{1000, 200};
    RepoTab tab = new_repo_tab("/r");
    std::vector<Action> actions;
    const paint::Rect rect{{0, 0}, {1000, 60}};
    std::function<void()> body() {
        return [this] { show_toolbar(rect, &tab, actions); };
    }
};

TEST_F(ToolbarFrames, DisabledUntilTheFirstLoad) {
    auto shapes = frames.click({28, 30}, body());
    EXPECT_TRUE(actions.empty());
    // The frame comes from a click on the first button, yet no rectangle may have this pale blue
    // fill, and every text must be drawn in the disabled grey.
    for (const auto& s : shapes) {
        if (auto* r = std::get_if<Shape::Rectangle>(&s.value)) {
            EXPECT_NE(r->fill, (Srgba8{0xe8, 0xf2, 0xfc, 0xff}));
        }
        if (auto* t = std::get_if<Shape::Text>(&s.value)) {
            EXPECT_EQ(t->fallback_colour, (Srgba8{0x96, 0x96, 0x96, 0xff}));
        }
    }
    // An empty snapshot is enough to enable the buttons; the same click now yields an action.
    tab.snapshot.emplace();
    shapes = frames.click({28, 30}, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::ShowView>(actions[0].value).view, ViewMode::Status);
}

TEST_F(ToolbarFrames, ButtonsAndBadges) {
    tab.snapshot.emplace();
    tab.snapshot->status.resize(1000);
    // "origin" is second on purpose: the fetch dialog must prefer it over the first remote in the
    // list.
    tab.snapshot->refs.remotes = {testing::remote("upstream"), testing::remote("origin")};
    const auto drawn = texts_of(frames.frame(body()));
    for (const char* label : {"Commit", "Puxar", "Enviar", "Buscar", "Ramo", "Mesclar", "Guardar", "Descartar",
                              "Etiqueta", "Git Flow", "Remoto", "Terminal", "Arquivos", "Ajustes"})
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), label), drawn.end()) << label;
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "1000"), drawn.end());  // no thousands separator

    // Buscar, Mesclar, Guardar, then the right group from 717: Remoto, Terminal, Arquivos.
    for (float x : {218.f, 357.f, 443.f, 717.f + 82, 717.f + 137, 717.f + 192}) frames.click({x, 30}, body());
    // Each click appends one action, so the indexes below follow the order of the x values above.
    ASSERT_EQ(actions.size(), 6u);
    const auto& fetch = std::get<Dialog::Fetch>(std::get<Action::OpenDialog>(actions[0].value).dialog->kind);
    EXPECT_EQ(fetch.remote, "origin");
    EXPECT_TRUE(fetch.all_remotes);
    EXPECT_EQ(fetch.prune, RememberedChoice::Unset);
    EXPECT_EQ(fetch.tags, RememberedChoice::Unset);
    const auto& merge = std::get<Dialog::Merge>(std::get<Action::OpenDialog>(actions[1].value).dialog->kind);
    EXPECT_TRUE(merge.target.empty());
    EXPECT_TRUE(merge.commit_now);
    EXPECT_TRUE(std::holds_alternative<Dialog::Stash>(std::get<Action::OpenDialog>(actions[2].value).dialog->kind));
    EXPECT_FALSE(std::get<Action::OpenOnWeb>(actions[3].value).remote.has_value());
    EXPECT_TRUE(std::holds_alternative<Action::OpenRepoTerminal>(actions[4].value));
    EXPECT_TRUE(std::holds_alternative<Action::ShowRepoFolder>(actions[5].value));
}

TEST_F(ToolbarFrames, LabelsNeverTouch) {
    tab.snapshot.emplace();
    // Wide, and so narrow that the right group meets the left one.
    for (const float width : {1366.f, 1000.f, 700.f}) {
        // The fixture's driver is fixed at 1000 wide, so each width needs its own.
        FrameDriver narrow{width, 200};
        const paint::Rect bar{{0, 0}, {width, 60}};
        std::vector<std::pair<float, float>> spans;  // the labels' left and right edges, in order
        for (const Shape& s : narrow.frame([&] { show_toolbar(bar, &tab, actions); })) {
            const auto* t = std::get_if<Shape::Text>(&s.value);
            if (!t || t->pos.y < 35) continue;  // the labels' row, not the badges
            // The text's rect is relative to its position, hence the sum.
            spans.emplace_back(t->pos.x + t->text->rect.min.x, t->pos.x + t->text->rect.max.x);
        }
        ASSERT_EQ(spans.size(), 14u) << width;
        // Drawing order need not run from left to right, and the loop below compares neighbours.
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 1; i < spans.size(); ++i)
            EXPECT_GE(spans[i].first - spans[i - 1].second, kToolbarLabelGap - 1) << width << " label " << i;
        // At 700 the right group still starts at 625 and runs past the window's edge, so only the
        // wider bars must contain every label.
        if (width >= 1000) {
            EXPECT_LE(spans.back().second, width) << width;
        }
    }
}

TEST_F(ToolbarFrames, EveryDialogButtonOpensItsDialog) {
    tab.snapshot.emplace();
    struct Case {
        float x;
        // The index of the expected alternative in the Dialog::Kind variant.
        std::size_t kind;
    };
    const Case cases[] = {
        {108, Dialog::Kind(Dialog::Pull{}).index()},        {163, Dialog::Kind(Dialog::Push{}).index()},
        {298, Dialog::Kind(Dialog::Branch{}).index()},      {526, Dialog::Kind(Dialog::Discard{}).index()},
        {583, Dialog::Kind(Dialog::Tag{}).index()},         {717 + 27, Dialog::Kind(Dialog::GitFlow{}).index()},
        {717 + 249, Dialog::Kind(Dialog::RepositorySettings{}).index()},
    };
    for (const Case& c : cases) {
        actions.clear();
        frames.click({c.x, 30}, body());
        ASSERT_EQ(actions.size(), 1u) << c.x;
        EXPECT_EQ(std::get<Action::OpenDialog>(actions[0].value).dialog->index(), c.kind) << c.x;
    }
}

TEST_F(ToolbarFrames, OneDigitBadgeIsAtLeast15Wide) {
    tab.snapshot.emplace();
    tab.snapshot->status.resize(1);
    // Without this flag the test would pass when no badge is drawn at all.
    bool found = false;
    for (const auto& s : frames.frame(body())) {
        auto* r = std::get_if<Shape::Rectangle>(&s.value);
        if (!r || r->fill != Srgba8{0x07, 0x47, 0xa6, 0xff}) continue;
        found = true;
        EXPECT_FLOAT_EQ(r->rect.width(), 15);
        EXPECT_FLOAT_EQ(r->rect.height(), 12);
        // 35.5. Every rectangle with the badge fill must start here, so a badge on another button
        // would fail too.
        EXPECT_FLOAT_EQ(r->rect.min.x, 1 + 27.5f + 7);
    }
    EXPECT_TRUE(found);
}

TEST(DiffOptions, MenuChangesTheSettingsAndReportsOnce) {
    FrameDriver frames(400, 400);
    Config config;
    std::vector<Action> actions;
    ImVec2 button;
    const auto body = [&] {
        ImGui::SetCursorScreenPos({10, 10});
        show_diff_options_button(config, actions);
        button = ImGui::GetItemRectMin();
    };
    frames.click({button.x + 10, 20}, body);
    // Find the rows of the open menu by their effect: walk down until the context changes.
    for (float y = 30; y < 300 && config.diff_context == 3; y += 4) {
        // Taken anew before each click, since several steps may land on the same row and flip its
        // flag back and forth.
        const bool whitespace = config.ignore_whitespace, dots = config.show_whitespace;
        const std::size_t before = actions.size();
        frames.click({40, y}, body);
        if (config.ignore_whitespace != whitespace || config.show_whitespace != dots) {
            EXPECT_EQ(actions.size(), before + 1);
        }
    }
    // The walk goes downwards and stops at the first change of context, so it ends on the topmost
    // radio row that differs from 3.
    EXPECT_EQ(config.diff_context, 1u);  // the first radio row
    ASSERT_FALSE(actions.empty());
    // Only the last action is examined, because whitespace rows passed on the way may have added
    // their own.
    EXPECT_TRUE(std::holds_alternative<Action::DiffOptionsChanged>(actions.back().value));
    // Choosing a context closed the menu: a click at the same place does nothing now.
    const std::size_t count = actions.size();
    frames.click({40, 100}, body);
    EXPECT_EQ(actions.size(), count);
}

}  // namespace
}  // namespace quorvane::ui
