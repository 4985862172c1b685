// The built program in its window, driven with xdotool as a person would: a file of "Fora do
// commit" is staged, a message typed and the commit made; git then holds that commit.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>

#include "app/layout.h"
#include "fixtures/git_repo.h"
#include "fixtures/temp_dir.h"
#include "model/config.h"
#include "platform/process.h"
#include "ui/views/commit_panel.h"
#include "ui/views/file_lists.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::GitRepo;
using testing::TempDir;

// An X server of this test's own, so that no window another test maps can take the keyboard
// focus while keys are typed. Ends with the test.
struct PrivateDisplay {
    platform::Process server;
    std::string name;  // ":N"

    static std::optional<PrivateDisplay> start() {
        platform::ProcessSpec spec;
        spec.program = "Xvfb";
        // -displayfd 1: the server picks a free display and prints its number once it listens.
        spec.arguments = {"-displayfd", "1", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
        spec.stderr_mode = platform::StdioMode::Null;
        auto server = platform::Process::start(spec);
        if (!server) return std::nullopt;
        auto out = server.value().take_stdout();
        std::string number;
        char c = 0;
        while (true) {
            auto got = out.read(&c, 1);
            if (!got || got.value() == 0 || c == '\n') break;
            number += c;
        }
        if (number.empty()) return std::nullopt;
        return PrivateDisplay{std::move(server.value()), ":" + number};
    }
};

std::string display_name;  // the test's own display, once started

Result<std::string> xdotool(const std::vector<std::string>& args) {
    platform::ProcessSpec spec;
    spec.program = "xdotool";
    spec.arguments = args;
    if (!display_name.empty()) spec.environment_set = {{"DISPLAY", display_name}};
    auto out = platform::run_process(spec);
    if (!out) return make_error(out.error());
    if (out->exit_code != 0) return make_error(out->stderr_bytes);
    return out->stdout_bytes;
}

TEST(StatusEndToEnd, StageTypeAndCommitInTheWindow) {
    auto display = PrivateDisplay::start();
    if (!display) GTEST_SKIP() << "needs Xvfb";
    display_name = display->name;
    if (!xdotool({"version"}).ok()) GTEST_SKIP() << "needs xdotool";
    GitRepo repo;
    repo.commit("base", {{"README.md", "# Projeto\n"}});
    repo.write("novo.txt", "arquivo novo\n");
    TempDir config_dir;

    platform::ProcessSpec spec;
    spec.program = QUORVANE_PROGRAM;
    spec.arguments = {"--view", "status", repo.path().string()};
    spec.environment_set = {{"QUORVANE_CONFIG_DIR", config_dir.path().string()},
                            {"LIBGL_ALWAYS_SOFTWARE", "1"},
                            {"DISPLAY", display_name}};
    spec.stdout_mode = platform::StdioMode::Null;
    spec.stderr_mode = platform::StdioMode::Null;
    auto program = platform::Process::start(spec);
    ASSERT_TRUE(program.ok()) << program.error();

    // The window, once it is mapped.
    std::string window;
    for (int i = 0; i < 100 && window.empty(); ++i) {
        // By process: other tests may show windows of the program on the same display.
        if (auto found = xdotool({"search", "--onlyvisible", "--pid", std::to_string(program.value().id())});
            found.ok())
            window = found.value().substr(0, found.value().find('\n'));
        if (window.empty()) std::this_thread::sleep_for(200ms);
    }
    ASSERT_FALSE(window.empty()) << "no window";
    auto geometry = xdotool({"getwindowgeometry", "--shell", window});
    ASSERT_TRUE(geometry.ok()) << geometry.error();
    float width = 0, height = 0;
    std::istringstream lines(geometry.value());
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("WIDTH=", 0) == 0) width = std::stof(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0) height = std::stof(line.substr(7));
    }
    ASSERT_GT(width, 0);
    std::this_thread::sleep_for(2500ms);  // the start-up splash and the first load

    // Where things are: the main layout, then the status view's own measures.
    const MainLayout layout = compute_main_layout({{0, 0}, {width, height}}, false, default_config().sidebar_width);
    const LayoutRect view = layout.view;
    const float lists_top = view.min.y + 27, panel_top = view.max.y - ui::kCommitPanelHeight;
    const float split = std::round(view.min.x + default_config().details_fraction * view.width());
    const float unstaged_top = lists_top + std::round((panel_top - lists_top) / 2);
    const float row_y = unstaged_top + ui::kListHeaderHeight + 1 + ui::kFileRowHeight / 2;
    const auto click = [&](float x, float y) {
        // On top of any window that another test opened meanwhile (the display has no window manager).
        ASSERT_TRUE(xdotool({"windowraise", window}).ok());
        ASSERT_TRUE(xdotool({"mousemove", "--window", window, std::to_string(static_cast<int>(x)),
                             std::to_string(static_cast<int>(y))})
                        .ok());
        std::this_thread::sleep_for(150ms);
        ASSERT_TRUE(xdotool({"click", "1"}).ok());
        std::this_thread::sleep_for(500ms);
    };

    // A busy machine may still be loading the repository: clicks before the lists appear are lost,
    // so the two clicks are tried again until the file is staged.
    for (int attempt = 0; attempt < 5 && repo.git({"diff", "--cached", "--name-only"}) != "novo.txt\n"; ++attempt) {
        click(view.min.x + 120, row_y);  // the file in "Fora do commit"
        click(split - 15, row_y);        // its plus
        for (int i = 0; i < 30 && repo.git({"diff", "--cached", "--name-only"}) != "novo.txt\n"; ++i)
            std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(repo.git({"diff", "--cached", "--name-only"}), "novo.txt\n");

    click(view.min.x + 300, panel_top + 4 + 26 + 12);  // the message editor
    const std::string message = "Commit feito pela janela";
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", window}).ok());
    ASSERT_TRUE(xdotool({"type", "--delay", "20", message}).ok());
    std::this_thread::sleep_for(500ms);
    click(view.max.x - 8 - 45, view.max.y - 4 - 11);  // "Commit"

    std::string subject;
    for (int i = 0; i < 100 && subject != message; ++i) {
        subject = repo.git_line({"log", "-1", "--format=%s"});
        if (subject != message) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(subject, message);
    EXPECT_EQ(repo.git({"show", "--name-only", "--format=", "HEAD"}), "novo.txt\n");
    EXPECT_EQ(repo.git({"status", "--porcelain"}), "");
    program.value().kill();
    (void)program.value().wait();
}

}  // namespace
}  // namespace quorvane
