// The built program in its window: a secondary click on every kind of row that has a context
// menu, and every menu of the menu bar with each of its submenus. After each the program still
// runs, the probe lists the open popup and the screen shows it there; the menu is closed before
// the next one.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/git_repo.h"
#include "fixtures/window_driver.h"
#include "model/config.h"
#include "model/config_json.h"
#include "remote/fake_curl.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::GitRepo;
using testing::Probe;
using testing::ProbeRect;
using testing::ProbeWindow;
using testing::WindowDriver;

// The open popups of a probe, tooltips left out.
std::vector<ProbeWindow> popups_of(const Probe& probe) {
    std::vector<ProbeWindow> out;
    for (const ProbeWindow& w : probe.windows)
        if ((w.has('p') || w.has('s')) && !w.has('t')) out.push_back(w);
    return out;
}

class MenuRun {
public:
    MenuRun(WindowDriver& window, ProbeRect away) : window_(window), away_(away) {}

    // Waits until the probe names the item; its rectangle.
    std::optional<ProbeRect> find(const std::string& name) {
        const auto probe = window_.wait_for([&](const Probe& p) { return p.item(name) != nullptr; }, 5s);
        if (!probe || !probe->item(name)) return std::nullopt;
        return probe->item(name)->rect;
    }

    // Opens a menu with a click of `button` on the item and checks that it shows: one more popup in
    // the probe, inside the window, with the screen changed where it is.
    void open(const std::string& name, int button, std::size_t popups_before = 0) {
        SCOPED_TRACE(name);
        const auto rect = find(name);
        ASSERT_TRUE(rect) << "no item " << name;
        window_.settled();
        std::this_thread::sleep_for(200ms);  // the last frame reaches the screen
        const testing::ScreenImage before = window_.capture();
        if (button == 0) {
            window_.move(rect->cx(), rect->cy());
        } else {
            window_.click(*rect, button);
        }
        const auto probe =
            window_.wait_for([&](const Probe& p) { return popups_of(p).size() > popups_before; }, 5s);
        ASSERT_TRUE(window_.alive()) << "the program ended";
        ASSERT_TRUE(probe && popups_of(*probe).size() > popups_before) << "no menu opened";
        const ProbeWindow menu = popups_of(window_.settled()).back();
        EXPECT_GT(menu.rect.x1 - menu.rect.x0, 20);
        EXPECT_GT(menu.rect.y1 - menu.rect.y0, 15);
        std::this_thread::sleep_for(200ms);
        const testing::ScreenImage after = window_.capture();
        ASSERT_GT(after.width, 0);
        EXPECT_GT(after.differing(before, menu.rect), 100u) << "the menu is not on the screen";
        if (::testing::Test::HasFailure()) {
            before.save_png(::testing::TempDir() + "menu-before.png");
            after.save_png(::testing::TempDir() + "menu-after.png");
        }
        ++opened_;
    }

    // Escape, or else a click on a place without a function, closes every menu.
    void close() {
        const auto closed = [](const Probe& p) { return popups_of(p).empty(); };
        std::optional<Probe> probe;
        for (int i = 0; i < 3 && !(probe && closed(*probe)); ++i) {
            window_.key("Escape");
            probe = window_.wait_for(closed, 1s);
            if (probe && closed(*probe)) break;
            window_.click(away_.cx(), away_.cy());
            probe = window_.wait_for(closed, 2s);
        }
        EXPECT_TRUE(probe && closed(*probe)) << "the menu stayed open";
        ASSERT_TRUE(window_.alive());
    }

    // A row's context menu, opened and closed.
    void row(const std::string& name) {
        open(name, 3);
        close();
    }

    int opened() const { return opened_; }

private:
    WindowDriver& window_;
    ProbeRect away_;
    int opened_ = 0;
};

WindowDriver::Started start(const std::vector<std::string>& arguments, const Config& config) {
    WindowDriver::Options options;
    options.arguments = arguments;
    auto json = format_config(config);
    if (json) options.config_json = *json;
    return WindowDriver::start(options);
}

