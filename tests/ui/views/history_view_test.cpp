#include "ui/views/history_view.h"

#include <gtest/gtest.h>

#include "base/channel.h"
#include "base/text.h"
#include "model/tab_details.h"
#include "ui/kit/style.h"
#include "ui/kit/widgets.h"
#include "ui/views/view_frames.h"

namespace quorvane::ui {
namespace {

using testing::ViewFrames;

TEST(HistoryLayout, ListHeightAndColumns) {
    // 700 high: g = 670, the list 328 points from the header's top.
    const HistoryLayout l = compute_history_layout({{0, 0}, {1200, 700}}, 0.49f);
    EXPECT_FLOAT_EQ(l.list_height, 328);
    EXPECT_FLOAT_EQ(l.rows.min.y, 47);
    EXPECT_FLOAT_EQ(l.rows.max.y, 354);
    EXPECT_FLOAT_EQ(l.splitter.min.y, 354);
    EXPECT_FLOAT_EQ(l.lower.min.y, 358);
    // A small view keeps 80 points of list whatever the fraction.
    for (float fraction : {0.0f, 0.15f, 0.85f})
        EXPECT_FLOAT_EQ(compute_history_layout({{0, 0}, {800, 150}}, fraction).list_height, 80) << fraction;

    // Dragging beyond the ends stops at 15 % and 85 %.
    const paint::Rect r{{0, 100}, {800, 700}};
    EXPECT_FLOAT_EQ(dragged_history_fraction(r, -500), 0.15f);
    EXPECT_FLOAT_EQ(dragged_history_fraction(r, 5000), 0.85f);
    EXPECT_NEAR(dragged_history_fraction(r, 126 + 285), 0.5f, 1e-6);

    struct Case {
        std::optional<std::size_t> widest;
        float view_width, graph;
    };
    const Case widths[] = {{std::nullopt, 1200, 80}, {2, 1200, 80}, {10, 1200, 124}, {51, 1200, 360}, {10, 200, 80}};
    for (const Case& c : widths) EXPECT_FLOAT_EQ(history_graph_width(c.widest, c.view_width), c.graph);

    const HistoryColumns wide = compute_history_columns({{0, 0}, {1000, 19}}, 80);
    EXPECT_FLOAT_EQ(wide.commit.min.x, 940);
    EXPECT_FLOAT_EQ(wide.author.min.x, 940 - 120);
    EXPECT_FLOAT_EQ(wide.date.min.x, 820 - 116);
    EXPECT_FLOAT_EQ(wide.description.min.x, 80);
    EXPECT_FLOAT_EQ(wide.description.max.x, 704);
    // Too narrow: no cell gets a negative width.
    const HistoryColumns narrow = compute_history_columns({{0, 0}, {200, 19}}, 80);
    for (const paint::Rect* c : {&narrow.graph, &narrow.description, &narrow.date, &narrow.author, &narrow.commit})
        EXPECT_GE(c->width(), 0);
    EXPECT_FLOAT_EQ(narrow.description.width(), 0);
}

Commit commit_by(std::string id, std::string author, std::string email) {
    return make_commit(id, id.substr(0, 7), {}, "2024-01-01 12:00:00 +0000", author, email, {}, "s");
}

TEST(HistoryAuthorFilter, LowerCasedNameOrEmail) {
    const Commit c = commit_by("a1", "José Álvares", "JOSE@Example.org");
    struct Case {
        const char* typed;
        bool matches;
    };
    const Case cases[] = {{"  JOS ", true}, {"álv", true}, {"example.ORG", true}, {"maria", false}, {"jose@x", false}};
    for (const Case& k : cases)
        EXPECT_EQ(matches_author_filter(to_lower(trim_whitespace(k.typed)), c), k.matches) << k.typed;
}

TEST(HistoryGoto, PrefixOfALoadedCommit) {
    RepoSnapshot snapshot;
    snapshot.commits = {commit_by("ab12cd", "a", "a@x"), commit_by("ab99ff", "b", "b@x")};
    struct Case {
        const char* typed;
        std::optional<std::string> shown;  // none: the error with this lower-cased text
        const char* error_text;
    };
    const Case cases[] = {{" AB9 ", "ab99ff", nullptr},
                          {"ab", "ab12cd", nullptr},
                          {"12cd", std::nullopt, "12cd"},
                          {"DEAD", std::nullopt, "dead"}};
    for (const Case& c : cases) {
        const auto action = goto_commit_action(&snapshot, c.typed);
        ASSERT_TRUE(action) << c.typed;
        if (c.shown) {
            EXPECT_EQ(std::get<Action::ShowCommit>(action->value).id, *c.shown);
        } else {
            EXPECT_EQ(std::get<Action::ShowError>(action->value).message,
                      std::string("Nenhum commit carregado começa com \"") + c.error_text + "\".");
        }
    }
    EXPECT_FALSE(goto_commit_action(&snapshot, "  "));
    EXPECT_EQ(std::get<Action::ShowError>(goto_commit_action(nullptr, "ab")->value).message,
              "Nenhum commit carregado começa com \"ab\".");
}

TEST(HistoryArrowKeys, NeighbourOfTheSelection) {
    RepoTab tab = new_repo_tab("/r");
    EXPECT_FALSE(arrow_key_action(tab, 1));  // no snapshot
    tab.snapshot.emplace();
    EXPECT_FALSE(arrow_key_action(tab, 1));  // no commits
    tab.snapshot->commits = {commit_by("c0", "a", "a"), commit_by("c1", "a", "a"), commit_by("c2", "a", "a")};
    struct Case {
        HistorySelection selection;
        int delta;
        std::optional<std::string> shown;
    };
    const Case cases[] = {{HistorySelection::none(), 1, "c0"},          {HistorySelection::none(), -1, "c0"},
                          {HistorySelection::uncommitted(), 1, "c0"},   {HistorySelection::commit("c1"), 1, "c2"},
                          {HistorySelection::commit("c2"), 1, "c2"},    {HistorySelection::commit("c0"), -1, "c0"},
                          {HistorySelection::commit("gone"), 1, std::nullopt},
                          {HistorySelection::commit("c1"), 0, std::nullopt}};
    for (const Case& c : cases) {
        tab.selection = c.selection;
        const auto action = arrow_key_action(tab, c.delta);
        ASSERT_EQ(action.has_value(), c.shown.has_value());
        if (c.shown) {
            EXPECT_EQ(std::get<Action::ShowCommit>(action->value).id, *c.shown);
        }
    }
}

class HistoryFrames : public ViewFrames {
protected:
    std::function<void()> body() {
        return [this] { show_history_view(rect, tab, config, actions); };
    }
    // The centre of table row i (the rows start 47 points down, 19 high).
    static ImVec2 row(int i, float x = 600) { return {x, 47 + 19.0f * static_cast<float>(i) + 9.5f}; }
};

TEST_F(HistoryFrames, BeforeTheFirstLoadAndAfterAFailure) {
    EXPECT_TRUE(has(texts(body()), "Lendo o repositório…"));
    tab.load_error = "falhou";
    const auto drawn = texts(body());
    EXPECT_TRUE(has(drawn, "Não foi possível ler o repositório"));
    EXPECT_FALSE(has(drawn, "Gráfico"));
    EXPECT_TRUE(has(drawn, "Selecione um commit"));  // the lower area is drawn all the same
}

TEST_F(HistoryFrames, SelectingCommitsAndTheirFiles) {
    const std::string first = repo.commit("first", {{"a.txt", "1\n"}});
    const std::string second = repo.commit("second", {{"b.txt", "2\n"}, {"c.txt", "3\n"}});
    load();
    auto drawn = texts(body());
    for (const char* title : {"Gráfico", "Descrição", "Data", "Autor", "Commit"}) EXPECT_TRUE(has(drawn, title));
    EXPECT_TRUE(has(drawn, "second"));
    // The author cell is cut to its width.
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                            [](const std::string& t) { return t.starts_with("Quorvane Test <") && t.ends_with("…"); }));

