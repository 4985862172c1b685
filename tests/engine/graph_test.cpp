/*
 * Pins down how a list of commits, newest first, becomes rows of coloured lanes, how a lane gets
 * its colour and how one cell becomes a drawn line. The layout tests write out small histories and
 * compare whole rows, so a change to any cell, column, width or colour shows up. A random history
 * then checks that CommitGraph, which gives rows on request, agrees with layout_graph. Rows point
 * into the texts of the commits they came from, so each test keeps its commits alive while it
 * reads the rows.
 */
#include "engine/graph.h"

#include <gtest/gtest.h>

#include <random>

namespace quorvane {
namespace {

// The expected colours follow the palette's order: the first lane is blue, and one opened beside
// it is pink.
constexpr Rgb blue = lane_palette[0], pink = lane_palette[1], green = lane_palette[2];
constexpr Rgb grey = uncommitted_lane_color;

Commit commit(const std::string& id, std::vector<std::string> parents) {
    return make_commit(id, id, parents, "", "", "", {}, id);
}

// Builds an expected cell from plain numbers. The lane runs from column from at the top of the row
// to column to at the bottom. A kind of 1 means it starts at this row's node, 0 that it comes from
// the row above; ends is 1 when it stops at the node, and merge is 1 when it joins a lane already
// followed.
LaneCell cell(std::string_view target, std::size_t from, std::size_t to, int kind, int ends, int merge, Rgb color) {
    return LaneCell{target, from, to, std::uint8_t(kind), std::uint8_t(ends), std::uint8_t(merge), color};
}

TEST(LayoutGraph, LinearHistoryIsOneLaneOfOneColour) {
    std::vector<Commit> commits = {commit("c3", {"c2"}), commit("c2", {"c1"}), commit("c1", {})};
    auto rows = layout_graph(commits, std::nullopt);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (GraphRow{{cell("c2", 0, 0, 1, 0, 0, blue)}, 0, 1, blue}));
    EXPECT_EQ(rows[1], (GraphRow{{cell("c1", 0, 0, 0, 0, 0, blue)}, 0, 1, blue}));
    // The root: the lane reaching it leads nowhere and ends at the node.
    EXPECT_EQ(rows[2], (GraphRow{{cell("", 0, 0, 0, 1, 0, blue)}, 0, 1, blue}));
}

TEST(LayoutGraph, UncommittedRowIsGreyUntilItsLaneReachesHead) {
    std::vector<Commit> commits = {commit("h", {"p"}), commit("p", {})};
    // A parent list adds a row ahead of the commits, so commit i is at rows[i + 1] here; with
    // nullopt it is at rows[i].
    auto rows = layout_graph(commits, std::vector<std::string>{"h"});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (GraphRow{{cell("h", 0, 0, 1, 0, 0, grey)}, 0, 1, grey}));
    EXPECT_EQ(rows[1], (GraphRow{{cell("p", 0, 0, 0, 0, 0, blue)}, 0, 1, blue}));

    // Without parents (no commit yet) the uncommitted lane leads nowhere.
    auto empty = layout_graph({}, std::vector<std::string>{});
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0], (GraphRow{{cell("", 0, 0, 1, 1, 0, grey)}, 0, 1, grey}));
}

TEST(LayoutGraph, BranchPointEndsTheSecondLaneAtTheNode) {
    std::vector<Commit> commits = {commit("b", {"a"}), commit("m", {"a"}), commit("a", {})};
    auto rows = layout_graph(commits, std::nullopt);
    EXPECT_EQ(rows[1], (GraphRow{{cell("a", 0, 0, 0, 0, 0, blue), cell("a", 1, 1, 1, 0, 0, pink)}, 1, 2, pink}));
    // Both lanes lead to a, whose node takes the leftmost, column 0. The pink one crosses from
    // column 1 to 0 and stops there, yet the row's width still counts its column.
    EXPECT_EQ(rows[2], (GraphRow{{cell("", 0, 0, 0, 1, 0, blue), cell("a", 1, 0, 0, 1, 0, pink)}, 0, 2, blue}));
}

TEST(LayoutGraph, MergeOpensALaneForANewParent) {
    std::vector<Commit> commits = {commit("m", {"a", "b"}), commit("b", {"a"}), commit("a", {})};
    auto rows = layout_graph(commits, std::nullopt);
    EXPECT_EQ(rows[0], (GraphRow{{cell("a", 0, 0, 1, 0, 0, blue), cell("b", 0, 1, 1, 0, 0, pink)}, 0, 2, blue}));
    // The lane opened for b now leads to b's parent a and keeps its column and colour; two lanes
    // may follow the same commit until its row.
    EXPECT_EQ(rows[1], (GraphRow{{cell("a", 0, 0, 0, 0, 0, blue), cell("a", 1, 1, 0, 0, 0, pink)}, 1, 2, pink}));
    EXPECT_EQ(rows[2], (GraphRow{{cell("", 0, 0, 0, 1, 0, blue), cell("a", 1, 0, 0, 1, 0, pink)}, 0, 2, blue}));
}

