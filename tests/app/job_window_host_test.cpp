// The App's frames around the job's progress window: when the window goes by itself and when it
// waits for "Fechar".
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "app/app.h"
#include "app/layout.h"
#include "app/test_app.h"
#include "fixtures/git_repo.h"
#include "fixtures/frame_driver.h"
#include "ui/records.h"

namespace quorvane {
namespace {

using testing::TestApp;
using testing::GitRepo;

struct HostFrames {
    quorvane::testing::FrameDriver frames;
    ui::testing::RecordingShell shell;
    TestApp app;
    RepoTab* tab = nullptr;

    explicit HostFrames(const GitRepo& repo) { tab = &app.open(repo.path()); }

    std::function<void()> body() {
        return [this] {
            // The harness's own window stays behind the App's, so that clicks reach the App.
            if (ImGuiWindow* harness = ImGui::FindWindowByName("frames")) ImGui::BringWindowToDisplayBack(harness);
            app->update(shell::RawInput{}, shell);
        };
    }
    // Frames until the job has ended (the App takes the end in its own frame step).
    void run_until_ended() {
        for (int i = 0; i < 3000 && app->job && app->job->state == kJobRunning; ++i) {
            frames.frame(body());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        frames.frame(body());
    }
    ImGuiWindow* progress_window() {
        ImGuiWindow* w = ImGui::FindWindowByName("job-progress");
        return w && w->Active ? w : nullptr;
    }
    // "Fechar" ends the window's last row at its right edge.
    void click_close() {
        ImGuiWindow* w = progress_window();
        ASSERT_TRUE(w);
        const ImVec2 at{w->Pos.x + w->Size.x - 14.f - 12.f, w->Pos.y + w->Size.y - 14.f - 8.f};
        frames.click(at, body());
    }
};

TEST(JobWindowHost, FailedJobStaysUntilClosed) {
    GitRepo repo;
    repo.commit("one");
    HostFrames host(repo);
    handle_action(*host.app, Action::RunGit{RunGit{"Puxando", repo.path(), {{"rev-parse", "--verify", "nowhere"}}}});
    host.run_until_ended();
    ASSERT_TRUE(host.app->job);
    EXPECT_EQ(host.app->job->state, kJobFailed);
    EXPECT_TRUE(host.progress_window());
    ASSERT_EQ(host.app->log.size(), 1u);  // logged at its end, window or not

    host.click_close();
    EXPECT_FALSE(host.app->job);
    host.frames.frame(host.body());
    EXPECT_FALSE(host.progress_window());
    host.app.open(repo.path());  // lets the reload after the job finish
}

TEST(JobWindowHost, SucceededJobGoesUnlessTheFullOutputIsAsked) {
    GitRepo repo;
    repo.commit("one");
    HostFrames host(repo);
    const auto run = [&] {
        handle_action(*host.app, Action::RunGit{RunGit{"Puxando", repo.path(), {{"rev-parse", "HEAD"}}}});
        host.run_until_ended();
    };
    run();
    EXPECT_FALSE(host.app->job);
    EXPECT_FALSE(host.progress_window());

    host.app->show_full_output = true;
    run();
    ASSERT_TRUE(host.app->job);
    EXPECT_EQ(host.app->job->state, kJobSucceeded);
    EXPECT_TRUE(host.progress_window());
    host.click_close();
    EXPECT_FALSE(host.app->job);
    EXPECT_EQ(host.app->log.size(), 2u);
    host.app.open(repo.path());
}

// While the window is open nothing behind it takes a click; once it is closed (or the job goes by
// itself) everything does again.
TEST(JobWindowHost, NothingBehindTheWindowTakesAClick) {
    GitRepo repo;
    repo.commit("one");
    HostFrames host(repo);
    const MainLayout layout = compute_main_layout({{0, 0}, {1200, 700}}, host.app->config.show_bookmarks,
                                                  host.app->config.sidebar_width);
    // The sidebar's "Pesquisa" and "Histórico" rows.
    const ImVec2 search{layout.sidebar.min.x + 60.f, layout.sidebar.min.y + 98.f};
    const ImVec2 history{layout.sidebar.min.x + 60.f, layout.sidebar.min.y + 73.f};
    host.app->splash_started -= std::chrono::seconds(2);  // the start-up splash takes clicks too
    host.frames.pause(host.body());
    host.frames.click(search, host.body());
    ASSERT_EQ(host.tab->view, ViewMode::Search) << "the row is where the test expects it";

    handle_action(*host.app, Action::RunGit{RunGit{"Puxando", repo.path(), {{"rev-parse", "--verify", "nowhere"}}}});
    host.run_until_ended();
    ASSERT_TRUE(host.progress_window());
    host.frames.pause(host.body());
    host.frames.click(history, host.body());
    EXPECT_EQ(host.tab->view, ViewMode::Search) << "a click behind the open job window";
    host.click_close();
    host.frames.pause(host.body());
    host.frames.click(history, host.body());
    EXPECT_EQ(host.tab->view, ViewMode::History);

    // A job that goes by itself leaves nothing in the way either.
    handle_action(*host.app, Action::RunGit{RunGit{"Puxando", repo.path(), {{"rev-parse", "HEAD"}}}});
    host.run_until_ended();
    ASSERT_FALSE(host.app->job);
    host.frames.pause(host.body());
    host.frames.click(search, host.body());
    EXPECT_EQ(host.tab->view, ViewMode::Search);
    host.app.open(repo.path());
}

}  // namespace
}  // namespace quorvane
