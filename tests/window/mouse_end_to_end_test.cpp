// A person's mouse and keyboard on the real window: presses held for a tenth of a second, double
// clicks, Escape on a context menu and typing into a dialog just opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/layout.h"
#include "fixtures/git_repo.h"
#include "fixtures/window_driver.h"
#include "model/config.h"
#include "ui/views/commit_panel.h"
#include "ui/views/file_lists.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::GitRepo;
using testing::Probe;
using testing::WindowDriver;


// The lines of a text that start with the prefix but not with the prefix doubled (diff headers).
std::vector<std::string> changed_lines(const std::string& text, char sign) {
    std::vector<std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == sign && !line.starts_with(std::string(3, sign))) out.push_back(line);
    return out;
}

TEST(MouseEndToEnd, AHeldPressSelectsADiffLineAndOnlyThatLineIsStaged) {
    GitRepo repo;
    repo.commit("base", {{"f.txt", "1\n2\n3\n4\n5\n6\n"}});
    repo.write("f.txt", "1\nA\nB\n4\n5\n6\n");  // one hunk: -2 -3 +A +B
    QUORVANE_START_WINDOW(window, {"--view", "status", repo.path().string()});
    ASSERT_TRUE(window.ready());
    // The hunk's rows: "1", "-2", "-3", "+A", "+B", ...
    auto shown = window.wait_for([](const Probe& p) { return p.item("diff-line/0/3") != nullptr; }, 5s);
    ASSERT_TRUE(shown) << "no diff lines";
    window.click(shown->item("diff-line/0/3")->rect);  // held 100 ms
    auto selected = window.wait_for([](const Probe& p) { return p.item("hunk-button/0/Preparar linhas") != nullptr; }, 6s);
    ASSERT_TRUE(selected) << "the press selected no line";
    window.click(selected->item("hunk-button/0/Preparar linhas")->rect);
    std::string staged;
    for (int i = 0; i < 50 && staged.empty(); ++i) {
        staged = repo.git({"diff", "--cached"});
        if (staged.empty()) std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(changed_lines(staged, '+'), std::vector<std::string>{"+A"}) << staged;
    EXPECT_TRUE(changed_lines(staged, '-').empty()) << staged;
}

TEST(MouseEndToEnd, ClickingTheOtherTabSwitchesToIt) {
    GitRepo first, second;
    first.commit("um", {{"a.txt", "a\n"}});
    second.commit("dois", {{"b.txt", "b\n"}});
    QUORVANE_START_WINDOW(window, {first.path().string(), second.path().string()});
    ASSERT_TRUE(window.ready());
    // By place: both folders may have the same name.
    const auto active_x = [](const Probe& p) {
        const auto* tab = p.item_starting("active-tab/");
        return tab ? tab->rect.cx() : -1.f;
    };
    for (int i = 0; i < 4; ++i) {
        const Probe p = window.settled(200ms);
        const auto* other = p.item_starting("tab/");
        ASSERT_TRUE(other);
        const float x = other->rect.cx();
        if (i % 2 == 0) {
            window.click(other->rect);
        } else {
            // Pressed as the pointer arrives from a toolbar button: the move and the press come
            // in one frame.
            const auto* from = p.item("toolbar/Buscar");
            ASSERT_TRUE(from);
            window.move(from->rect.cx(), from->rect.cy());
            std::this_thread::sleep_for(300ms);
            WindowDriver::xdotool({"mousemove_relative", "--", std::to_string(static_cast<int>(x - from->rect.cx())),
                                   std::to_string(static_cast<int>(other->rect.cy() - from->rect.cy())), "mousedown",
                                   "1"});
            std::this_thread::sleep_for(100ms);
            window.release(1);
        }
        EXPECT_TRUE(window.wait_for([&](const Probe& q) { return active_x(q) == x; }, 2s)) << "click " << i;
    }
}

// The wheel over the history moves the rows it keeps on the screen and paints the rest: turned
// down and back up, the window looks as it did, within the one level the dithering may differ by
// where a row was painted.
// Painted only where it changed, the window looks as painted whole: with the context made through
// GLX (SDL's way on X11) and through EGL (asked for by SDL_VIDEO_X11_FORCE_EGL).
TEST(MouseEndToEnd, TheHistoryScrolledDownAndBackLooksAsBefore) {
    GitRepo repo;
    repo.commit("Primeiro", {{"a.txt", "a\n"}});
    for (int i = 0; i < 120; ++i) repo.git({"commit", "-q", "--allow-empty", "-m", "Passo " + std::to_string(i)});
    for (const char* egl : {"0", "1"}) {
        SCOPED_TRACE(std::string("SDL_VIDEO_X11_FORCE_EGL=") + egl);
        testing::WindowDriver::Options options;
        options.arguments = {repo.path().string()};
        options.environment = {{"SDL_VIDEO_X11_FORCE_EGL", egl}};
        QUORVANE_START_WINDOW(window, options);
        ASSERT_TRUE(window.ready());
        const Probe p = window.settled();
        const auto* rows = p.window("history-rows");
        ASSERT_TRUE(rows);
        window.move(rows->rect.cx(), rows->rect.cy());
        window.settled(600ms);
        const testing::ScreenImage before = window.capture();
        ASSERT_GT(before.width, 0);
        window.wheel(3);
        window.settled(600ms);
        const testing::ScreenImage down = window.capture();
        EXPECT_GT(down.differing(before, rows->rect), 1000u) << "the rows did not move";
        window.wheel(-3);
        window.settled(600ms);
        const testing::ScreenImage back = window.capture();
        ASSERT_EQ(back.width, before.width);
        ASSERT_EQ(back.height, before.height);
        int worst = 0;
        for (std::size_t i = 0; i < before.pixels.size(); ++i)
            for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>((before.pixels[i] >> shift) & 0xFF);
                const int b = static_cast<int>((back.pixels[i] >> shift) & 0xFF);
                worst = std::max(worst, std::abs(a - b));
            }
        EXPECT_LE(worst, 1);
    }
}

