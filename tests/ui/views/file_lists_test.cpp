/*
 * Checks how two lists of changed files, one staged and one unstaged, select files, queue actions
 * and draw themselves. The plain tests call the path, selection and menu helpers directly, while
 * the ListFrames tests draw whole frames, send pointer input at fixed positions and read back
 * shapes, actions or config. A selected file is a path plus a flag for the staged list, so one
 * path can be selected in one list and not in the other. Selection and filter live in the tab,
 * which tests change between frames.
 */
#include "ui/views/file_lists.h"

#include <gtest/gtest.h>

#include "model/action.h"
#include "model/config.h"
#include "model/repo_tab.h"
#include "ui/kit/style.h"
#include "ui/views/status_frames.h"

namespace quorvane::ui {
namespace {

using paint::Shape;
using testing::entry;
using quorvane::testing::FrameDriver;
using testing::tab_with;
using testing::text_centre;

// Another kind of action gives a marker string instead of an exception, so a wrong action type
// shows up as a readable mismatch in the comparison.
std::vector<std::string> paths_of(const Action& action) {
    if (auto* s = std::get_if<Action::StagePaths>(&action.value)) return s->paths;
    if (auto* u = std::get_if<Action::UnstagePaths>(&action.value)) return u->paths;
    return {"(other action)"};
}

TEST(FileLists, PathsSentForRenamesIncludeTheSourceOnlyWhenUnstaging) {
    const std::vector<StatusEntry> entries = {entry("new.txt", U'R', U' ', "old.txt"), entry("a.txt", U'M', U'M'),
                                              entry("copy.txt", U'C', U' ', "src.txt")};
    // True means unstaging. Undoing a staged rename has to touch both the new path and the removal
    // of the old one, so old.txt follows new.txt. A copy leaves its source as it was, so src.txt
    // is absent in both directions.
    EXPECT_EQ(list_action_paths(entries, true), (std::vector<std::string>{"new.txt", "old.txt", "a.txt", "copy.txt"}));
    EXPECT_EQ(list_action_paths(entries, false), (std::vector<std::string>{"new.txt", "a.txt", "copy.txt"}));
}

// The fraction is the pointer's offset from the left edge over the width: (500 - 100) / 1000 =
// 0.4. The other two calls work out at -0.4 and 4.9 and are held at the limits 0.2 and 0.8.
TEST(FileLists, SplitFractionIsClamped) {
    EXPECT_FLOAT_EQ(dragged_details_fraction(500, 100, 1000), 0.4f);
    EXPECT_FLOAT_EQ(dragged_details_fraction(-300, 100, 1000), 0.2f);
    EXPECT_FLOAT_EQ(dragged_details_fraction(5000, 100, 1000), 0.8f);
}

// Clicks on the rows a, b, c, d of the unstaged list.
TEST(FileLists, SelectionByClicks) {
    using Choice = StatusFileChoice;
    // made_current is what the click returns, empty when it names no new current file. Shift
    // measures its range from current_before, not from the selection: with nothing selected and b
    // current, a click on index 3 selects b, c and d.
    struct Case {
        const char* name;
        std::set<Choice> selection_before;
        std::optional<Choice> current_before;
        std::size_t clicked;
        bool staged_list;
        bool ctrl, shift;
        std::set<Choice> selection_after;
        std::optional<Choice> made_current;
    };
    const Choice a{"a", false}, b{"b", false}, c{"c", false}, d{"d", false};
    const Case cases[] = {
        {"plain click", {a, b}, a, 2, false, false, false, {c}, c},
        {"ctrl adds", {a}, a, 2, false, true, false, {a, c}, c},
        {"ctrl on the only selected row empties, the row stays current", {b}, b, 1, false, true, false, {}, b},
        {"shift from the current row", {}, b, 3, false, false, true, {b, c, d}, std::nullopt},
        {"shift upwards", {d}, d, 0, false, false, true, {a, b, c, d}, std::nullopt},
        {"shift without a current file", {}, std::nullopt, 2, false, false, true, {c}, std::nullopt},
        {"ctrl comes before shift", {}, a, 3, false, true, true, {d}, d},
    };
    const std::vector<StatusEntry> status = {entry("a", U' ', U'M'), entry("b", U' ', U'M'), entry("c", U' ', U'M'),
                                             entry("d", U' ', U'M')};
    for (const auto& k : cases) {
        // A click changes the selection inside the tab, so each case needs a fresh one.
        RepoTab tab = tab_with(status);
        tab.selected_files = k.selection_before;
        tab.selected_file = k.current_before;
        const auto rows = list_status_files(tab, k.staged_list);
        const auto current = click_status_row(tab, rows, k.clicked, k.staged_list, k.ctrl, k.shift);
        EXPECT_EQ(tab.selected_files, k.selection_after) << k.name;
        EXPECT_EQ(current, k.made_current) << k.name;
    }

    // Shift in the staged list while the current file is in the unstaged one selects the row alone.
    RepoTab tab = tab_with({entry("s1", U'M', U' '), entry("s2", U'M', U' '), entry("u", U' ', U'M')});
    tab.selected_file = Choice{"u", false};
    const auto staged_rows = list_status_files(tab, true);
    EXPECT_FALSE(click_status_row(tab, staged_rows, 1, true, false, true));
    EXPECT_EQ(tab.selected_files, (std::set<Choice>{{"s2", true}}));
}

TEST(FileLists, SecondaryClickAndMenuEntries) {
    // Both status columns of a are set, so it has a row in each list: the staged rows are a, b and
    // the unstaged rows a, c. A row index counts within the list passed along with it.
    RepoTab tab = tab_with({entry("a", U'M', U'M'), entry("b", U'M', U' '), entry("c", U' ', U'M')});
    const auto staged = list_status_files(tab, true);
    const auto unstaged = list_status_files(tab, false);
    tab.selected_files = {{"a", true}, {"b", true}, {"c", false}};
    tab.selected_file = StatusFileChoice{"c", false};

    // Inside the selection: it stays, and the menu acts on this list's selected rows only.
    EXPECT_FALSE(secondary_click_status_row(tab, staged, 1, true));
    EXPECT_EQ(tab.selected_files.size(), 3u);
    const auto entries = file_menu_entries(tab, staged, 1, true);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].path, "a");
    EXPECT_EQ(entries[1].path, "b");

