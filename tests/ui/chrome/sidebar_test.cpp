/*
 * Checks the repository sidebar: its filters, the ahead and behind text, the action a branch
 * checkout gives, and what clicks on its rows do. The helpers are called directly, while
 * SidebarFrames fills a RepoTab, draws it with show_sidebar and finds rows by their drawn text.
 * The sidebar runs no Git itself: clicks append Actions, and open sections are kept in the tab.
 * Some single clicks count only when a double click can no longer follow, so tests pause before
 * they count actions or begin an unrelated click.
 */
#include "ui/chrome/sidebar.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/action.h"
#include "fixtures/git_repo.h"
#include "base/text.h"
#include "model/repo_tab.h"
#include "fixtures/frame_driver.h"
#include "ui/records.h"
#include "ui/kit/clicks.h"
#include "ui/menus/ref_menus.h"

namespace quorvane::ui {
namespace {

using quorvane::testing::FrameDriver;
using quorvane::testing::texts_of;

RemoteRepo remote_repo(std::string name, std::string full_name) {
    RemoteRepo r;
    r.name = std::move(name);
    r.full_name = std::move(full_name);
    return r;
}

TEST(SidebarFilter, LowerCasedSubstrings) {
    struct Case {
        const char* filter;  // as typed; lower-cased as the sidebar does
        const char* text;
        bool matches;
    };
    // The filter reaches the helpers in lower case already, so they have to lower the text
    // themselves. "ção" against "CORREÇÃO" shows that this covers letters outside ASCII.
    const Case cases[] = {
        {"", "anything", true},         {"FEAT", "feature/x", true},  {"feat", "FEATURE/X", true},
        {"ção", "CORREÇÃO/bug", true},  {"x", "feature/y", false},    {"feature/", "feature", false},
    };
    for (const Case& c : cases) {
        const std::string f = to_lower(c.filter);
        EXPECT_EQ(matches_filter(f, c.text), c.matches) << c.filter << " " << c.text;
        EXPECT_EQ(submodule_matches_filter(f, c.text), c.matches);
        // The text goes in as the stash's message, and "stash@{0}" contains none of the filters
        // that must fail.
        EXPECT_EQ(stash_matches_filter(f, testing::stash("stash@{0}", c.text)), c.matches);
    }
    // A hosting repository matches by its full name or else its name.
    EXPECT_TRUE(remote_repo_matches_filter("acme/", remote_repo("tool", "Acme/tool")));
    // With an empty full name the plain name is what gets tested.
    EXPECT_TRUE(remote_repo_matches_filter("tool", remote_repo("tool", "")));
    EXPECT_FALSE(remote_repo_matches_filter("other", remote_repo("tool", "acme/tool")));
}

TEST(SidebarPill, BehindFirstThenAhead) {
    // The arguments are ahead, then behind, but the text puts behind first: 2 ahead and 3 behind
    // read "3↓ 2↑". A zero side is left out, and two zeros give an empty string.
    EXPECT_EQ(ahead_behind_pill_text(2, 3), "3\u2193 2\u2191");
    EXPECT_EQ(ahead_behind_pill_text(2, 0), "2\u2191");
    EXPECT_EQ(ahead_behind_pill_text(0, 1000), "1000\u2193");
    EXPECT_EQ(ahead_behind_pill_text(0, 0), "");
}

using testing::worktree;

TEST(CheckoutBranch, AsksOrWarnsWhenAnotherWorktreeHoldsTheBranch) {
    // After the path and the branch come whether it is the current worktree and whether its folder
    // is gone. The four outcomes below depend on these two flags and on the name.
    const std::vector<Worktree> worktrees = {worktree("/r/main", "main", true), worktree("/r/wt", "topic", false),
                                             worktree("/r/gone", "old", false, true)};
    // Not held elsewhere: checkout (the current worktree's own branch counts as not held).
    for (const char* name : {"free", "main"}) {
        const Action a = make_checkout_branch_action(worktrees, name);
        const auto* run = std::get_if<Action::RunGitInActiveTab>(&a.value);
        ASSERT_TRUE(run) << name;
        EXPECT_EQ(run->title, "Mudar de ramo");
        EXPECT_EQ(run->args, (std::vector<std::string>{"checkout", name}));
    }

    // A branch name that git would take for an option is refused.
    const Action refused = make_checkout_branch_action(worktrees, "-f");
    // `git checkout -f` throws away local changes, so such a name must become an error and never
    // reach the argument list.
    const auto* error = std::get_if<Action::ShowError>(&refused.value);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "\"-f\" não é um nome de ramo: um ramo não pode começar com \"-\".");

