// The App's frames around the job's progress window: when the window goes by itself and when it
// waits for "Fechar".
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "app/app.h"
#include "app/test_app.h"
#include "fixtures/git_repo.h"
#include "ui/chrome_frames.h"

namespace quorvane {
namespace {

using testing::TestApp;
using testing::GitRepo;

struct HostFrames {
    ui::testing::Frames frames;
    ui::testing::RecordingShell shell;
    TestApp app;
    RepoTab* tab = nullptr;

    explicit HostFrames(const GitRepo& repo) { tab = &app.open(repo.path()); }

    std::function<void()> body() {
        return [this] { app->update(shell::RawInput{}, shell); };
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

}  // namespace
}  // namespace quorvane
