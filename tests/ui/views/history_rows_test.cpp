#include "ui/views/history_rows.h"

#include <gtest/gtest.h>

#include "ui/views/view_frames.h"
#include "ui/records.h"

namespace quorvane::ui {
namespace {

using testing::ViewFrames;

// Every character 6 points wide.
float measure(std::string_view s) { return 6.0f * static_cast<float>(s.size()); }

RefLabel label(std::string_view name, RefKind kind) { return {name, kind}; }

TEST(RefBadges, ShownLabelsBySettings) {
    struct Case {
        bool branches, tags;
        RefKind kind;
        bool shown;
    };
    const Case cases[] = {
        {true, true, RefKind::Head, false},          {true, true, RefKind::LocalBranch, true},
        {true, true, RefKind::RemoteBranch, true},   {false, true, RefKind::LocalBranch, false},
        {false, true, RefKind::RemoteBranch, false}, {false, true, RefKind::Tag, true},
        {true, false, RefKind::Tag, false},
    };
    for (const Case& c : cases) {
        Config config;
        config.show_branch_labels = c.branches;
        config.show_tag_labels = c.tags;
        EXPECT_EQ(is_ref_label_shown(config, label("x", c.kind)), c.shown);
    }
}

TEST(RefBadges, CountsShorteningAndOverflow) {
    RepoRefs refs;
    refs.local_branches = {testing::local_branch("ahead", "", 3), testing::local_branch("behind", "", 0, 4)};
    const std::vector<RefLabel> shown = {label("ahead", RefKind::LocalBranch), label("behind", RefKind::LocalBranch),
                                         label("origin/ahead", RefKind::RemoteBranch)};
    // Plenty of room: a pill only for the branch that is ahead; remote branches never get one.
    BadgePlan plan = plan_ref_badges(shown, refs, 100, 2000, measure);
    ASSERT_EQ(plan.badges.size(), 3u);
    EXPECT_EQ(plan.left_out, 0u);
    EXPECT_EQ(plan.badges[0].count, std::optional<std::string>("3"));
    EXPECT_FLOAT_EQ(plan.badges[0].extra, 6 + 10);
    EXPECT_FLOAT_EQ(plan.badges[0].text_width, 31);  // 30 + 1
    EXPECT_FALSE(plan.badges[1].count);
    EXPECT_FALSE(plan.badges[2].count);
    EXPECT_FLOAT_EQ(plan.badges[1].x, 100 + 28 + 31 + 16 + 5);
    EXPECT_FLOAT_EQ(plan.end_x, plan.badges[2].x + 28 + 73 + 5);

    // Room for the first badge only: the other two become "+2".
    plan = plan_ref_badges(shown, refs, 100, 100 + 28 + 31 + 16 + 5 + 40, measure);
    ASSERT_EQ(plan.badges.size(), 1u);
    EXPECT_EQ(plan.left_out, 2u);
    EXPECT_FLOAT_EQ(plan.end_x, 100 + 28 + 31 + 16 + 5);

    // A name wider than 240 points is cut even with room to spare; a little less room than a
    // name needs (but at least 36) shortens it as well.
    const std::string long_name(50, 'n');
    plan = plan_ref_badges({label(long_name, RefKind::Tag)}, refs, 0, 2000, measure);
    ASSERT_EQ(plan.badges.size(), 1u);
    EXPECT_FLOAT_EQ(plan.badges[0].text_width, 240);
    EXPECT_TRUE(plan.badges[0].shortened);
    plan = plan_ref_badges({label("twelve chars", RefKind::Tag)}, refs, 0, 28 + 40, measure);
    ASSERT_EQ(plan.badges.size(), 1u);
    EXPECT_FLOAT_EQ(plan.badges[0].text_width, 40);
    plan = plan_ref_badges({label("twelve chars", RefKind::Tag)}, refs, 0, 28 + 35, measure);
    EXPECT_TRUE(plan.badges.empty());
    EXPECT_EQ(plan.left_out, 1u);
}

TEST(HistoryTooltip, LabelsSubjectAuthorDateAndId) {
    const Commit labelled = make_commit("0123456789", "012345678", {}, "2024-01-01 12:00:00 +0000", "A", "a@x",
                                        {{"HEAD", RefKind::Head}, {"main", RefKind::LocalBranch}, {"v1", RefKind::Tag}},
                                        "Assunto");
    EXPECT_EQ(history_row_tooltip(labelled, "A <a@x>", "1 jan 2024 12:00"),
              "main, v1\nAssunto\nA <a@x>\n1 jan 2024 12:00 · 0123456");
    const Commit plain = make_commit("abc", "abc", {}, "", "A", "a@x", {{"HEAD", RefKind::Head}}, "S");
    EXPECT_EQ(history_row_tooltip(plain, "A <a@x>", "d"), "S\nA <a@x>\nd · abc");
}

TEST(HistoryScroll, RequestedRowAThirdDown) {
    EXPECT_FLOAT_EQ(history_scroll_offset(0, 300), 0);
    EXPECT_FLOAT_EQ(history_scroll_offset(5, 300), 0);  // never negative
    EXPECT_FLOAT_EQ(history_scroll_offset(100, 300), 1900 - 100);

    // A request waits until the last frame laid out the rows down to the scrolled view's bottom,
    // or the whole list when that is shorter; a row near the top needs no scrolling at all.
    struct Case {
        float laid_out;
        std::size_t count, row;
        bool ready;
    };
    const Case cases[] = {{0, 200, 100, false}, {2099, 200, 100, false}, {2100, 200, 100, true},
                          {3800, 200, 100, true}, {0, 200, 5, true},       {1900, 100, 99, true},
                          {1800, 100, 99, false}};
    for (const Case& c : cases)
        EXPECT_EQ(history_scroll_ready(c.laid_out, c.count, c.row, 300), c.ready) << c.laid_out << " " << c.row;
}

class HistoryRowFrames : public ViewFrames {
protected:
    std::function<void()> body() {
        return [this] { show_history_view(rect, tab, config, actions); };
    }
    // Node circles of the graph column, by radius.
    std::vector<float> node_radii() {
        std::vector<float> radii;
        for (const auto& s : frames.frame(body()))
            if (const auto* c = std::get_if<paint::Shape::Circle>(&s.value); c && c->centre.x < 80)
                radii.push_back(c->radius);
        return radii;
    }
};

TEST_F(HistoryRowFrames, WorkingCopyMarkOnHeadOrOnTheUncommittedRow) {
    repo.commit("first");
    repo.commit("second");
    load();
    // Clean: the HEAD node is larger and has a white centre; the other node is plain.
    EXPECT_EQ(node_radii(), (std::vector<float>{5.2f, 2.6f, 4.0f}));
    repo.write("new.txt", "x\n");
    load();
    EXPECT_EQ(node_radii(), (std::vector<float>{5.2f, 2.6f, 4.0f, 4.0f}));
}

TEST_F(HistoryRowFrames, BadgesFollowTheLabelSettings) {
    repo.commit("first");
    repo.tag("v1.0");
    repo.branch("topic");
    load();
    auto drawn = texts(body());
    EXPECT_TRUE(has(drawn, "main"));
    EXPECT_TRUE(has(drawn, "topic"));
    EXPECT_TRUE(has(drawn, "v1.0"));
    EXPECT_FALSE(has(drawn, "HEAD"));
    config.show_branch_labels = false;
    drawn = texts(body());
    EXPECT_FALSE(has(drawn, "main"));
    EXPECT_FALSE(has(drawn, "topic"));
    EXPECT_TRUE(has(drawn, "v1.0"));
}

TEST_F(HistoryRowFrames, TooltipOnCommitRowsOnly) {
    repo.commit("first");
    repo.write("new.txt", "x\n");
    load();
    const auto tooltip_shown = [&](int row) {
        for (int i = 0; i < 2; ++i) frames.frame({300, 47 + 19.0f * static_cast<float>(row) + 9.5f}, false, body());
        ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        return tip && tip->Active;
    };
    EXPECT_FALSE(tooltip_shown(0));  // the uncommitted row
    EXPECT_TRUE(tooltip_shown(1));   // the fixture's author text is cut
}

TEST_F(HistoryRowFrames, SecondaryClickSelectsAndOpensTheCommitMenu) {
    const std::string first = repo.commit("first");
    repo.commit("second");
    load();
    const ImVec2 at{600, 47 + 19 + 9.5f};
    frames.right_click(at, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::SelectCommit>(actions[0].value).id, first);
    actions.clear();
    // The first entry of the menu, just below the pointer, opens the checkout dialog.
    for (float dy = 4; dy < 40 && actions.empty(); dy += 3) frames.click({at.x + 40, at.y + dy}, body());
    ASSERT_EQ(actions.size(), 1u);
    const auto& checkout =
        std::get<Dialog::CheckoutCommit>(std::get<Action::OpenDialog>(actions[0].value).dialog->kind);
    EXPECT_EQ(checkout.commit, first);
}

}  // namespace
}  // namespace quorvane::ui