    // Outside it: the row alone becomes the selection and the current file.
    EXPECT_EQ(secondary_click_status_row(tab, unstaged, 0, false), (StatusFileChoice{"a", false}));
    // Row 0 here is the unstaged a. Its staged twin was selected, but the flag differs, so the
    // click counts as outside and all three earlier choices are dropped.
    EXPECT_EQ(tab.selected_files, (std::set<StatusFileChoice>{{"a", false}}));
    tab.selected_files.clear();
    // With an empty selection the menu falls back to the row under the pointer, here index 1.
    const auto alone = file_menu_entries(tab, unstaged, 1, false);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].path, "c");
}

// Draws both lists from one tab with two staged rows (both.c, new.txt) and three unstaged ones
// (both.c, docs/readme.md, notes.txt). The untracked notes.txt counts as unstaged.
class ListFrames : public ::testing::Test {
protected:
    FrameDriver frames{1200, 700};
    Config config;
    std::vector<Action> actions;
    RepoTab tab = tab_with({entry("docs/readme.md", U' ', U'M'), entry("new.txt", U'R', U' ', "old.txt"),
                            entry("notes.txt", U'?', U'?'), entry("both.c", U'M', U'M')});
    // The row constants below are vertical middles: 55 is the bar of 27, a header of 27 and 1
    // more, 342 is 314 + 27 + 1, and 11.75 is half a row. Adding 23.5 reaches the middle of the
    // next row.
    const paint::Rect rect{{0, 0}, {1200, 600}};
    // The layout of this rect: bar 27, lists split at x 600 and y 314, rows 23.5 from 1 below the headers.
    static constexpr float staged_row0 = 55 + 11.75f, unstaged_row0 = 342 + 11.75f;

    // The callback reads the members through this, so a change to the tab shows in the next frame,
    // and the callback must not outlive the fixture.
    std::function<void()> body() {
        return [this] { show_status_lists(rect, tab, config, actions); };
    }
};

