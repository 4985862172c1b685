// The built program in its window, driven with xdotool as a person would: a file of "Fora do
// commit" is staged, a message typed (with a correction, and a shortcut pressed in between) and
// the commit made; git then holds that commit with exactly the typed message.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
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
using testing::ProbeRect;
using testing::WindowDriver;

TEST(StatusEndToEnd, StageTypeAndCommitInTheWindow) {
    GitRepo repo;
    repo.commit("base", {{"README.md", "# Projeto\n"}});
    repo.add_bare_remote("origin");
    repo.push("origin", "main");
    repo.write("novo.txt", "arquivo novo\n");
    QUORVANE_START_WINDOW(window, {"--view", "status", repo.path().string()});
    // The start-up splash gone and the file listed.
    ASSERT_TRUE(window.ready("status/unstaged/novo.txt"));

    // Where things are: the main layout, then the status view's own measures.
    const auto places = testing::status_places(window.probe());
    ASSERT_TRUE(places);
    const LayoutRect view = places->view;
    const float panel_top = places->panel_top, split = places->split;
    const float unstaged_top = places->unstaged_top;
    const float row_y = unstaged_top + places->row_offset;

    // A click that comes while the window still takes in the first load is tried again.
    for (int attempt = 0; attempt < 3 && repo.git({"diff", "--cached", "--name-only"}) != "novo.txt\n"; ++attempt) {
        window.click(view.min.x + 120, row_y);  // the file in "Fora do commit"
        window.click(split - 15, row_y);        // its plus
        for (int i = 0; i < 30 && repo.git({"diff", "--cached", "--name-only"}) != "novo.txt\n"; ++i)
            std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only"}), "novo.txt\n");
    if (const char* folder = std::getenv("QUORVANE_TEST_CAPTURES")) (void)window.capture().save_png(std::string(folder) + "/staged.png");

    bool focused = false;
    for (int attempt = 0; attempt < 3 && !focused; ++attempt) {
        window.click(view.min.x + 300, panel_top + 4 + 26 + 12);  // the message editor
        focused = window.wait_for([](const auto& p) { return p.text_input; }, 3s).has_value();
    }
    ASSERT_TRUE(focused) << "the editor took no focus";
    // A slip put right at once, then a shortcut whose letter must not land in the text.
    window.type("Commit audx");
    window.key("BackSpace");
    window.type("it");
    window.key("alt+shift+r");  // fetches: the job's window comes and goes
    // The fetch has ended (git wrote FETCH_HEAD) and its window is gone before the next click.
    for (int i = 0; i < 100 && !std::filesystem::exists(repo.path() / ".git" / "FETCH_HEAD"); ++i)
        std::this_thread::sleep_for(100ms);
    (void)window.wait_for([](const auto& p) { return p.modals() == 0; }, 5s);
    window.settled();
    EXPECT_EQ(window.probe().modals(), 0u);
    window.click(view.min.x + 300, panel_top + 4 + 26 + 12);
    window.key("ctrl+End");
    window.type(" feito");
    std::this_thread::sleep_for(300ms);
    window.click(view.max.x - 8 - 45, view.max.y - 4 - 11);  // "Commit"

    const std::string message = "Commit audit feito";
    std::string subject;
    for (int i = 0; i < 100 && subject != message; ++i) {
        subject = repo.git_line({"log", "-1", "--format=%s"});
        if (subject != message) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(subject, message);
    EXPECT_EQ(repo.git({"show", "--name-only", "--format=", "HEAD"}), "novo.txt\n");
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "");
    EXPECT_TRUE(window.alive());
}

// A file whose name is not UTF-8: its diff shows in the window, and its plus and minus stage and
// unstage that very file.
TEST(StatusEndToEnd, NameThatIsNotUtf8IsDiffedStagedAndUnstaged) {
    GitRepo repo;
    const std::string name = "caf\xe9.txt";
    repo.commit("base", {{name, "primeira\n"}});
    repo.write(name, "primeira\nsegunda linha nova\n");
    QUORVANE_START_WINDOW(window, {"--view", "status", repo.path().string()});
    ASSERT_TRUE(window.ready("status/unstaged/" + name));

    const auto places = testing::status_places(window.probe());
    ASSERT_TRUE(places);
    const LayoutRect view = places->view;
    const float lists_top = places->lists_top, split = places->split;
    const float unstaged_top = places->unstaged_top;
    const float row_offset = places->row_offset;
    const ProbeRect diff_body{split + 1, view.min.y + 60, view.max.x - 1, view.min.y + 200};

    // The diff's lines are drawn where an empty panel or a notice would leave the body blank.
    const auto inked = [&] {
        const auto shown = window.capture();
        if (shown.width == 0) return std::size_t{0};
        const std::uint32_t blank = shown.at(static_cast<int>(diff_body.x1) - 2, static_cast<int>(diff_body.y1) - 2);
        std::size_t n = 0;
        for (int y = static_cast<int>(diff_body.y0); y < static_cast<int>(diff_body.y1); ++y)
            for (int x = static_cast<int>(diff_body.x0); x < static_cast<int>(diff_body.x1); ++x) n += shown.at(x, y) != blank;
        return n;
    };
    // A click that comes while the window still takes in the first load is tried again.
    for (int attempt = 0; attempt < 3 && inked() <= 200u; ++attempt) {
        window.click(view.min.x + 120, unstaged_top + row_offset);
        window.settled();
    }
    EXPECT_GT(inked(), 200u);
    if (const char* folder = std::getenv("QUORVANE_TEST_CAPTURES")) (void)window.capture().save_png(std::string(folder) + "/byte-name-diff.png");

    const auto staged_is = [&](const std::string& expected) {
        for (int i = 0; i < 50 && repo.git({"diff", "--cached", "--name-only", "-z"}) != expected; ++i)
            std::this_thread::sleep_for(100ms);
        return repo.git({"diff", "--cached", "--name-only", "-z"});
    };
    for (int attempt = 0; attempt < 3 && repo.git({"diff", "--cached", "--name-only", "-z"}) != name + '\0'; ++attempt) {
        window.click(split - 15, unstaged_top + row_offset);  // its plus
        staged_is(name + '\0');
    }
    EXPECT_EQ(staged_is(name + '\0'), name + '\0');
    window.settled();
    window.click(split - 15, lists_top + row_offset);  // its minus in "No commit"
    EXPECT_EQ(staged_is(""), "");
    EXPECT_EQ(repo.git({"status", "--porcelain", "-z"}), " M " + name + '\0');
    EXPECT_TRUE(window.alive());
}

}  // namespace
}  // namespace quorvane