    // Row 1 is the older commit.
    frames.click(row(1), body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::SelectCommit>(actions[0].value).id, first);
    actions.clear();
    select_commit(tab, first, config, false);
    drawn = texts(body());
    EXPECT_TRUE(has(drawn, "1 arquivo alterado"));
    EXPECT_TRUE(has(drawn, "a.txt"));
    // The selected row appends nothing when clicked again.
    frames.pause(body());
    frames.click(row(1), body());
    EXPECT_TRUE(actions.empty());

    select_commit(tab, second, config, false);
    drawn = texts(body());
    EXPECT_TRUE(has(drawn, "2 arquivos alterados"));
    ASSERT_TRUE(tab.details);
    EXPECT_EQ(tab.details->slot.path, "b.txt");
    // The second file row loads its diff at once.
    const auto at = where(body(), "c.txt");
    ASSERT_TRUE(at);
    frames.click(*at, body());
    EXPECT_EQ(tab.details->selected_file, 1u);
    EXPECT_EQ(tab.details->slot.path, "c.txt");
    ASSERT_TRUE(tab.details->slot.diff && tab.details->slot.diff->ok());
    EXPECT_EQ(tab.details->slot.diff->value().hunks.size(), 1u);

    // A double click offers to check the commit out.
    frames.pause(body());
    frames.double_click(row(1), body());
    const auto dialogs = appended<Action::OpenDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    const auto& checkout = std::get<Dialog::CheckoutCommit>(dialogs[0]->dialog->kind);
    EXPECT_EQ(checkout.commit, first);
    EXPECT_TRUE(checkout.warn_detached);
    EXPECT_FALSE(checkout.force);
}