TEST_F(ListFrames, HeadersRowsAndCounts) {
    const auto shapes = frames.frame(body());
    const auto texts = quorvane::testing::texts_of(shapes);
    for (const char* t : {"Preparados para o commit", "  (2 arquivos)", "Fora do commit", "  (3 arquivos)",
                          "old.txt → new.txt", "both.c", "docs/readme.md", "notes.txt", "Preparar tudo",
                          "Retirar selecionados"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    // Sorted by status: M before R in the staged list; M before ? in the unstaged one.
    EXPECT_LT(text_centre(shapes, "both.c")->y, text_centre(shapes, "old.txt → new.txt")->y);
    EXPECT_LT(text_centre(shapes, "docs/readme.md")->y, text_centre(shapes, "notes.txt")->y);

    // The filter ignores case and narrows both lists and their counts: one unstaged row matches
    // and no staged one. Zero takes the plural form.
    tab.status_filter = "NOTE";
    const auto filtered = quorvane::testing::texts_of(frames.frame(body()));
    EXPECT_NE(std::find(filtered.begin(), filtered.end(), "  (1 arquivo)"), filtered.end());
    EXPECT_NE(std::find(filtered.begin(), filtered.end(), "  (0 arquivos)"), filtered.end());
}

TEST_F(ListFrames, StageButtonsAndListButtons) {
    // The plus of the first unstaged row, the minus of the staged rename (both paths).
    frames.click({585, unstaged_row0}, body());
    // x 585 lies just inside the right end of the left column, which ends at 600. The rename is
    // one row below the staged both.c.
    frames.click({585, staged_row0 + 23.5f}, body());
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<Action::StagePaths>(actions[0].value));
    EXPECT_EQ(paths_of(actions[0]), (std::vector<std::string>{"both.c"}));
    EXPECT_TRUE(std::holds_alternative<Action::UnstagePaths>(actions[1].value));
    EXPECT_EQ(paths_of(actions[1]), (std::vector<std::string>{"new.txt", "old.txt"}));
    EXPECT_FALSE(tab.selected_file);  // the buttons leave the current file alone
    actions.clear();

    // "Preparar selecionados" is disabled without a selected row; "Preparar tudo" sends the rows as shown.
    auto shapes = frames.frame(body());
    frames.click(*text_centre(shapes, "Preparar selecionados"), body());
    EXPECT_TRUE(actions.empty());
    tab.status_filter = ".txt";
    // The filter leaves notes.txt as the one unstaged row, so both.c and docs/readme.md are not
    // sent. new.txt matches as well, but it is in the staged list.
    shapes = frames.frame(body());
    frames.click(*text_centre(shapes, "Preparar tudo"), body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(paths_of(actions[0]), (std::vector<std::string>{"notes.txt"}));
    actions.clear();

    // Selected rows: a click selects and makes current, then "Retirar selecionados".
    tab.status_filter.clear();
    frames.pause(body());
    // Clearing the filter brought both.c back to the top, so new.txt is the second staged row
    // again. x 300 is well away from the row's button at 585, so this click selects instead of
    // unstaging.
    frames.click({300, staged_row0 + 23.5f}, body());
    EXPECT_EQ(tab.selected_file, (StatusFileChoice{"new.txt", true}));
    shapes = frames.frame(body());
    frames.click(*text_centre(shapes, "Retirar selecionados"), body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(paths_of(actions[0]), (std::vector<std::string>{"new.txt", "old.txt"}));
}

TEST_F(ListFrames, RowBackgrounds) {
    tab.selected_files = {{"both.c", true}};
    tab.selected_file = StatusFileChoice{"both.c", false};
    // Finds the fill seen at height y in the left column. Later shapes are painted over earlier
    // ones, so the last match wins, and the width test skips narrow shapes such as buttons. The
    // result is empty if nothing matches.
    const auto fill_at = [](const std::vector<Shape>& shapes, float y) {
        std::optional<paint::Srgba8> fill;
        for (const auto& s : shapes)
            if (auto* r = std::get_if<Shape::Rectangle>(&s.value))
                if (r->rect.min.x == 0 && r->rect.width() > 500 && r->rect.min.y <= y && y <= r->rect.max.y)
                    fill = r->fill;
        return fill;
    };
    // The shapes of this first frame are dropped, so the pointer is already resting on the row
    // when the checked frame is drawn. 47 is two rows of 23.5, which puts it on notes.txt.
    frames.frame({300, unstaged_row0 + 47}, false, body());
    const auto shapes = frames.frame({300, unstaged_row0 + 47}, false, body());
    EXPECT_EQ(fill_at(shapes, staged_row0), kSelectedFileRow);   // selected
    EXPECT_EQ(fill_at(shapes, unstaged_row0), kCurrentFileRow);  // current, same path in the other list
    EXPECT_EQ(fill_at(shapes, unstaged_row0 + 47), kHoverFill);  // hovered
}

TEST_F(ListFrames, DraggingTheSplitBar) {
    // The pointer arrives with the button up, then presses on the bar and moves while held, so the
    // drag starts on the bar itself. Of a width of 1200, x 1100 would be about 0.92 and x 10 about
    // 0.01, so both ends meet the limits. The config is already updated before the button is
    // released.
    frames.frame({601, 400}, false, body());
    frames.frame({601, 400}, true, body());
    frames.frame({1100, 400}, true, body());
    EXPECT_FLOAT_EQ(config.details_fraction, 0.8f);
    frames.frame({10, 400}, true, body());
    EXPECT_FLOAT_EQ(config.details_fraction, 0.2f);
    frames.frame({10, 400}, false, body());
}

}  // namespace
}  // namespace quorvane::ui