    const Action ask = make_checkout_branch_action(worktrees, "topic");
    const auto* open = std::get_if<Action::OpenDialog>(&ask.value);
    ASSERT_TRUE(open);
    const auto* confirm = std::get_if<Dialog::Confirm>(&open->dialog->kind);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->title, "Ramo aberto em outra pasta");
    EXPECT_EQ(confirm->message, "O ramo \"topic\" já está aberto em /r/wt. Nada foi alterado.");
    EXPECT_EQ(confirm->button, "Abrir essa pasta");
    // The dialog carries the action that follows a yes, here opening the worktree that already
    // holds the branch.
    const auto* pending = std::get_if<Action::OpenRepository>(&confirm->pending->value);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->path, std::filesystem::path("/r/wt"));

    const Action notice = make_checkout_branch_action(worktrees, "old");
    // There is no folder to open for this worktree, so a plain message takes the place of the
    // question.
    const auto* message = std::get_if<Dialog::Message>(&std::get<Action::OpenDialog>(notice.value).dialog->kind);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->title, "Ramo preso a uma pasta que sumiu");
    EXPECT_EQ(message->text,
              "O Git ainda registra o ramo \"old\" na pasta /r/gone, que não foi encontrada. Nada foi alterado.");
}

class SidebarFrames : public ::testing::Test {
protected:
    FrameDriver frames{300, 900};
    RepoTab tab = new_repo_tab("/work/repo");
    std::vector<Action> actions;
    const paint::Rect rect{{0, 0}, {300, 900}};

    std::function<void()> body() {
        return [this] { show_sidebar(rect, tab, actions); };
    }
    RepoRefs& refs() {
        // The first call makes the snapshot, which is also what turns the tab from not loaded into
        // loaded. Replacing the snapshot later leaves earlier references from here dangling.
        if (!tab.snapshot) tab.snapshot.emplace();
        return tab.snapshot->refs;
    }
    std::vector<std::string> texts() { return texts_of(frames.frame(body())); }
    static bool has(const std::vector<std::string>& texts, const std::string& text) {
        // Compares whole texts, so "v1" does not match "v1.0" and a count such as "2" must stand
        // alone.
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The row centre of a drawn text; the rows are 25 high.
    float row_y(const std::string& text) {
        // Draws a frame just to look, and takes the first match in drawing order when a text such
        // as "main" occurs more than once.
        for (const auto& s : frames.frame(body()))
            if (quorvane::testing::text_of(s) == text) {
                const auto& t = std::get<paint::Shape::Text>(s.value);
                return t.pos.y + t.text->rect.height() / 2;
            }
        ADD_FAILURE() << "no row " << text;
        // ADD_FAILURE does not stop the test, so a value is still needed; −1 lies above the
        // sidebar and hits no row.
        return -1;
    }
};

TEST_F(SidebarFrames, BeforeTheFirstLoadOnlyTheSelectorAndFilter) {
    // No snapshot has been set yet, so the sections that list references have nothing to show.
    const auto drawn = texts();
    EXPECT_TRUE(has(drawn, "WORKSPACE"));
    EXPECT_TRUE(has(drawn, "Histórico"));
    EXPECT_FALSE(has(drawn, "RAMOS"));
}

TEST_F(SidebarFrames, SectionsShownAndOpenedAsANewTabStarts) {
    refs().local_branches = {testing::local_branch("main")};
    refs().head_branch = "main";
    refs().tags = {"v1"};
    refs().remotes = {testing::remote("origin")};
    refs().remote_branches = {"origin/HEAD", "origin/main"};
    refs().stashes = {testing::stash("stash@{0}", "WIP on main")};
    refs().worktrees = {worktree("/work/repo", "main", true)};
    auto drawn = texts();
    // The headers are drawn for closed sections too; what is closed is told by the rows below
    // being absent.
    for (const char* title : {"RAMOS", "ETIQUETAS", "REMOTOS", "GUARDADOS"}) EXPECT_TRUE(has(drawn, title)) << title;
    // One worktree and no submodules: neither section.
    EXPECT_FALSE(has(drawn, "WORKTREES"));
    EXPECT_FALSE(has(drawn, "SUBMÓDULOS"));
    EXPECT_TRUE(has(drawn, "main"));   // branches open
    EXPECT_FALSE(has(drawn, "v1"));    // tags closed
    EXPECT_FALSE(has(drawn, "origin"));

    // A second worktree is enough to bring up one section, and a first submodule the other. The
    // new worktree's row shows the last part of its path.
    refs().worktrees.push_back(worktree("/work/repo-wt", "topic", false));
    refs().submodules = {"lib/dep"};
    drawn = texts();
    EXPECT_TRUE(has(drawn, "WORKTREES"));
    EXPECT_TRUE(has(drawn, "SUBMÓDULOS"));
    EXPECT_TRUE(has(drawn, "repo-wt"));  // worktrees open
    EXPECT_FALSE(has(drawn, "lib/dep"));

    // Typing a filter opens every section and remote without touching the stored set; the
    // remote's HEAD is never listed.
    const auto stored = tab.open_sections;
    // Typed in capitals, to show that the sidebar lowers it before matching.
    tab.sidebar_filter = "MAI";
    drawn = texts();
    EXPECT_TRUE(has(drawn, "origin"));
    // The local branch, the remote branch and the current worktree's branch.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "main"), 3);
    EXPECT_FALSE(has(drawn, "HEAD"));
    EXPECT_FALSE(has(drawn, "v1"));  // filtered out
    EXPECT_EQ(tab.open_sections, stored);

    // A header clicked while filtering toggles the stored state.
    frames.click({100, row_y("ETIQUETAS")}, body());
    // The filter was already showing this section as open, but the stored set did not hold it, so
    // the click adds the key and does not remove one.
    EXPECT_TRUE(tab.open_sections.contains("tags"));
    tab.sidebar_filter.clear();
    frames.click({100, row_y("REMOTOS")}, body());
    EXPECT_TRUE(tab.open_sections.contains("remotes"));
    drawn = texts();
    EXPECT_TRUE(has(drawn, "origin"));
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "main"), 2);  // the remote starts collapsed
    frames.click({100, row_y("origin")}, body());
    // An expanded remote is stored in the same set as the sections, under "remote:" and its name.
    EXPECT_TRUE(tab.open_sections.contains("remote:origin"));
    drawn = texts();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "main"), 3);
}