TEST_F(HistoryFrames, ArrowKeysMoveTheSelection) {
    repo.commit("first");
    const std::string second = repo.commit("second");
    load();
    press_key(ImGuiKey_DownArrow, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::ShowCommit>(actions[0].value).id, second);
    actions.clear();
    // With an author filter the keys do nothing.
    tab.author_filter = "quorvane";
    press_key(ImGuiKey_DownArrow, body());
    EXPECT_TRUE(actions.empty());
}

TEST_F(HistoryFrames, TheUncommittedRow) {
    repo.commit("first");
    repo.write("new.txt", "x\n");
    load();
    auto drawn = texts(body());
    EXPECT_TRUE(has(drawn, "Mudanças ainda sem commit"));
    EXPECT_TRUE(has(drawn, "*"));
    // Every click selects it, also when it is selected already.
    frames.click(row(0), body());
    tab.selection = HistorySelection::uncommitted();
    frames.pause(body());
    frames.click(row(0), body());
    EXPECT_EQ(appended<Action::SelectUncommitted>().size(), 2u);
    actions.clear();
    frames.pause(body());
    frames.double_click(row(0), body());
    const auto views = appended<Action::ShowView>();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->view, ViewMode::Status);

    // On a detached HEAD the row says so.
    repo.git({"checkout", "-q", "--detach"});
    load();
    EXPECT_TRUE(has(texts(body()), "Mudanças ainda sem commit (fora de um ramo)"));
}

TEST_F(HistoryFrames, RepositoryWithoutCommits) {
    repo.write("new.txt", "x\n");
    load();
    auto drawn = texts(body());
    EXPECT_TRUE(has(drawn, "Gráfico"));
    EXPECT_TRUE(has(drawn, "Mudanças ainda sem commit"));
    EXPECT_FALSE(has(drawn, "Carregando mais commits…"));
    press_key(ImGuiKey_DownArrow, body());
    press_key(ImGuiKey_UpArrow, body());
    EXPECT_TRUE(actions.empty());
}

TEST_F(HistoryFrames, FilterBarChangesReload) {
    repo.commit("first");
    repo.branch("topic");
    load();
    // "Mostrar ramos remotos" after the 118-point branch combo and 10 points of space.
    frames.click({2 + 118 + 10 + 8, 13}, body());
    EXPECT_FALSE(tab.query.show_remote_branches);
    EXPECT_EQ(appended<Action::Refresh>().size(), 1u);
    actions.clear();

    // The branch combo's second entry, "Ramo atual", one entry below the first.
    frames.pause(body());
    frames.click({40, 13}, body());
    for (float y = 30; y < 120 && actions.empty(); y += 4) {
        frames.click({40, y}, body());
        if (!actions.empty()) break;
        if (tab.query.branch_filter != HistoryBranchFilter{}) break;
        frames.click({40, 13}, body());
    }
    EXPECT_EQ(tab.query.branch_filter, HistoryBranchFilter{HistoryBranchFilter::CurrentBranch{}});
    EXPECT_EQ(appended<Action::Refresh>().size(), 1u);
}

