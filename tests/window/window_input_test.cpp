// The real window answers a person at once: what a click opens shows while the pointer stays
// still, chords typed with xdotool's default timing keep their modifiers, and the window goes idle.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixtures/git_repo.h"
#include "fixtures/window_driver.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::GitRepo;
using testing::Probe;
using testing::ProbeRect;
using testing::WindowDriver;

void fill(GitRepo& repo) {
    repo.commit("Primeiro commit", {{"README.md", "# Projeto\n"}});
    repo.checkout_new("feature");
    repo.commit("Tela nova");
    repo.checkout("main");
    repo.add_bare_remote("origin");
    repo.push("origin", "main");
    repo.write("README.md", "# Projeto\n\nMudado.\n");
}


TEST(WindowInput, WhatAClickOpensShowsWhileThePointerStaysStill) {
    GitRepo repo;
    fill(repo);
    QUORVANE_START_WINDOW(window, {repo.path().string()});
    ASSERT_TRUE(window.ready());
    // Counting starts only after ready(), so start-up work is not charged to the idle window. Up
    // to 5 ticks over the 1.5 s are let through, as a little housekeeping is not constant drawing.
    const long long idle_start = window.cpu_ticks();
    std::this_thread::sleep_for(1500ms);
    EXPECT_LE(window.cpu_ticks() - idle_start, 5) << "the window draws while nothing happens";

    // One thing to open: the text for the failure trace, the action, and the finder of what should
    // appear. The finder returns a pointer into the probe it is given, or null, so that probe must
    // outlive the pointer.
    struct Opener {
        std::string what;
        std::function<void(WindowDriver&, const Probe&)> open;
        std::function<const testing::ProbeWindow*(const Probe&)> shown;
    };
    const auto modal = [](const Probe& p) -> const testing::ProbeWindow* {
        for (const auto& w : p.windows)
            if (w.has('m')) return &w;
        return nullptr;
    };
    // A window flagged both 'p' and 'm' counts as a modal alone, so an opener that expects a menu
    // is not satisfied by a dialog.
    const auto popup = [](const Probe& p) -> const testing::ProbeWindow* {
        for (const auto& w : p.windows)
            if (w.has('p') && !w.has('m') && !w.has('t')) return &w;
        return nullptr;
    };
    // The name is copied into the returned function, which runs long after the argument is gone. A
    // failed ASSERT here leaves only this function; the test itself goes on and stops at the wait
    // for the opened window.
    const auto click_item = [](const std::string& name) {
        return [name](WindowDriver& w, const Probe& p) {
            const auto* item = p.item(name);
            ASSERT_TRUE(item) << name;
            w.click(item->rect);
        };
    };
    // Two clicks with a wait between them: the entry has no place until its menu is open, so its
    // rectangle is taken from the new probe and not from the one passed in.
    const auto menu_entry = [&](const std::string& menu, const std::string& entry) {
        return [=](WindowDriver& w, const Probe& p) {
            click_item("menu/" + menu)(w, p);
            auto open = w.wait_for([&](const Probe& q) { return q.item("entry/" + entry) != nullptr; }, 3s);
            ASSERT_TRUE(open) << "the menu " << menu << " did not show " << entry;
            w.click(open->item("entry/" + entry)->rect);
        };
    };
    std::vector<Opener> openers;
    for (const char* button : {"Puxar", "Enviar", "Buscar", "Ramo", "Mesclar", "Guardar", "Descartar", "Etiqueta",
                               "Git Flow", "Ajustes"})
        openers.push_back({std::string("the toolbar's ") + button, click_item(std::string("toolbar/") + button), modal});
    openers.push_back({"the menu Ferramentas", click_item("menu/Ferramentas"), popup});
    for (const auto& [menu, entry] : std::vector<std::pair<std::string, std::string>>{
             {"Ferramentas", "Visualizador de processos…"},
             {"Ajuda", "Sobre o Quorvane"},
             {"Repositório", "Detalhes do repositório…"},
             {"Repositório", "Mudar de versão (checkout)…"},
             {"Repositório", "Adicionar remoto…"}})
        openers.push_back({"the menu entry " + entry, menu_entry(menu, entry), modal});
    for (const Opener& opener : openers) {
        SCOPED_TRACE(opener.what);
        // Each round must start with nothing open, or a leftover window would pass for the one
        // this opener should show.
        const Probe before = window.settled();
        ASSERT_FALSE(modal(before));
        ASSERT_FALSE(popup(before));
        const auto image_before = window.capture();
        opener.open(window, before);
        // The pointer stays where the click left it.
        auto shown = window.wait_for([&](const Probe& p) { return opener.shown(p) != nullptr; }, 2s);
        ASSERT_TRUE(shown) << "nothing showed while the pointer stayed still";
        // Copied out of the probe, as it marks the area to compare in both captures.
        const ProbeRect rect = opener.shown(*shown)->rect;
        window.settled();
        const auto image_after = window.capture();
        // The probe tells that the window exists; the captures tell that it reached the screen.
        // More than a quarter of its area must differ: for 400 by 300 the count must exceed 30000.
        EXPECT_GT(image_after.differing(image_before, rect), static_cast<std::size_t>((rect.x1 - rect.x0) * (rect.y1 - rect.y0) / 4))
            << "the screen does not show it";
        window.key("Escape");
        // A failed Escape is recorded without ending the test, and the click then clears the way
        // for the next opener. If that does not help either, the test stops, as later rounds would
        // prove nothing.
        if (!window.wait_for([&](const Probe& p) { return !modal(p) && !popup(p); }, 3s)) {
            ADD_FAILURE() << "Escape left it open";
            window.click(700, 14);  // the title bar: closes a menu
            ASSERT_TRUE(window.wait_for([&](const Probe& p) { return !modal(p) && !popup(p); }, 3s));
        }
    }
    EXPECT_TRUE(window.alive());
}