// A commit of the listed history, with only its id.
Commit listed_commit(const char* id) {
    Commit c;
    c.id = id;
    return c;
}

TEST_F(SidebarFrames, BranchRowClicks) {
    // The second argument is the id of the branch's tip, which the ShowCommit checks below expect.
    LocalBranch main = testing::local_branch("main", "1111");
    LocalBranch topic = testing::local_branch("topic", "2222");
    topic.ahead = 2;
    topic.behind = 3;
    LocalBranch held = testing::local_branch("held", "3333");
    refs().local_branches = {main, topic, held};
    refs().head_branch = "main";
    refs().worktrees = {worktree("/work/repo", "main", true), worktree("/work/other", "held", false)};

    const auto drawn = texts();
    EXPECT_TRUE(has(drawn, "3\u2193 2\u2191"));

    // A double click on the head branch selects its commit and switches nothing.
    const float main_y = row_y("main");
    frames.double_click({150, main_y}, body());
    ASSERT_FALSE(actions.empty());
    // How many there are is left open, since each of the two clicks may show the commit; what
    // matters is that no checkout is among them.
    for (const auto& a : actions) {
        const auto* show = std::get_if<Action::ShowCommit>(&a.value);
        ASSERT_TRUE(show);
        EXPECT_EQ(show->id, "1111");
    }

    // Another branch: a double click switches and appends nothing else, wherever its tip is; a
    // single click shows the tip, at once when it is listed, else once a second click can no
    // longer come (the notice that it is not listed is modal and would take that click).
    const float topic_y = row_y("topic");
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed);
        tab.snapshot->commits.clear();
        // Only the commit list changes between turns, so the branches and their rows stay where
        // topic_y was measured.
        if (listed) tab.snapshot->commits = {listed_commit("1111"), listed_commit("2222")};
        actions.clear();
        frames.pause(body());
        // A click written out frame by frame, so the actions can be looked at between the first
        // and the second click.
        frames.frame({150, topic_y}, false, body());
        frames.frame({150, topic_y}, true, body());
        frames.frame({150, topic_y}, false, body());
        if (listed) {
            ASSERT_EQ(actions.size(), 1u);
            EXPECT_EQ(std::get<Action::ShowCommit>(actions[0].value).id, "2222");
            // Cleared so that what is counted after the second click is that click's doing alone.
            actions.clear();
        } else {
            // The tip is not listed, so the first click is still waiting.
            EXPECT_TRUE(actions.empty());
        }
        frames.frame({150, topic_y}, true, body());
        frames.frame({150, topic_y}, false, body());
        frames.pause(body());
        // Checked after the pause: had the double click not dropped the waiting one, a ShowCommit
        // would have joined the checkout by now.
        ASSERT_EQ(actions.size(), 1u);
        const auto* run = std::get_if<Action::RunGitInActiveTab>(&actions[0].value);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->args, (std::vector<std::string>{"checkout", "topic"}));

        actions.clear();
        frames.click({150, topic_y}, body());
        // The same single click either acts at once (listed) or has done nothing yet.
        EXPECT_EQ(actions.size(), listed ? 1u : 0u);
        frames.pause(body());
        // One in both turns: the listed tip is not shown a second time, and the other has now come
        // through.
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(std::get<Action::ShowCommit>(actions[0].value).id, "2222");
    }
    actions.clear();

    // A branch held by another worktree asks to open that folder.
    const float held_y = row_y("held");
    frames.pause(body());
    frames.double_click({150, held_y}, body());
    // The commit list is still empty from the loop's last turn, so the first click was waiting and
    // the double click dropped it, leaving the dialog alone.
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::OpenDialog>(actions.back().value));
}

