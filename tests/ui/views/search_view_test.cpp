/*
 * Drives the commit search view frame by frame against a small real repository and checks what it
 * paints, which actions it queues and which fields of the tab and configuration it changes.
 * Nothing here carries out a queued action, so tests that need results put them into the tab with
 * run_search or by hand before drawing. Clicks and drags use fixed points of the 1200 by 700 area,
 * so a change in the layout's sizes also means changing the coordinates.
 */
#include "ui/views/search_view.h"

#include <gtest/gtest.h>

#include "engine/history.h"
#include "ui/views/view_frames.h"

namespace quorvane::ui {
namespace {

using testing::ViewFrames;

TEST(SearchColumns, AuthorColumnBounds) {
    struct Case {
        float width, author;
    };
    // The expected values fit 16% of the width held between 110 and 240: 0.16 × 1000 is 160, while
    // 687.5 and 1500 are the widths where the share just meets each limit. The outer cases lie
    // beyond them.
    const Case cases[] = {{600, 110}, {687.5f, 110}, {1000, 160}, {1500, 240}, {2400, 240}};
    for (const Case& c : cases) {
        const SearchColumns s = compute_search_columns(c.width);
        EXPECT_FLOAT_EQ(s.author, c.author) << c.width;
        EXPECT_FLOAT_EQ(s.description + s.date + s.author + s.commit + 10, c.width);
    }
}

class SearchFrames : public ViewFrames {
protected:
    // The lambda captures the fixture, not copies, so a change to the tab or configuration shows
    // in the next frame drawn.
    std::function<void()> body() {
        return [this] { show_search_view(rect, tab, config, actions); };
    }
    // What the core does for Action::RunSearch, minus the first result's details.
    void run_search(const std::string& text, SearchMode mode) {
        tab.search.text = text;
        tab.search.mode = mode;
        // A failed search is stored as well, so callers check ok() before reading value().
        tab.search.results.emplace(search_log(repo.path(), text, mode));
    }
    void SetUp() override {
        tab.path = repo.path();
        repo.commit("Corrige o cálculo", {{"calc.txt", "soma = a + b\n"}});
        // The empty commit has a different author for the author search and no files for the
        // details' count. Being the middle one of three, it is also the middle result when all of
        // them match.
        repo.git({"commit", "-q", "--allow-empty", "-m", "Texto de outra pessoa",
                  "--author=Ana Lima <ana@example.org>"});
        repo.commit("Renomeia", {{"nota.txt", "nada\n"}});
    }
};

TEST_F(SearchFrames, StatesOfTheTable) {
    auto drawn = texts(body());
    EXPECT_TRUE(has(drawn, "Os resultados aparecem aqui"));
    for (const char* title : {"Descrição", "Data", "Autor", "Commit"}) EXPECT_TRUE(has(drawn, title));
    tab.search.results.emplace(make_error("fatal: bad pattern"));
    EXPECT_TRUE(has(texts(body()), "fatal: bad pattern"));
    run_search("não existe em lugar nenhum", SearchMode::Messages);
    EXPECT_TRUE(has(texts(body()), "Nenhum commit encontrado"));
}

TEST_F(SearchFrames, MessageContentAndAuthorSearches) {
    struct Case {
        const char* text;
        SearchMode mode;
        const char* found;
    };
    // Letter case differs on purpose in the message and author cases. The content case looks for
    // text that the first commit added to calc.txt, not for its message.
    const Case cases[] = {{"CORRIGE", SearchMode::Messages, "Corrige o cálculo"},
                          {"a + b", SearchMode::ChangedContent, "Corrige o cálculo"},
                          {"ana lima", SearchMode::Authors, "Texto de outra pessoa"}};
    for (const Case& c : cases) {
        run_search(c.text, c.mode);
        ASSERT_TRUE(tab.search.results->ok()) << tab.search.results->error();
        ASSERT_EQ(tab.search.results->value().size(), 1u) << c.text;
        const auto drawn = texts(body());
        EXPECT_TRUE(has(drawn, c.found)) << c.text;
        EXPECT_FALSE(has(drawn, "Renomeia")) << c.text;
    }
}

TEST_F(SearchFrames, ClickLoadsDetailsAndDoubleClickShowsTheCommit) {
    run_search("o", SearchMode::Messages);
    ASSERT_EQ(tab.search.results->value().size(), 3u);
    const std::string second(tab.search.results->value()[1].id);
    // Rows start 52 points down, 19 high.
    const ImVec2 row1{300, 52 + 19 + 9.5f};
    // The point is y 80.5, the middle of the second row, which shows result 1.
    frames.click(row1, body());
    EXPECT_EQ(tab.search.selected, std::optional<std::string>(second));
    ASSERT_TRUE(tab.search.details);
    EXPECT_EQ(tab.search.details->info.id, second);
    // A single click fills the details directly in the tab and queues no action; the double click
    // below is what asks for the commit.
    EXPECT_TRUE(actions.empty());
    EXPECT_TRUE(has(texts(body()), "0 arquivos alterados"));  // the empty commit

    // Keeps the single click above from counting towards the double click.
    frames.pause(body());
    frames.double_click(row1, body());
    const auto shown = appended<Action::ShowCommit>();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->id, second);
}

TEST_F(SearchFrames, DetailsThatCannotBeReadKeepTheOldOnes) {
    run_search("Renomeia", SearchMode::Messages);
    const ImVec2 row0{300, 52 + 9.5f};
    frames.click(row0, body());
    ASSERT_TRUE(tab.search.details);
    const std::string shown = tab.search.details->info.id;
    const std::string missing(40, 'e');
    // The id has the length of a real one but names no commit in the repository, so the row can be
    // drawn and clicked while reading its details fails.
    tab.search.results.emplace(std::vector<Commit>{
        make_commit(missing, "eeeeeee", {}, "2024-01-01 12:00:00 +0000", "A", "a@x", {}, "sumiu")});
    frames.pause(body());
    frames.click(row0, body());
    EXPECT_EQ(appended<Action::ShowError>().size(), 1u);
    // The selection moves to the clicked row even though the read failed, so selected and details
    // name different commits here.
    EXPECT_EQ(tab.search.selected, std::optional<std::string>(missing));
    ASSERT_TRUE(tab.search.details);
    EXPECT_EQ(tab.search.details->info.id, shown);
}

TEST_F(SearchFrames, ModeChangeSearchesOnlyWithText) {
    // The mode combo is the last 160 points of the bar; its entries open below it.
    const auto choose_second_mode = [&] {
        const SearchMode before = tab.search.mode;
        // Tries heights from 30 to 118 in steps of 4, reopening the combo each time. Choosing the
        // entry already in force leaves the mode as it was and the loop goes on, so it stops at
        // the first entry that differs.
        for (float y = 30; y < 120 && tab.search.mode == before; y += 4) {
            frames.pause(body());
            frames.click({1100, 15}, body());
            frames.click({1100, y}, body());
        }
        return tab.search.mode != before;
    };
    // Blanks alone count as no text: the mode still changes, but no search is queued.
    tab.search.text = "   ";
    ASSERT_TRUE(choose_second_mode());
    EXPECT_EQ(tab.search.mode, SearchMode::ChangedContent);
    EXPECT_TRUE(appended<Action::RunSearch>().empty());
    tab.search.text = "x";
    // Back to the first mode, so that choosing the second is a change again.
    tab.search.mode = SearchMode::Messages;
    ASSERT_TRUE(choose_second_mode());
    EXPECT_EQ(appended<Action::RunSearch>().size(), 1u);
}

TEST_F(SearchFrames, EnterRunsTheSearchEvenWhenEmpty) {
    // Focus the field, then press Enter.
    frames.click({100, 15}, body());
    press_key(ImGuiKey_Enter, body());
    EXPECT_EQ(appended<Action::RunSearch>().size(), 1u);
}

TEST_F(SearchFrames, AFieldAskedToTakeTheKeyboardTakesTypingAtOnce) {
    tab.search.focus_field = true;
    // The request needs a frame to take effect before keys arrive; no click gives the field focus
    // here.
    frames.pause(body());
    frames.type("Ana", body());
    press_key(ImGuiKey_Enter, body());
    EXPECT_EQ(tab.search.text, "Ana");
    EXPECT_EQ(appended<Action::RunSearch>().size(), 1u);
    // The view clears the flag once it has served, which makes it a request for one time.
    EXPECT_FALSE(tab.search.focus_field);
}

// The results' split bar and the details' split bar drawn in one frame: each moves its own fraction.
TEST_F(SearchFrames, EachSplitBarMovesItsOwnFraction) {
    run_search("Renomeia", SearchMode::Messages);
    // Selecting the result fills the details, whose split bar the second drag needs.
    frames.click({300, 52 + 9.5f}, body());
    ASSERT_TRUE(tab.search.details);
    // 700 high: the results' bar at y 357 to 361, the details' bar at x 600 to 604 below it.
    drag({300, 359}, {300, 200}, body());
    // Releasing at y 200 gives 169 / 666, about 0.254. The drag runs along x 300, clear of the
    // details' bar at 600.
    EXPECT_NEAR(config.history_fraction, (200 - 31) / 666.0f, 1e-4);
    EXPECT_FLOAT_EQ(config.details_fraction, 0.5f);
    const float history = config.history_fraction;
    drag({602, 500}, {400, 500}, body());
    EXPECT_NEAR(config.details_fraction, 400 / 1200.0f, 1e-4);
    EXPECT_FLOAT_EQ(config.history_fraction, history);
}

}  // namespace
}  // namespace quorvane::ui
