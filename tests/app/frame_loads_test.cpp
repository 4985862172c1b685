// The loads the App's frames start by themselves: when the window comes back to the focus, and
// when the history is paged further.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/test_app.h"
#include "fixtures/git_repo.h"
#include "fixtures/frame_driver.h"
#include "ui/records.h"

namespace quorvane {
namespace {

using testing::GitRepo;
using testing::TestApp;

struct AppFrames {
    quorvane::testing::FrameDriver frames;
    ui::testing::RecordingShell shell;
    TestApp app;
    RepoTab* tab = nullptr;

    explicit AppFrames(const GitRepo& repo) {
        app->config.refresh_on_changes = false;  // no reloads of the watcher's in between
        app->config.fetch_automatically = false;
        tab = &app.open(repo.path());
    }

    void frame(bool focused = true) {
        frames.frame([&] {
            if (ImGuiWindow* harness = ImGui::FindWindowByName("frames")) ImGui::BringWindowToDisplayBack(harness);
            shell::RawInput input;
            input.focused = focused;
            app->update(input, shell);
        });
    }
    // The history list's own scrolled area.
    ImGuiWindow* history_list() {
        const std::string name = "history" + tab->path.string();
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if ((w->Flags & ImGuiWindowFlags_ChildWindow) && w->WasActive && std::string(w->Name).find(name) != std::string::npos)
                return w;
        return nullptr;
    }
};

// A linear history of `count` empty commits on main, in one stream.
void import_commits(GitRepo& repo, int count) {
    std::string stream;
    for (int i = 0; i < count; ++i) {
        const std::string message = "c" + std::to_string(i);
        stream += "commit refs/heads/main\ncommitter T <t@example.com> " + std::to_string(1700000000 + i) +
                  " +0000\ndata " + std::to_string(message.size()) + "\n" + message + "\n";
    }
    repo.git_line_with_input({"fast-import", "--quiet"}, stream);
}

TEST(FocusReload, OnlyAComebackToTheFocusReloads) {
    struct Case {
        const char* name;
        std::vector<bool> focus;   // the window's focus in each frame
        std::vector<bool> reload;  // a load starts in that frame
    };
    const Case cases[] = {
        {"focused from the start", {true, true, true}, {false, false, false}},
        {"no focus in the first frames, then the focus", {false, false, true, true}, {false, false, false, false}},
        {"focus lost and regained", {true, false, true}, {false, false, true}},
        {"first focus, lost, regained", {false, true, false, true}, {false, false, false, true}},
    };
    GitRepo repo;
    repo.commit("one");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFrames host(repo);
        for (std::size_t i = 0; i < c.focus.size(); ++i) {
            host.frame(c.focus[i]);
            EXPECT_EQ(host.tab->loading(), c.reload[i]) << "frame " << i;
            host.app.settle();
        }
    }
}

// Paging as the list asks for it: each page doubles the limit, and the rows in view and the
// selected commit stay where they were while the longer list comes in.
TEST(HistoryPaging, PagesDoubleAndKeepTheScrollAndTheSelection) {
    GitRepo repo;
    import_commits(repo, 130);
    AppFrames host(repo);
    RepoTab& tab = *host.tab;
    ASSERT_EQ(tab.query.max_count, kFirstHistoryPage);
    tab.query.max_count = 40;
    reload_tab(tab, host.app->request_repaint);
    host.app.settle();
    ASSERT_EQ(tab.snapshot->commits.size(), 40u);
    const std::string picked(tab.snapshot->commits[30].id);
    handle_action(*host.app, Action::SelectCommit{picked});

    // Scrolled so that the paging row below the last commit is in view.
    tab.scroll_to_row = 39;
    for (int i = 0; i < 10 && (tab.scroll_to_row || !tab.loading()); ++i) host.frame();
    ASSERT_FALSE(tab.scroll_to_row) << "the list never scrolled";
    ASSERT_TRUE(tab.loading()) << "the paging row asked for no more";
    EXPECT_EQ(tab.query.max_count, 80u);
    ImGuiWindow* list = host.history_list();
    ASSERT_TRUE(list);
    const float scrolled = list->Scroll.y;
    ASSERT_GT(scrolled, 0.f);

    host.app.settle();
    for (int i = 0; i < 3; ++i) host.frame();
    EXPECT_EQ(tab.snapshot->commits.size(), 80u);
    EXPECT_FLOAT_EQ(host.history_list()->Scroll.y, scrolled);
    ASSERT_TRUE(tab.selection.commit_id());
    EXPECT_EQ(*tab.selection.commit_id(), picked);
    ASSERT_TRUE(tab.details);
    EXPECT_FALSE(tab.scroll_to_row);

    // The next page asks for twice as many again and lists the rest.
    handle_action(*host.app, Action::LoadMore{});
    EXPECT_EQ(tab.query.max_count, 160u);
    host.app.settle();
    EXPECT_EQ(tab.snapshot->commits.size(), 130u);
    EXPECT_FALSE(tab.snapshot->has_more);
    EXPECT_EQ(*tab.selection.commit_id(), picked);
}

}  // namespace
}  // namespace quorvane
