/*
 * Draws the job output window in test frames and checks its texts, its output box, its width and
 * what its button does. Jobs are made by hand in a fixed state, so no git process runs.
 * JobWindowFrames draws such a job and records the button's place, the content width and whether
 * the output box is there, so a test draws frames before it reads these. The shortening of long
 * output is tested on plain strings, without a window.
 */
#include "ui/dialogs/job_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures/frame_driver.h"

namespace quorvane::ui {
namespace {

using quorvane::testing::FrameDriver;
using quorvane::testing::texts_of;

GitJob held_job(std::uint8_t state, std::string output = "") {
    GitJob job;
    job.request.title = "Puxando";
    job.output = std::move(output);
    // The tests dereference this flag, so it must exist. It starts false, so a true value can only
    // come from the window's button.
    job.cancel = std::make_shared<std::atomic<bool>>(false);
    job.state = state;
    return job;
}

// Matches a whole painted text, not a part of one.
bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// One frame of the contents in a window of their own, as the App shows them.
struct JobWindowFrames {
    FrameDriver frames;
    GitJob job;
    bool show_full_output = false;
    bool close_requested = false;
    // Off the screen until the first frame has been drawn and measured.
    ImVec2 button_centre{-1000, -1000};
    bool output_box = false;
    float content_width = 0;

    explicit JobWindowFrames(GitJob held, float width = 1200) : frames(width, 700), job(std::move(held)) {}

    std::function<void()> body() {
        // Captures this, so the object has to stay in place while its frames run.
        return [this] {
            ImGui::SetNextWindowPos({20, 20});
            ImGui::Begin("job-test", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize);
            show_job_output_window(job, show_full_output, close_requested);
            // ImGui reports the rectangle of the last item, so this has to follow the call
            // directly, and it holds the button only while the window draws that last.
            const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();  // the button
            button_centre = {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f};
            content_width = ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x;
            output_box = false;
            // ImGui keeps windows from earlier frames in its list, so a matching name is not
            // enough: the box must also be active in this frame and belong to this window. The
            // search runs before End, while the test window is still the current one.
            for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
                if (std::string_view(w->Name).find("job-output") != std::string_view::npos && w->Active &&
                    w->ParentWindow == ImGui::GetCurrentWindow())
                    output_box = true;
            ImGui::End();
        };
    }
    // A window that sizes itself to its contents shows them from its second frame on.
    std::vector<std::string> frame() {
        frames.frame(body());
        frames.frame(body());
        return texts_of(frames.frame(body()));
    }
    void click_button() {
        frames.pause(body());
        frames.click(button_centre, body());
    }
};

TEST(JobWindow, OutputTailKeepsWholeCharacters) {
    const std::string exact(kJobOutputTailBytes, 'a');
    EXPECT_EQ(job_output_tail(exact), exact);
    EXPECT_EQ(job_output_tail("b" + exact), exact);
    // The cut falls inside "é": the tail starts after it.
    const std::string accented = "é" + std::string(kJobOutputTailBytes - 1, 'a');
    EXPECT_EQ(job_output_tail(accented), std::string(kJobOutputTailBytes - 1, 'a'));
    // Also one byte over, but here the cut removes just the "x" and "é" stays whole, so the tail
    // fills the limit exactly.
    EXPECT_EQ(job_output_tail("xé" + std::string(kJobOutputTailBytes - 2, 'a')),
              "é" + std::string(kJobOutputTailBytes - 2, 'a'));
    EXPECT_EQ(job_output_tail(""), "");
}

TEST(JobWindow, RunningJobShowsTheTitleAndCancels) {
    JobWindowFrames w(held_job(kJobRunning, "git pull\n"));
    auto texts = w.frame();
    EXPECT_TRUE(contains(texts, "Puxando…"));
    EXPECT_FALSE(w.output_box);  // no output while running with the switch off

    w.show_full_output = true;
    w.frame();
    EXPECT_TRUE(w.output_box);

    w.click_button();  // "Cancelar"
    // While the job runs, the button sets the shared flag and must not ask to close the window.
    // Once the job has ended, the same button does the reverse.
    EXPECT_TRUE(*w.job.cancel);
    EXPECT_FALSE(w.close_requested);
}

TEST(JobWindow, EndedJobShowsItsOutcomeAndCloses) {
    struct Case {
        std::uint8_t state;
        bool full_output;
        std::string mark, status;
        bool output_box;
    };
    // A failed job shows the box with the switch on or off; a successful one follows the switch.
    const std::vector<Case> cases = {
        {kJobFailed, false, "✖", "Puxando: não deu certo", true},  // a failure shows its output unasked
        {kJobFailed, true, "✖", "Puxando: não deu certo", true},
        {kJobSucceeded, true, "✔", "Puxando: concluído", true},
        {kJobSucceeded, false, "✔", "Puxando: concluído", false},
    };
    for (const auto& c : cases) {
        JobWindowFrames w(held_job(c.state, "fatal: não deu\n"));
        w.show_full_output = c.full_output;
        auto texts = w.frame();
        EXPECT_TRUE(contains(texts, c.mark)) << c.status;
        EXPECT_TRUE(contains(texts, c.status)) << c.status;
        EXPECT_EQ(w.output_box, c.output_box) << c.status;

        w.click_button();  // "Fechar"
        EXPECT_TRUE(w.close_requested) << c.status;
        EXPECT_FALSE(*w.job.cancel);
    }
}

TEST(JobWindow, ContentsWidthFollowsANarrowWindow) {
    JobWindowFrames wide(held_job(kJobRunning));
    wide.frame();
    // The frame is 1200 wide, yet the contents stay at 560. At 500 they shrink to 440, which is 60
    // less than the frame.
    EXPECT_FLOAT_EQ(wide.content_width, 560.f);
    JobWindowFrames narrow(held_job(kJobRunning), 500);
    narrow.frame();
    EXPECT_FLOAT_EQ(narrow.content_width, 440.f);  // also after the wide window of the test before
}

}  // namespace
}  // namespace quorvane::ui