// A repository with a branch, tags, a bare remote with a pushed branch, a stash, a submodule, a
// linked worktree, a staged and an untracked file.
struct Fixture {
    GitRepo repo;
    GitRepo sub;
    std::string head;
    std::filesystem::path worktree;

    Fixture() {
        sub.commit("sub", {{"lib.txt", "lib\n"}});
        repo.commit("base", {{"a.txt", "um\n"}});
        repo.tag("v1.0");
        repo.checkout_new("feature");
        repo.commit("feature work", {{"b.txt", "b\n"}});
        repo.checkout("main");
        repo.annotated_tag("v1.1", "Versão 1.1");
        repo.add_bare_remote("origin");
        repo.push("origin", "main");
        repo.push("origin", "feature");
        repo.add_submodule(sub, "libs/sub");
        head = repo.commit("last", {{"final.txt", "fim\n"}});
        worktree = repo.path().parent_path() / (repo.path().filename().string() + "-wt");
        repo.add_worktree(worktree, "wt-branch");
        repo.stash("guardado", "a.txt");
        repo.write("staged.txt", "staged\n");
        repo.git({"add", "staged.txt"});
        repo.write("novo.txt", "novo\n");
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(worktree, ec);
    }
};

TEST(ContextMenusEndToEnd, EveryRowMenuAndEveryMenuOfTheBarOpens) {
    Fixture f;
    auto started = start({f.repo.path().string()}, default_config());
    if (!started.skip.empty()) GTEST_SKIP() << started.skip;
    ASSERT_TRUE(started.driver) << started.error;
    WindowDriver& window = *started.driver;
    ASSERT_TRUE(window.wait_for([](const Probe& p) { return p.item_starting("history/") != nullptr && !p.window("start-splash"); }, 20s));
    window.settled();
    // A place without a function: the left part of the history filter bar's gap.
    const Probe shown = window.probe();
    const auto filters = shown.window("history-filters");
    ASSERT_TRUE(filters);
    MenuRun run(window, {filters->rect.x0 + (filters->rect.x1 - filters->rect.x0) / 2 - 40, filters->rect.y0,
                         filters->rect.x0 + (filters->rect.x1 - filters->rect.x0) / 2, filters->rect.y1});

    // The sidebar's sections, each opened for its rows and closed again so that the list stays
    // short (a header click toggles its section); the remote's branches under the remote.
    const auto toggle_until = [&](const std::string& header, const std::string& row, bool shown) {
        const auto has_row = [&] { return window.settled().has_item(row); };
        for (int i = 0; i < 3 && has_row() != shown; ++i) {
            const auto rect = run.find(header);
            ASSERT_TRUE(rect) << header;
            window.click(*rect);
        }
        ASSERT_EQ(has_row(), shown) << row;
    };
    run.row("sidebar/branch/main");
    run.row("sidebar/branch/feature");
    const std::string worktree_row = "sidebar/worktree/" + f.worktree.filename().string();
    const std::vector<std::pair<std::string, std::vector<std::string>>> sections = {
        {"sidebar/section/worktrees", {worktree_row}},
        {"sidebar/section/tags", {"sidebar/tag/v1.0", "sidebar/tag/v1.1"}},
        {"sidebar/section/stashes", {"sidebar/stash/stash@{0}"}},
        {"sidebar/section/submodules", {"sidebar/submodule/libs/sub"}},
        {"sidebar/section/remotes", {"sidebar/remote/origin"}}};
    for (const auto& [header, rows] : sections) {
        toggle_until(header, rows.front(), true);
        for (const std::string& row : rows) run.row(row);
        if (header != "sidebar/section/remotes") toggle_until(header, rows.front(), false);
    }
    toggle_until("sidebar/remote/origin", "sidebar/remote-branch/origin/feature", true);
    run.row("sidebar/remote-branch/origin/feature");

    // History rows, the commit's files, and the working-copy lists under the uncommitted row.
    run.row("history/" + f.head.substr(0, 7));
    const auto head_row = run.find("history/" + f.head.substr(0, 7));
    ASSERT_TRUE(head_row);
    window.click(*head_row);
    run.row("details/file/final.txt");
    const auto uncommitted = run.find("history/uncommitted");
    ASSERT_TRUE(uncommitted);
    window.click(*uncommitted);
    run.row("status/unstaged/novo.txt");
    run.row("status/staged/staged.txt");

    // The menu bar: each menu, and each submenu it holds.
    for (const char* title : {"Arquivo", "Editar", "Visualizar", "Repositório", "Ações", "Ferramentas", "Ajuda"}) {
        SCOPED_TRACE(title);
        const std::string menu = std::string("menu/") + title;
        run.open(menu, 1);
        std::vector<std::string> submenus;
        for (const auto& item : window.probe().items)
            if (item.name.starts_with("submenu/")) submenus.push_back(item.name);
        run.close();
        // Each submenu opens when the pointer rests on its entry.
        for (const std::string& submenu : submenus) {
            run.open(menu, 1);
            run.open(submenu, 0, 1);
            run.close();
        }
    }
    EXPECT_TRUE(window.alive());
    EXPECT_GE(run.opened(), 9 + 4 + 7);
}