// A waiting click asks for the frame in which it counts, and is dropped when its row goes.
TEST_F(SidebarFrames, AWaitingClickAsksForItsFrameAndGoesWithItsRow) {
    refs().stashes = {testing::stash("stash@{0}", "WIP on main")};
    tab.open_sections = {"stashes"};
    // Measured once, while the section is open; later the row is gone and could not be looked up.
    const float y = row_y("WIP on main");
    (void)take_frame_wish();
    frames.click({150, y}, body());
    // Taking a wish also clears it, and the one from earlier frames was taken before the click, so
    // this one belongs to the waiting click.
    const auto wish = take_frame_wish();
    ASSERT_TRUE(wish);
    EXPECT_GT(*wish, std::chrono::milliseconds(0));
    // ImGui's default double-click time is 0.3 s, so the frame is due within that.
    EXPECT_LE(*wish, std::chrono::milliseconds(300));
    EXPECT_TRUE(actions.empty());

    // The section closed before the time was up: the click is gone.
    tab.open_sections.clear();
    // These frames are drawn without the row, past the time at which the click would have counted.
    frames.pause(body());
    tab.open_sections = {"stashes"};
    // With the row back, a click that had merely been put off would act now.
    frames.pause(body());
    EXPECT_TRUE(actions.empty());
    // No wish is left either, so nothing keeps asking for frames once the click is gone.
    EXPECT_FALSE(take_frame_wish());
}

TEST_F(SidebarFrames, DetachedHeadRowAndRowActions) {
    refs().local_branches = {testing::local_branch("main", "1111")};
    // A head commit with no head branch is what makes the detached row appear.
    refs().head_commit = "abcd";
    refs().tags = {"v1.0"};
    refs().remotes = {testing::remote("origin")};
    refs().remote_branches = {"origin/feature/x"};
    refs().stashes = {testing::stash("stash@{0}", "WIP on main")};
    tab.open_sections = {"branches", "tags", "remotes", "remote:origin", "stashes"};
    EXPECT_TRUE(has(texts(), "(fora de um ramo)"));
    // The row belongs to the branch section: below the last branch and above the next header.
    EXPECT_GT(row_y("(fora de um ramo)"), row_y("main"));
    EXPECT_LT(row_y("(fora de um ramo)"), row_y("ETIQUETAS"));

    // The remote branch's and the stash's clicks count once a double click can no longer come.
    frames.click({150, row_y("v1.0")}, body());
    frames.click({150, row_y("x")}, body());
    // The tag acted at once but the remote branch is waiting, so its time must run out before the
    // next row is clicked. That also fixes the order of the actions checked below.
    frames.pause(body());
    frames.click({150, row_y("WIP on main")}, body());
    frames.pause(body());
    frames.click({150, row_y("+ Adicionar remoto\u2026")}, body());
    ASSERT_EQ(actions.size(), 4u);
    // Full reference names, so a tag and a branch that share a name cannot be confused.
    EXPECT_EQ(std::get<Action::ShowRevision>(actions[0].value).revision, "refs/tags/v1.0");
    // The row shows just "x", the last part; the revision has to be built again from the remote
    // and the folders above it.
    EXPECT_EQ(std::get<Action::ShowRevision>(actions[1].value).revision, "refs/remotes/origin/feature/x");
    EXPECT_EQ(std::get<Action::ShowStash>(actions[2].value).stash, "stash@{0}");
    const auto& edit = std::get<Dialog::EditRemote>(std::get<Action::OpenDialog>(actions[3].value).dialog->kind);
    EXPECT_EQ(edit.name, "origin");
    EXPECT_TRUE(edit.url.empty());
    // Without an old name the dialog adds a remote and does not change an existing one.
    EXPECT_FALSE(edit.old_name.has_value());
}