TEST(LayoutGraph, MergeIntoAFollowedLaneIsNotCarried) {
    // x's lane already leads to a when m, merging a, is listed.
    std::vector<Commit> commits = {commit("x", {"a"}), commit("m", {"c", "a"}), commit("c", {"a"}), commit("a", {})};
    auto rows = layout_graph(commits, std::nullopt);
    // The line to a goes from m's node in column 1 to the lane in column 0 and takes that lane's
    // blue. It belongs to this row alone: the next row has two cells, not three.
    EXPECT_EQ(rows[1], (GraphRow{{cell("a", 0, 0, 0, 0, 0, blue), cell("c", 1, 1, 1, 0, 0, pink),
                                  cell("a", 1, 0, 1, 0, 1, blue)},
                                 1, 2, pink}));
    EXPECT_EQ(rows[2], (GraphRow{{cell("a", 0, 0, 0, 0, 0, blue), cell("a", 1, 1, 0, 0, 0, pink)}, 1, 2, pink}));

    // A placed merge whose further parent another lane follows joins that lane's column.
    std::vector<Commit> placed = {commit("t", {"m"}), commit("x", {"a"}), commit("m", {"c", "a"}), commit("c", {"a"}),
                                  commit("a", {})};
    auto r = layout_graph(placed, std::nullopt);
    ASSERT_EQ(r[2].cells.size(), 3u);
    EXPECT_EQ(r[2].node_column, 0u);
    EXPECT_EQ(r[2].cells[2], cell("a", 0, 1, 1, 0, 1, pink));
}

TEST(LayoutGraph, LaneOfAnUnlistedParentIsCarriedToTheEnd) {
    std::vector<Commit> commits = {commit("t", {"beyond"}), commit("u", {"v"}), commit("v", {})};
    auto rows = layout_graph(commits, std::nullopt);
    EXPECT_EQ(rows[2].cells.front(), cell("beyond", 0, 0, 0, 0, 0, blue));
}

TEST(LayoutGraph, FallsBackToTheCounterWhenEveryColourIsTaken) {
    // Twelve branch tips, each opening its own lane: the palette runs out.
    std::vector<Commit> commits;
    for (int i = 0; i < 12; ++i) commits.push_back(commit("t" + std::to_string(i), {"p" + std::to_string(i)}));
    auto rows = layout_graph(commits, std::nullopt);
    std::vector<Rgb> fallbacks;
    // The parents p0 to p11 are never listed, so no lane ends and each row adds a colour. Row 0 is
    // skipped because it has no row before it.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        // A colour similar to one already in this row or the previous one can only be a fallback.
        bool taken = false;
        // Only lanes from the row above count here, since the lane the node itself opens has the
        // node's colour and would always match.
        for (const auto& c : rows[i].cells)
            if (c.kind == 0) taken = taken || are_colors_similar(c.color, rows[i].node_color);
        for (const auto& c : rows[i - 1].cells) taken = taken || are_colors_similar(c.color, rows[i].node_color);
        if (taken) fallbacks.push_back(rows[i].node_color);
    }
    ASSERT_GE(fallbacks.size(), 2u);
    // Fallbacks begin at the palette's second colour, not at blue.
    EXPECT_EQ(fallbacks[0], pink);
    EXPECT_EQ(fallbacks[1], green);
}

TEST(CommitGraph, RowsComputedAgainMatchTheFullLayout) {
    // A random history with merges and many lanes, longer than several stored rows.
    std::mt19937 random(7);
    std::vector<Commit> commits;
    int count = 700;
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> parents;
        // One to three parents each, and none for the last commit, which is a root.
        int n = i == count - 1 ? 0 : 1 + (random() % 5 == 0) + (random() % 23 == 0);
        for (int k = 0; k < n; ++k) {
            // Parents lie 1 to 40 places further down, so the list stays in order. Near the end
            // the cap gives ids up to id705, while the last commit is id699; lanes to such parents
            // run on to the last row.
            int target = std::min(count + 5, i + 1 + int(random() % 40));
            parents.push_back("id" + std::to_string(target));
        }
        commits.push_back(commit("id" + std::to_string(i), parents));
    }
    std::optional<std::vector<std::string>> uncommitted = std::vector<std::string>{"id0", "id3"};
    auto full = layout_graph(commits, uncommitted);
    CommitGraph graph = build_commit_graph(commits, uncommitted);
    ASSERT_EQ(graph.size(), full.size());
    std::size_t widest = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        ASSERT_EQ(graph.at(i), full[i]) << "row " << i;
        std::size_t columns = full[i].node_column;
        for (const auto& c : full[i].cells) columns = std::max({columns, c.from_column, c.to_column});
        // Width is a count, one more than the highest column used by the node or by either end of
        // a cell.
        ASSERT_EQ(full[i].width, columns + 1) << "row " << i;
        widest = std::max(widest, full[i].width);
    }
    EXPECT_EQ(graph.max_width(), widest);
    EXPECT_GT(widest, 5u);
    auto window = graph.rows(120, 10);
    ASSERT_EQ(window.size(), 10u);
    EXPECT_EQ(window[3], full[123]);
    // A window reaching past the end is cut short, one starting there is empty, and at() gives a
    // default row instead of failing.
    EXPECT_EQ(graph.rows(full.size() - 2, 10).size(), 2u);
    EXPECT_TRUE(graph.rows(full.size(), 1).empty());
    EXPECT_EQ(graph.at(full.size()), GraphRow{});

    // The graph keeps the texts its rows point into.
    CommitGraph kept = build_commit_graph(commits, uncommitted);
    commits.clear();
    uncommitted.reset();
    EXPECT_EQ(kept.at(0).cells[0].target_id, "id0");
    EXPECT_EQ(kept.at(0).cells[1].target_id, "id3");
}