TEST_F(HistoryFrames, PagingRowLoadsMoreOnlyWhileIdle) {
    for (int i = 0; i < 4; ++i) repo.commit("c" + std::to_string(i));
    tab.query.max_count = 2;
    load();
    ASSERT_TRUE(tab.snapshot->has_more);
    auto drawn = texts(body());
    EXPECT_TRUE(has(drawn, "Carregando mais commits…"));
    EXPECT_EQ(appended<Action::LoadMore>().size(), 1u);
    frames.frame(body());
    EXPECT_EQ(appended<Action::LoadMore>().size(), 2u);  // once per frame until the reload starts
    actions.clear();
    auto [sender, receiver] = make_channel<LoadResult>();
    tab.loader.emplace(std::move(receiver));
    frames.frame(body());
    EXPECT_TRUE(actions.empty());
    // The row takes no clicks.
    tab.loader.reset();
    frames.click(row(2), body());
    for (const Action& a : actions) EXPECT_TRUE(std::holds_alternative<Action::LoadMore>(a.value));
}

TEST_F(HistoryFrames, AuthorFilterKeepsOnlyMatchingCommits) {
    repo.commit("by the fixture");
    repo.git({"commit", "-q", "--allow-empty", "-m", "by maria", "--author=Maria Souza <MSOUZA@example.org>"});
    repo.write("new.txt", "x\n");
    tab.query.max_count = 2;
    load();
    tab.author_filter = "  SOU ";
    auto shapes = frames.frame(body());
    auto drawn = quorvane::testing::texts_of(shapes);
    EXPECT_TRUE(has(drawn, "by maria"));
    EXPECT_FALSE(has(drawn, "by the fixture"));
    EXPECT_FALSE(has(drawn, "Mudanças ainda sem commit"));
    EXPECT_FALSE(has(drawn, "Carregando mais commits…"));
    // No graph: no node circles in the graph column.
    for (const auto& s : shapes)
        if (const auto* c = std::get_if<paint::Shape::Circle>(&s.value)) {
            EXPECT_GT(c->centre.x, 80) << c->radius;
        }
    // Clicking the only row selects that commit.
    frames.click(row(0), body());
    const auto selected = appended<Action::SelectCommit>();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->id, repo.head());

    tab.author_filter = "example.ORG";
    EXPECT_TRUE(has(texts(body()), "by maria"));
    tab.author_filter = "nobody";
    drawn = texts(body());
    EXPECT_FALSE(has(drawn, "by maria"));
    EXPECT_FALSE(has(drawn, "by the fixture"));
}

TEST_F(HistoryFrames, GotoFieldOnEnter) {
    const std::string id = repo.commit("only");
    load();
    // The "SHA" field is the last 78 points of the bar (inset 6 points from the right).
    const auto enter = [&](const std::string& typed) {
        frames.pause(body());
        frames.click({1200 - 6 - 30, 13}, body());
        for (char c : typed) ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
        frames.frame(body());
        press_key(ImGuiKey_Enter, body());
    };
    enter("ZZZ9");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::ShowError>(actions[0].value).message, "Nenhum commit carregado começa com \"zzz9\".");
    EXPECT_EQ(tab.commit_jump, "ZZZ9");  // the field keeps its text
    actions.clear();
    tab.commit_jump.clear();
    enter(id.substr(0, 6));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::ShowCommit>(actions[0].value).id, id);
}

TEST_F(HistoryFrames, ScrollRequestIsTakenAndSplitterMovesTheFraction) {
    repo.commit("only");
    load();
    tab.scroll_to_row = 0;
    frames.frame(body());
    EXPECT_FALSE(tab.scroll_to_row);
    // Drag the split bar (at y 354 to 358) far up.
    frames.frame({600, 356}, false, body());
    frames.frame({600, 356}, true, body());
    frames.frame({600, 10}, true, body());
    frames.frame({600, 10}, false, body());
    EXPECT_FLOAT_EQ(config.history_fraction, 0.15f);
}

// The list's split bar and the details' split bar drawn in one frame: each moves its own fraction.
TEST_F(HistoryFrames, EachSplitBarMovesItsOwnFraction) {
    const std::string id = repo.commit("only", {{"a.txt", "1\n"}});
    load();
    select_commit(tab, id, config, false);
    ASSERT_TRUE(tab.details);
    // The list's bar spans the width at y 354 to 358; the details' bar is at x 600 to 604 below it.
    drag({300, 356}, {300, 200}, body());
    EXPECT_NEAR(config.history_fraction, (200 - 26) / 670.0f, 1e-4);
    EXPECT_FLOAT_EQ(config.details_fraction, 0.5f);
    const float history = config.history_fraction;
    const float top = compute_history_layout(rect, history).lower.min.y;
    drag({602, top + 100}, {400, top + 100}, body());
    EXPECT_NEAR(config.details_fraction, 400 / 1200.0f, 1e-4);
    EXPECT_FLOAT_EQ(config.history_fraction, history);
}

