// The Status view drawn on a real repository's tab, its Actions performed by the dispatcher.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/test_app.h"
#include "fixtures/git_repo.h"
#include "fixtures/frame_driver.h"
#include "ui/views/file_menu.h"
#include "ui/views/status_view.h"

namespace quorvane {
namespace {

using testing::GitRepo;
using testing::TestApp;

struct StatusFlow {
    GitRepo& repo;
    TestApp app;
    quorvane::testing::FrameDriver frames{1200, 700};
    std::vector<Action> actions;
    const paint::Rect rect{{0, 0}, {1200, 700}};

    explicit StatusFlow(GitRepo& r) : repo(r) {
        EXPECT_TRUE(open_repository_path(*app, repo.path()));
        app.settle();
        tab().view = ViewMode::Status;
    }
    RepoTab& tab() { return app.tab(0); }
    std::function<void()> body() {
        return [this] { ui::show_status_view(rect, tab(), app->config, actions); };
    }
    std::vector<paint::Shape> frame() { return frames.frame(body()); }
    // The text's centre in the lists (the leftmost one: the diff panel to their right names the
    // current file too).
    ImVec2 at(const std::string& text) {
        const auto shapes = frame();
        std::optional<ImVec2> found;
        for (const auto& s : shapes) {
            const auto* t = std::get_if<paint::Shape::Text>(&s.value);
            if (t && quorvane::testing::text_of(s) == text) {
                const auto c = t->text->rect.center();
                const ImVec2 p{t->pos.x + c.x, t->pos.y + c.y};
                if (!found || p.x < found->x) found = p;
            }
        }
        if (!found) ADD_FAILURE() << "no text " << text;
        return found.value_or(ImVec2{-1, -1});
    }
    void click(ImVec2 p) { frames.click(p, body()); }
    // Performs what the frames appended, as the frame's last step does, and waits for the reload.
    void perform() {
        for (auto& a : actions) handle_action(*app, std::move(a));
        actions.clear();
        app.settle();
    }
};

TEST(StatusFlow, StageAndUnstageFromTheLists) {
    GitRepo repo;
    repo.commit("base", {{"a.txt", "a\n"}, {"old.txt", "o\n"}});
    repo.write("a.txt", "changed\n");
    StatusFlow flow(repo);

    // A click on the row makes it current; its plus stages it.
    const ImVec2 row = flow.at("a.txt");
    flow.click(row);
    EXPECT_EQ(flow.tab().selected_file, (StatusFileChoice{"a.txt", false}));
    flow.click({585, row.y});
    flow.perform();
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only"}), "a.txt\n");
    EXPECT_EQ(flow.tab().selected_file, (StatusFileChoice{"a.txt", true}));  // followed into the staged list

    // A staged rename unstaged by its minus leaves no staged removal of the old path behind.
    repo.git({"mv", "old.txt", "new.txt"});
    handle_action(*flow.app, Action::Refresh{});
    flow.app.settle();
    const ImVec2 rename = flow.at("old.txt → new.txt");
    flow.click({585, rename.y});
    ASSERT_EQ(flow.actions.size(), 1u);
    flow.perform();
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-status"}), "M\ta.txt\n");
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "M  a.txt\n D old.txt\n?? new.txt\n");

    // "Retirar tudo" unstages the rest.
    flow.click(flow.at("Retirar tudo"));
    flow.perform();
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only"}), "");
}

// A name that is not UTF-8 shows with the replacement character while its bytes reach git.
TEST(StatusFlow, NameThatIsNotUtf8IsShownDiffedStagedAndUnstaged) {
    GitRepo repo;
    repo.commit("base", {{"a.txt", "a\n"}});
    const std::string name = "caf\xe9.txt";
    repo.write(name, "conteúdo\n");
    StatusFlow flow(repo);

    const ImVec2 row = flow.at("caf\uFFFD.txt");
    flow.click(row);
    flow.perform();
    EXPECT_EQ(flow.tab().selected_file, (StatusFileChoice{name, false}));
    const auto& shown = flow.tab().file_diff.diff;
    ASSERT_TRUE(shown.has_value());
    ASSERT_TRUE(shown->ok()) << shown->error();
    ASSERT_EQ((*shown)->hunks.size(), 1u);
    EXPECT_EQ((*shown)->hunks[0].lines[0].text, "conteúdo");
    const auto texts = quorvane::testing::texts_of(flow.frame());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "caf\uFFFD.txt"), 2) << "the row and the diff's header";

    flow.click({585, row.y});
    flow.perform();
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only", "-z"}), name + '\0');
    flow.click({585, flow.at("caf\uFFFD.txt").y});
    flow.perform();
    EXPECT_EQ(repo.git({"status", "--porcelain", "-z"}), "?? " + name + '\0');
}

