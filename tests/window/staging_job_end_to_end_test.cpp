// The built program in its window: staging a file that a slow clean filter reads runs as a job
// with its window while the program keeps drawing, and its "Cancelar" stops git, leaving the index
// as it was and no lock behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "app/layout.h"
#include "fixtures/git_repo.h"
#include "fixtures/window_driver.h"
#include "window/status_places.h"
#include "model/config.h"
#include "ui/views/commit_panel.h"
#include "ui/views/file_lists.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::GitRepo;
using testing::WindowDriver;

TEST(StagingJobEndToEnd, SlowStagingRunsAsAJobAndItsCancelLeavesNoLock) {
    GitRepo repo;
    repo.commit("base", {{"a.txt", "a\n"}, {".gitattributes", "*.txt filter=slow\n"}});
    const auto slow = repo.scratch_folder("flags") / "slow";
    repo.git({"config", "filter.slow.clean",
              "if [ -e '" + slow.string() + "' ]; then rm '" + slow.string() + "'; sleep 60; fi; cat"});
    repo.write("a.txt", "changed\n");
    const std::string index_before = repo.git({"ls-files", "-s"});
    const auto lock = std::filesystem::path(repo.git_dir()) / "index.lock";

    auto started = WindowDriver::start({"--view", "status", repo.path().string()});
    if (!started.skip.empty()) GTEST_SKIP() << started.skip;
    ASSERT_TRUE(started.driver) << started.error;
    WindowDriver& window = *started.driver;
    ASSERT_TRUE(window.ready("status/unstaged/a.txt"));

    const auto places = testing::status_places(window.probe());
    ASSERT_TRUE(places);
    const LayoutRect view = places->view;
    const float split = places->split;
    const float unstaged_top = places->unstaged_top;
    const float row_y = unstaged_top + places->row_offset;

    window.click(view.min.x + 120, row_y);  // the file in "Fora do commit"
    window.settled();
    std::ofstream(slow).put('x');
    window.click(split - 15, row_y);  // its plus
    // The job's window comes while git still waits for the filter: the window is not held.
    auto shown = window.wait_for([](const auto& p) { return p.window("job-progress") != nullptr; }, 10s);
    std::string names;
    for (const auto& w : window.probe().windows) names += w.name + "\n";
    ASSERT_TRUE(shown && shown->window("job-progress"))
        << names << "staged: " << repo.git({"diff", "--cached", "--name-only"})
        << " filter started: " << !std::filesystem::exists(slow);
    for (int i = 0; i < 100 && !std::filesystem::exists(lock); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(std::filesystem::exists(lock));
    const testing::Probe running = window.probe();
    ASSERT_TRUE(running.window("job-progress"));
    const auto rect = running.window("job-progress")->rect;
    if (const char* keep = std::getenv("QUORVANE_TEST_SHOTS"))
        window.capture().save_png(std::filesystem::path(keep) / "staging-running.png");
    window.click(rect.x1 - 40, rect.y1 - 24);  // "Cancelar", at the window's lower right
    for (int i = 0; i < 100 && std::filesystem::exists(lock); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(std::filesystem::exists(lock));
    EXPECT_EQ(repo.git({"ls-files", "-s"}), index_before);
    window.settled();
    if (const char* keep = std::getenv("QUORVANE_TEST_SHOTS"))
        window.capture().save_png(std::filesystem::path(keep) / "staging-cancelled.png");
    EXPECT_TRUE(window.alive());
}

}  // namespace
}  // namespace quorvane