// The first load asks for HEAD's row before the list was ever laid out; the request waits for the
// rows and then puts HEAD in view. Here HEAD is row 60, below 60 newer commits of another branch.
TEST_F(HistoryFrames, TheFirstLoadScrollsToAHeadFarDown) {
    const std::string head = repo.commit("the head");
    repo.checkout_new("other");
    for (int i = 0; i < 60; ++i) repo.commit("newer " + std::to_string(i));
    repo.checkout("main");
    load();
    select_commit(tab, head, config, true);
    ASSERT_EQ(tab.scroll_to_row, std::optional<std::size_t>(60));
    frames.frame(body());  // the list's first frame: nothing laid out yet
    for (int i = 0; i < 3; ++i) frames.frame(body());
    EXPECT_FALSE(tab.scroll_to_row);
    const auto at = where(body(), "the head");
    ASSERT_TRUE(at) << "HEAD's row is not drawn";
    const HistoryLayout layout = compute_history_layout(rect, config.history_fraction);
    EXPECT_GT(at->y, layout.rows.min.y);
    EXPECT_LT(at->y, layout.rows.max.y);
}

// The left edge of the first painted text equal to `text`.
std::optional<float> left_of(const std::vector<paint::Shape>& shapes, const std::string& text) {
    for (const auto& s : shapes)
        if (quorvane::testing::text_of(s) == text) return std::get<paint::Shape::Text>(s.value).pos.x;
    return std::nullopt;
}

// The rows' cells line up with the header's titles with and without a scroll bar, with the pointer
// over the table and away from it.
TEST_F(HistoryFrames, RowsLineUpWithTheHeader) {
    for (const int commits : {2, 60}) {
        SCOPED_TRACE(commits);
        quorvane::testing::GitRepo fresh;
        std::string id;
        for (int i = 0; i < commits; ++i) id = fresh.commit("c" + std::to_string(i));
        tab = new_repo_tab(fresh.path());
        tab.path = fresh.path();
        tab.snapshot = build_snapshot(fresh.path(), tab.query).value();
        const std::string short_id = id.substr(0, 7);
        for (const ImVec2 pointer : {ImVec2{-100, -100}, row(1), row(1, 1150)}) {
            frames.frame(pointer, false, body());
            const auto shapes = frames.frame(pointer, false, body());
            const auto title = left_of(shapes, "Commit"), cell = left_of(shapes, short_id);
            ASSERT_TRUE(title && cell);
            EXPECT_FLOAT_EQ(*cell, *title) << pointer.x;
            const auto date = left_of(shapes, format_short_date(tab.snapshot->commits[0].date));
            ASSERT_TRUE(date);
            EXPECT_FLOAT_EQ(*date, *left_of(shapes, "Data"));
        }
    }
}

// The date and id cells hold their texts whole in the fonts in use, whatever their size.
TEST(HistoryColumnWidths, TheWidestTextsFit) {
    quorvane::testing::FrameDriver frames;
    frames.frame([] {
        for (const float size : {kBodyTextSize, 16.0f, 22.0f}) {
            paint::FontSpec body = text_style_font(TextStyle::Body), bold = bold_font(size);
            body.size = size;
            const HistoryColumnWidths widths = measure_history_column_widths(body, bold);
            EXPECT_GE(widths.date, 116) << size;
            EXPECT_GE(widths.commit, 60) << size;
            for (const paint::FontSpec& font : {body, bold}) {
                for (const char* id : {"0000000", "ddddddd", "9c936ab"})
                    EXPECT_LE(text_width(id, font), widths.commit - 7) << size << " " << id;
                for (const char* date : {"28 fev 2024 23:59", "30 set 2024 22:48", "31 dez 2099 00:00"})
                    EXPECT_LE(text_width(date, font), widths.date - 7) << size << " " << date;
            }
        }
    });
    // Wider columns push the others left; the commit column keeps the right edge.
    const HistoryColumns c = compute_history_columns({{0, 0}, {1000, 19}}, 80, {150, 80});
    EXPECT_FLOAT_EQ(c.commit.min.x, 920);
    EXPECT_FLOAT_EQ(c.author.min.x, 920 - 120);
    EXPECT_FLOAT_EQ(c.date.min.x, 800 - 150);
    EXPECT_FLOAT_EQ(c.description.max.x, 650);
}

}  // namespace
}  // namespace quorvane::ui