// The remote repositories panel: an account of the configuration and a repository it lists.
TEST(ContextMenusEndToEnd, RemotePanelAccountAndRepositoryMenusOpen) {
    testing::FakeCurl curl;
    curl.respond("https://api.github.com/users/ana/repos?per_page=100&page=1&sort=full_name",
                 R"([{"name":"alpha","full_name":"ana/alpha","clone_url":"https://github.com/ana/alpha.git",)"
                 R"("ssh_url":"git@github.com:ana/alpha.git","html_url":"https://github.com/ana/alpha","private":false}])");
    Config config = default_config();
    config.accounts = {{ServiceKind::GitHub, "https://github.com/", false, AuthKind::Public, "ana"}};
    auto started = start({"--dialog", "tab-remote"}, config);
    if (!started.skip.empty()) GTEST_SKIP() << started.skip;
    ASSERT_TRUE(started.driver) << started.error;
    WindowDriver& window = *started.driver;
    ASSERT_TRUE(window.wait_for([](const Probe& p) { return p.item("remote/repo/ana/alpha") != nullptr && !p.window("start-splash"); }, 20s));
    window.settled();
    const Probe shown = window.probe();
    const auto panel = shown.window("central-panel");
    ASSERT_TRUE(panel);
    // The panel's big title has no function.
    MenuRun run(window, {panel->rect.x0 + 260, panel->rect.y1 - 30, panel->rect.x0 + 300, panel->rect.y1 - 10});
    run.row("remote/account/ana");
    run.row("remote/repo/ana/alpha");
    EXPECT_EQ(run.opened(), 2);
}

// The bookmarks of the local repositories page: a repository and a folder.
TEST(ContextMenusEndToEnd, BookmarkAndFolderMenusOpen) {
    GitRepo repo;
    repo.commit("one");
    Config config = default_config();
    config.folders = {"Trabalho"};
    config.bookmarks = {{"projeto", repo.path(), "Trabalho"}};
    auto started = start({"--dialog", "tab-local"}, config);
    if (!started.skip.empty()) GTEST_SKIP() << started.skip;
    ASSERT_TRUE(started.driver) << started.error;
    WindowDriver& window = *started.driver;
    ASSERT_TRUE(window.wait_for([](const Probe& p) { return p.item_starting("bookmark-folder/") != nullptr && !p.window("start-splash"); }, 20s));
    window.settled();
    const Probe shown = window.probe();
    const auto panel = shown.window("central-panel");
    ASSERT_TRUE(panel);
    MenuRun run(window, {panel->rect.x1 - 60, panel->rect.y1 - 30, panel->rect.x1 - 40, panel->rect.y1 - 10});
    run.row("bookmark-folder/Trabalho");
    run.row("bookmark/" + repo.path().filename().string());
    EXPECT_EQ(run.opened(), 2);
}

}  // namespace
}  // namespace quorvane