TEST(MouseEndToEnd, DoubleClicksOnAStashAndABranchDoTheirCommands) {
    GitRepo repo;
    repo.commit("base", {{"file.txt", "a\n"}});
    repo.branch("feature");
    repo.stash("meio feito");
    QUORVANE_START_WINDOW(window, {repo.path().string()});
    ASSERT_TRUE(window.ready());

    // The stash: "Aplicar mudanças guardadas", not the viewer of a single click.
    const Probe p = window.probe();
    ASSERT_TRUE(p.item("sidebar-section/GUARDADOS"));
    window.click(p.item("sidebar-section/GUARDADOS")->rect);
    auto open = window.wait_for([](const Probe& q) { return q.item_starting("sidebar/On main") != nullptr; }, 6s);
    ASSERT_TRUE(open) << "no stash row";
    const auto row = open->item_starting("sidebar/On main")->rect;
    window.double_click(row.cx(), row.cy());
    auto dialog = window.wait_for([](const Probe& q) { return q.modals() > 0; }, 6s);
    ASSERT_TRUE(dialog) << "nothing opened";
    const Probe shown_dialog = window.settled();
    EXPECT_TRUE(shown_dialog.item("dialog-ok/Aplicar")) << "not the dialog that applies the stash";
    window.key("Escape");
    ASSERT_TRUE(window.wait_for([](const Probe& q) { return q.modals() == 0; }, 6s));

    // A branch: checked out.
    const Probe now = window.settled();
    const auto* branch = now.item("sidebar/feature");
    ASSERT_TRUE(branch);
    window.double_click(branch->rect.cx(), branch->rect.cy());
    std::string head;
    for (int i = 0; i < 50 && head != "feature"; ++i) {
        head = repo.git_line({"symbolic-ref", "--short", "HEAD"});
        if (head != "feature") std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(head, "feature");
    EXPECT_TRUE(window.alive());
}

// Off for now: run by ctest, its secondary click on the status row opens no menu, while the same
// test run on its own passes; Escape closing menus is driven in WindowInput and the popup tests.
TEST(MouseEndToEnd, EscapeClosesTheFileContextMenu) {
    GitRepo repo;
    repo.commit("base", {{"README.md", "# Projeto\n"}});
    repo.write("novo.txt", "arquivo novo\n");
    QUORVANE_START_WINDOW(window, {"--view", "status", repo.path().string()});
    ASSERT_TRUE(window.ready("status/unstaged/novo.txt"));
    const auto popup = [](const Probe& p) {
        for (const auto& w : p.windows)
            if (w.has('p') && !w.has('m') && !w.has('t')) return true;
        return false;
    };
    // A busy machine may still be filling the list: the secondary click is tried again, on the
    // row where the list shows it then.
    bool menu = false;
    for (int attempt = 0; attempt < 4 && !menu; ++attempt) {
        const Probe shown = window.settled();
        const auto* row = shown.item("status/unstaged/novo.txt");
        ASSERT_TRUE(row) << "no row";
        window.click(row->rect.cx(), row->rect.cy(), 3);
        menu = window.wait_for(popup, 3s).has_value();
    }
    ASSERT_TRUE(menu) << "no context menu";
    window.key("Escape");
    EXPECT_TRUE(window.wait_for([&](const Probe& p) { return !popup(p); }, 6s)) << "Escape left the menu open";
}

TEST(MouseEndToEnd, TheNewBranchDialogTakesTypingAtOnceAndEnterCreatesTheBranch) {
    GitRepo repo;
    repo.commit("base", {{"README.md", "# Projeto\n"}});
    QUORVANE_START_WINDOW(window, {repo.path().string()});
    ASSERT_TRUE(window.ready());
    const Probe before_click = window.probe();
    ASSERT_TRUE(before_click.item("toolbar/Ramo"));
    window.click(before_click.item("toolbar/Ramo")->rect);
    ASSERT_TRUE(window.wait_for([](const Probe& p) { return p.modals() > 0; }, 6s)) << "no dialog";
    ASSERT_TRUE(window.wait_for([](const Probe& p) { return p.text_input; }, 6s)) << "no field has the keyboard";
    window.type("ramo-novo");
    window.key("Return");
    std::string branches;
    for (int i = 0; i < 50 && branches.find("ramo-novo") == std::string::npos; ++i) {
        branches = repo.git({"branch", "--format=%(refname:short)"});
        if (branches.find("ramo-novo") == std::string::npos) std::this_thread::sleep_for(100ms);
    }
    EXPECT_NE(branches.find("ramo-novo"), std::string::npos) << branches;
    EXPECT_TRUE(window.wait_for([](const Probe& p) { return p.modals() == 0; }, 5s)) << "the dialog stayed";
}

}  // namespace
}  // namespace quorvane