TEST(AreColorsSimilar, ComparesValueAndHueAroundRed) {
    struct Case {
        Rgb a, b;
        bool similar;
    };
    // The first pair has hues of about 350 and 10 degrees: 20 apart across red, though their plain
    // difference is 340. The lane grey is not similar even to itself while black is, so equal
    // colours alone do not decide the answer.
    for (const Case& c : std::initializer_list<Case>{
             {{0xf0, 0x5c, 0x75}, {0xf1, 0x3a, 0x13}, true},
             {{0xf1, 0x3a, 0x13}, {0xf0, 0x5c, 0x75}, true},
             {blue, blue, true},
             {blue, {0x00, 0x52, 0xcc}, false},  // hues close, values 0.11 apart
             {grey, grey, false},
             {grey, blue, false},
             {{0, 0, 0}, {0, 0, 0}, true},
             {blue, green, false},
         }) {
        EXPECT_EQ(are_colors_similar(c.a, c.b), c.similar);
    }
}

TEST(PickLaneColor, AvoidsColoursOfBothRows) {
    std::size_t counter = 0;
    // The cell takes blue and the previous row takes pink, which leaves green, the third colour.
    // Without the previous row pink is free again.
    GraphRow row{{cell("x", 0, 0, 0, 0, 0, blue)}, 0, 0, {0x00, 0x52, 0xcc}};
    GraphRow previous{{cell("y", 0, 0, 0, 0, 0, pink)}, 0, 0, pink};
    EXPECT_EQ(pick_lane_color(counter, row, &previous), green);
    EXPECT_EQ(pick_lane_color(counter, row, nullptr), pink);
    GraphRow full;
    for (const Rgb& c : lane_palette) full.cells.push_back(cell("z", 0, 0, 0, 0, 0, c));
    EXPECT_EQ(pick_lane_color(counter, full, nullptr), pink);
    EXPECT_EQ(pick_lane_color(counter, full, nullptr), green);
    // Only the two fallbacks moved the counter; the picks that found a free colour left it at 0.
    EXPECT_EQ(counter, 2u);
}

TEST(LaneEdgePoints, BendsByKind) {
    using P = std::vector<GraphPoint>;
    // Points run from the bottom of the row to the top, with column c at x = 6 + 11c, so column 1
    // is at 17. A lane that stops at the node begins at y 10.5 instead of 20, and one that starts
    // there finishes at 9 instead of -0.5. Changing column adds the bends between.
    EXPECT_EQ(lane_edge_points(cell("a", 1, 1, 0, 0, 0, blue)), (P{{17, 20}, {17, -0.5f}}));
    EXPECT_EQ(lane_edge_points(cell("a", 1, 1, 1, 1, 0, blue)), (P{{17, 10.5f}, {17, 9}}));
    EXPECT_EQ(lane_edge_points(cell("a", 2, 0, 1, 1, 0, blue)), (P{{6, 10.5f}, {28, 9}}));
    EXPECT_EQ(lane_edge_points(cell("a", 2, 0, 0, 1, 0, blue)), (P{{6, 10.5f}, {28, 2}, {28, -0.5f}}));
    EXPECT_EQ(lane_edge_points(cell("a", 0, 1, 1, 0, 0, blue)), (P{{17, 20}, {17, 17}, {6, 9}}));
    EXPECT_EQ(lane_edge_points(cell("a", 1, 0, 0, 0, 0, blue)), (P{{6, 20}, {6, 17}, {6, 9.5f}, {17, 2}, {17, -0.5f}}));
}

}  // namespace
}  // namespace quorvane