// Two folders are opened so that Ctrl+Tab has another tab to go to.
TEST(WindowInput, ChordsTypedQuicklyKeepTheirModifiers) {
    GitRepo repo, other;
    fill(repo);
    other.commit("outro", {{"a.txt", "a\n"}});
    QUORVANE_START_WINDOW(window, {repo.path().string(), other.path().string()});
    ASSERT_TRUE(window.ready());

    // Ctrl+B shows and hides the bookmarks panel, every time.
    for (int i = 0; i < 8; ++i) {
        // The state is read again before each press, so one lost press fails once and does not
        // turn the expectation round for those after it.
        const Probe probe = window.probe();
        const bool open = probe.window("bookmarks-panel") != nullptr;
        window.key("ctrl+b");
        EXPECT_TRUE(window.wait_for([&](const Probe& p) { return (p.window("bookmarks-panel") != nullptr) != open; }, 2s))
            << "Ctrl+B press " << i;
    }
    // Ctrl+Shift+B is the new-branch dialog, not Ctrl+B's panel.
    const Probe shown = window.probe();
    // Remembered because a chord that lost its Shift would act as Ctrl+B and flip the panel; the
    // dialog's probe must still show the same state.
    const bool panel = shown.window("bookmarks-panel") != nullptr;
    window.key("ctrl+shift+b");
    auto dialog = window.wait_for([](const Probe& p) { return p.modals() > 0; }, 2s);
    ASSERT_TRUE(dialog) << "Ctrl+Shift+B opened nothing";
    EXPECT_EQ(dialog->window("bookmarks-panel") != nullptr, panel);
    window.key("Escape");
    ASSERT_TRUE(window.wait_for([](const Probe& p) { return p.modals() == 0; }, 2s));

    // Ctrl+Tab goes to the other tab and back, every time.
    // By place: both folders may have the same name.
    const auto active = [](const Probe& p) {
        // The tab's left edge, cut to a whole number, serves as its identity: 212.6 gives "212".
        // Empty text means that no active tab was found.
        const auto* tab = p.item_starting("active-tab/");
        return tab ? std::to_string(static_cast<int>(tab->rect.x0)) : std::string();
    };
    std::string was = active(window.settled());
    ASSERT_FALSE(was.empty());
    for (int i = 0; i < 6; ++i) {
        window.key("ctrl+Tab");
        // A probe without an active tab is not taken for a move, though its empty text differs
        // from the old place.
        auto moved = window.wait_for([&](const Probe& p) { return !active(p).empty() && active(p) != was; }, 2s);
        EXPECT_TRUE(moved) << "Ctrl+Tab press " << i;
        // Updated only after a real move, so that after a lost press the next one is still
        // compared with the last tab seen active.
        if (moved) was = active(*moved);
    }
    // Ctrl+3 and Ctrl+2: the search view and back to the history.
    for (int i = 0; i < 4; ++i) {
        // Each view is awaited before the next chord goes out, so a chord is not sent while the
        // earlier one is still being answered.
        window.key("ctrl+3");
        EXPECT_TRUE(window.wait_for([](const Probe& p) { return p.window("search-bar") != nullptr; }, 2s)) << i;
        window.key("ctrl+2");
        EXPECT_TRUE(window.wait_for([](const Probe& p) { return p.window("history-rows") != nullptr; }, 2s)) << i;
    }
    EXPECT_TRUE(window.alive());
}

}  // namespace
}  // namespace quorvane