TEST(StatusFlow, TypeAMessageCommitThenAmend) {
    GitRepo repo;
    const auto base = repo.commit("base", {{"a.txt", "a\n"}});
    repo.write("a.txt", "changed\n");
    repo.write("b.txt", "new\n");
    StatusFlow flow(repo);
    flow.click(flow.at("Preparar tudo"));
    flow.perform();
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only"}), "a.txt\nb.txt\n");

    // The editor sits 26 points below the panel's inner top (700 - 128 + 4).
    flow.click({300, 572 + 4 + 26 + 12});
    ImGui::GetIO().AddInputCharactersUTF8("Primeira versão");
    flow.frame();
    flow.frame();
    EXPECT_EQ(flow.tab().commit_form.message, "Primeira versão");
    flow.frames.pause(flow.body());
    flow.click(flow.at("Commit"));
    ASSERT_EQ(flow.actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::Commit>(flow.actions[0].value));
    flow.perform();
    flow.app.finish_job();
    flow.app.settle();
    EXPECT_EQ(repo.git_line({"log", "-1", "--format=%s"}), "Primeira versão");
    EXPECT_EQ(repo.git_line({"rev-parse", "HEAD~1"}), base);
    EXPECT_EQ(repo.git({"show", "--name-only", "--format=", "HEAD"}), "a.txt\nb.txt\n");
    EXPECT_TRUE(flow.tab().commit_form.message.empty());

    // Amend: nothing staged, only the message changes, and HEAD keeps its parent.
    flow.tab().commit_form.amend = true;
    flow.tab().commit_form.message = "Versão corrigida";
    flow.frames.pause(flow.body());
    flow.click(flow.at("Commit"));
    flow.perform();
    flow.app.finish_job();
    flow.app.settle();
    EXPECT_EQ(repo.git_line({"log", "-1", "--format=%s"}), "Versão corrigida");
    EXPECT_EQ(repo.git_line({"rev-parse", "HEAD~1"}), base);
    EXPECT_EQ(repo.git_line({"rev-list", "--count", "HEAD"}), "2");
    EXPECT_FALSE(flow.tab().commit_form.amend);  // reset by the successful commit
}

TEST(StatusFlow, ResolveAConflictThroughTheConfirmation) {
    GitRepo repo;
    repo.commit("base", {{"f.txt", "base\n"}});
    repo.checkout_new("other");
    repo.commit("theirs", {{"f.txt", "theirs\n"}});
    repo.checkout("main");
    repo.commit("ours", {{"f.txt", "ours\n"}});
    EXPECT_FALSE(repo.try_git({"merge", "other"}).ok());
    StatusFlow flow(repo);
    EXPECT_TRUE(flow.tab().snapshot && flow.tab().snapshot->operation == OperationState::Merge);

    const ImVec2 row = flow.at("f.txt");
    flow.frames.right_click({300, row.y}, flow.body());
    std::vector<std::string> labels;
    for (const auto& e : ui::build_file_menu(flow.tab().snapshot->status, false, flow.tab().snapshot->status[0],
                                             flow.tab()))
        labels.push_back(e.label);
    const auto index = std::find(labels.begin(), labels.end(), "Resolver com a versão deles") - labels.begin();
    ImGuiWindow* popup = ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    float y = popup->Pos.y + popup->WindowPadding.y;
    for (long i = 0; i < index; ++i) y += labels[static_cast<std::size_t>(i)].empty() ? 7.0f : 21.0f;
    flow.click({popup->Pos.x + 40, y + 10.5f});
    ASSERT_EQ(flow.actions.size(), 1u);
    // Nothing runs before the confirmation's OK, which queues the held action.
    EXPECT_EQ(repo.read("f.txt").find("<<<<<<<"), 0u);
    auto& confirm = std::get<Dialog::Confirm>(std::get<Action::OpenDialog>(flow.actions[0].value).dialog->kind);
    Action pending = std::move(*confirm.pending);
    flow.actions.clear();
    handle_action(*flow.app, std::move(pending));
    flow.app.finish_job();
    flow.app.settle();
    EXPECT_EQ(repo.read("f.txt"), "theirs\n");
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "M  f.txt\n");
}

// The commit box takes the merge's message and lets go of it when the merge ends, by its commit
// or its abort, also when a frame with the old snapshot comes between the end and the reload;
// text the person typed stays.
TEST(StatusFlow, TheMergeMessageLeavesWithTheMerge) {
    GitRepo repo;
    repo.commit("base", {{"f.txt", "base\n"}});
    repo.checkout_new("other");
    repo.commit("theirs", {{"f.txt", "theirs\n"}});
    repo.checkout("main");
    repo.commit("ours", {{"f.txt", "ours\n"}});
    StatusFlow flow(repo);
    auto& form = flow.tab().commit_form;
    const auto start_merge = [&] {
        EXPECT_FALSE(repo.try_git({"merge", "other"}).ok());
        handle_action(*flow.app, Action::Refresh{});
        flow.app.settle();
        flow.frame();
        EXPECT_EQ(form.message, "Merge branch 'other'");
    };

    // Committed from the box.
    start_merge();
    repo.write("f.txt", "both\n");
    repo.git({"add", "f.txt"});
    handle_action(*flow.app, Action::Refresh{});
    flow.app.settle();
    flow.frames.pause(flow.body());
    flow.click(flow.at("Commit"));
    flow.perform();
    flow.app.finish_job();
    flow.frame();  // the reload is still running
    flow.app.settle();
    flow.frame();
    EXPECT_EQ(repo.git_line({"log", "-1", "--format=%s"}), "Merge branch 'other'");
    EXPECT_EQ(form.message, "");

    // Ended outside the program: the abort.
    repo.git({"reset", "-q", "--hard", "HEAD~1"});
    start_merge();
    repo.git({"merge", "--abort"});
    handle_action(*flow.app, Action::Refresh{});
    flow.app.settle();
    flow.frame();
    EXPECT_EQ(form.message, "");

    // Typed over: stays after the abort.
    start_merge();
    form.message = "Mensagem minha";
    flow.frame();
    repo.git({"merge", "--abort"});
    handle_action(*flow.app, Action::Refresh{});
    flow.app.settle();
    flow.frame();
    EXPECT_EQ(form.message, "Mensagem minha");
}

}  // namespace
}  // namespace quorvane