TEST_F(SidebarFrames, DoubleClicksAndTheNewWorktreeRowOpenTheirDialogs) {
    refs().local_branches = {testing::local_branch("main", "1111")};
    refs().head_branch = "main";
    refs().remotes = {testing::remote("origin")};
    refs().remote_branches = {"origin/feature/x"};
    refs().stashes = {testing::stash("stash@{0}", "WIP on main")};
    // The second worktree is needed for the section, and with it the row that adds one, to be
    // drawn. It has no branch, as with a detached head.
    refs().worktrees = {worktree("/work/repo", "main", true), worktree("/work/other", std::nullopt, false)};
    tab.open_sections = {"branches", "remotes", "remote:origin", "stashes", "worktrees"};

    frames.double_click({150, row_y("x")}, body());
    frames.pause(body());
    // Unlike a local branch or a stash, a remote branch keeps the single click's action when a
    // second click follows, so there are two.
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(std::get<Action::ShowRevision>(actions[0].value).revision, "refs/remotes/origin/feature/x")
        << "the revision, then the dialog";
    const auto& track =
        std::get<Dialog::TrackRemoteBranch>(std::get<Action::OpenDialog>(actions[1].value).dialog->kind);
    EXPECT_EQ(track.remote_branch, "origin/feature/x");
    // The suggested name drops the remote but keeps the folder: "origin/feature/x" gives
    // "feature/x".
    EXPECT_EQ(track.local_name, "feature/x");

    actions.clear();
    frames.pause(body());
    frames.double_click({150, row_y("WIP on main")}, body());
    // Only the dialog: the viewer of the first click would have taken the second.
    frames.pause(body());
    ASSERT_EQ(actions.size(), 1u);
    const auto& apply = std::get<Dialog::ApplyStash>(std::get<Action::OpenDialog>(actions.back().value).dialog->kind);
    EXPECT_EQ(apply.stash_ref, "stash@{0}");

    actions.clear();
    frames.pause(body());
    frames.click({150, row_y("+ Nova worktree\u2026")}, body());
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Dialog::NewWorktree>(std::get<Action::OpenDialog>(actions[0].value).dialog->kind));
}

TEST_F(SidebarFrames, ViewSelectorAndChangedCount) {
    // Called for its side effect alone: it makes the snapshot that the next line dereferences.
    refs();
    tab.snapshot->status = {testing::status_entry("a.txt"), testing::status_entry("b.txt")};
    EXPECT_TRUE(has(texts(), "2"));
    // The selector starts at 38 with rows 25 high, so 12 is the middle of the first row and 62
    // that of the third (2 × 25 + 12).
    frames.click({100, 38 + 12}, body());  // the Status row
    frames.click({100, 38 + 62}, body());  // the Search row
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(std::get<Action::ShowView>(actions[0].value).view, ViewMode::Status);
    EXPECT_EQ(std::get<Action::ShowView>(actions[1].value).view, ViewMode::Search);
}

// The references of a real repository, as the loader reads them, in the sidebar.
TEST_F(SidebarFrames, RealRepositoryWithRemote) {
    quorvane::testing::GitRepo repo;
    // A branch needs a commit to point at, so this comes before the next line.
    repo.commit("first");
    repo.branch("feature/login");
    repo.add_bare_remote("origin");
    repo.push("origin", "main");
    // Writes the remote's HEAD reference, so the loader has one and the last check can show that
    // the sidebar hides it.
    repo.git({"remote", "set-head", "origin", "main"});
    auto loaded = load_refs(repo.path());
    ASSERT_TRUE(loaded.ok());
    tab.snapshot.emplace();
    // Takes the references out of `loaded`, which must not be read after this.
    tab.snapshot->refs = std::move(*loaded);
    tab.sidebar_filter = "login";
    const auto drawn = texts();
    EXPECT_TRUE(has(drawn, "feature"));
    EXPECT_TRUE(has(drawn, "login"));
    // The remote's own row stays although none of its branches match: only "main" was pushed.
    EXPECT_TRUE(has(drawn, "origin"));
    EXPECT_FALSE(has(drawn, "main"));
    tab.sidebar_filter.clear();
    // The filter opened the sections without storing that, so with the filter cleared they have to
    // be opened here.
    tab.open_sections.insert("remotes");
    tab.open_sections.insert("remote:origin");
    const auto all = texts();
    // The local branch and the remote's. A single worktree has no section, so it adds no third.
    EXPECT_EQ(std::count(all.begin(), all.end(), "main"), 2);
    EXPECT_FALSE(has(all, "HEAD"));
}

}  // namespace
}  // namespace quorvane::ui
