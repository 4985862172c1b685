// Building the App: restored tabs, command-line folders and options, the git check, saving.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "app/app.h"
#include "fixtures/git_repo.h"
#include "fixtures/temp_dir.h"
#include "fixtures/ui_context.h"
#include "model/bookmarks.h"
#include "model/config_file.h"
#include "platform/workers.h"

namespace quorvane {
namespace {

using testing::GitRepo;
using testing::TempDir;

struct Start {
    TempDir config_dir;
    ImGuiContext* context = testing::ui_context().context();

    Start() { setenv("QUORVANE_CONFIG_DIR", config_dir.path().c_str(), 1); }

    void save(const Config& config) { ASSERT_TRUE(save_config(config).ok()); }

    std::unique_ptr<App> run(CommandLine line, StartLoads loads = {}) {
        shell::CreationContext creation;
        creation.ui = context;
        creation.request_repaint = [] {};
        auto app = app_new(creation, std::move(line), std::move(loads));
        // Let the first loads finish, so that no loader outlives the repositories.
        for (int i = 0; i < 3000; ++i) {
            bool loading = false;
            for (auto& entry : app->tabs)
                if (auto* tab = as_repo_tab(entry)) {
                    poll_tab_loader(*tab, [] {}, app->config);
                    loading = loading || tab->loading();
                }
            if (!loading) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return app;
    }
};

TEST(AppStart, RestoresSavedTabsThatStillExist) {
    GitRepo a, b, c;
    for (auto* repo : {&a, &b, &c}) repo->commit("one");
    Start start;
    Config config = default_config();
    config.tabs = {a.path(), b.path(), c.path()};
    config.active_tab = 1;
    config.bookmarks = {Bookmark{"Projeto C", c.path(), ""}};
    start.save(config);
    std::filesystem::remove_all(b.path());

    auto app = start.run({});
    ASSERT_EQ(app->tabs.size(), 2u);
    EXPECT_EQ(as_repo_tab(app->tabs[0])->path, a.path());
    EXPECT_EQ(as_repo_tab(app->tabs[1])->name, "Projeto C");  // the bookmark's name
    EXPECT_EQ(app->active_tab, 0u);  // the saved active tab is gone
    EXPECT_FALSE(app->dialog);

    // A command-line folder that is already open: no new tab, it becomes active.
    CommandLine line;
    line.repo_paths = {c.path()};
    line.view = ViewMode::Search;
    auto again = start.run(line);
    EXPECT_EQ(again->tabs.size(), 2u);
    EXPECT_EQ(again->active_tab, 1u);
    EXPECT_EQ(as_repo_tab(again->tabs[1])->view, ViewMode::Search);

    // The same start with the file read on a worker while the window opens.
    auto read_ahead = start.run({}, start_loads({}));
    ASSERT_EQ(read_ahead->tabs.size(), 2u);
    EXPECT_EQ(as_repo_tab(read_ahead->tabs[1])->name, "Projeto C");
    EXPECT_EQ(read_ahead->config, app->config);
}

// The loads begun before the window opens are the tabs' first loads: the App starts none of its
// own, so what the repositories held then is what the tabs show.
TEST(AppStart, TakesOverTheLoadsBegunBeforeIt) {
    GitRepo saved, named;
    saved.commit("one");
    named.commit("one");
    Start start;
    Config config = default_config();
    config.tabs = {saved.path()};
    start.save(config);
    CommandLine line;
    line.repo_paths = {named.path() / "sub"};
    std::filesystem::create_directories(named.path() / "sub");

    StartLoads loads = start_loads(line);
    for (int i = 0; i < 2000 && platform::running_workers() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(platform::running_workers(), 0u) << "the loads did not end";
    saved.commit("two");
    named.commit("two");

    auto app = start.run(line, std::move(loads));
    ASSERT_EQ(app->tabs.size(), 2u);
    for (auto& entry : app->tabs) {
        const RepoTab* tab = as_repo_tab(entry);
        ASSERT_TRUE(tab && tab->snapshot);
        SCOPED_TRACE(tab->path.string());
        ASSERT_EQ(tab->snapshot->commits.size(), 1u);
        EXPECT_EQ(tab->snapshot->commits[0].subject, "one");
        EXPECT_FALSE(tab->reload_pending);
    }
    EXPECT_TRUE(paths_equal(as_repo_tab(app->tabs[1])->path, named.path()));
    EXPECT_EQ(app->config.tabs.size(), 1u);
}

TEST(AppStart, DialogNamesHandledAtStart) {
    Start start;
    struct Case {
        std::string name;
        std::size_t tabs;
        std::optional<NewTabSection> active_section;
        std::optional<std::string> menu;
        bool pending_left;
    };
    const Case cases[] = {
        {"tab-clone", 2, NewTabSection::Clonar, std::nullopt, false},
        {"tab-create", 2, NewTabSection::Criar, std::nullopt, false},
        {"menu-Ações", 1, NewTabSection::Local, "Ações", false},
        {"menu-Acoes", 1, NewTabSection::Local, std::nullopt, false},
        {"menu-ajuda", 1, NewTabSection::Local, std::nullopt, false},
        {"tag", 1, NewTabSection::Local, std::nullopt, true},  // waits for a repository's first load
    };
    for (const auto& c : cases) {
        CommandLine line;
        line.dialog = c.name;
        line.view = ViewMode::Search;  // no effect on a new-tab page
        auto app = start.run(line);
        EXPECT_EQ(app->tabs.size(), c.tabs) << c.name;
        auto* page = as_new_tab_page(app->tabs[app->active_tab]);
        ASSERT_TRUE(page) << c.name;
        EXPECT_EQ(page->section, *c.active_section) << c.name;
        EXPECT_EQ(app->menu_to_click, c.menu) << c.name;
        EXPECT_EQ(app->pending_dialog.has_value(), c.pending_left) << c.name;
    }
}

TEST(AppStart, DialogNamesOpenedOnceTheFirstSnapshotIsIn) {
    GitRepo repo;
    const std::string head = repo.commit("one", {{"README.md", "# x\n"}});
    Start start;
    enum class Opened { Nothing, Dialog, FileLog, Uncommitted };
    struct Case {
        std::string name;
        Opened opened;
        std::size_t kind = 0;  // the dialog's kind number
    };
    const Case cases[] = {
        {"pull", Opened::Dialog, 0},      {"push", Opened::Dialog, 1},      {"fetch", Opened::Dialog, 2},
        {"branch", Opened::Dialog, 3},    {"merge", Opened::Dialog, 5},     {"stash", Opened::Dialog, 9},
        {"discard", Opened::Dialog, 11},  {"tag", Opened::Dialog, 12},      {"reset", Opened::Dialog, 13},
        {"flow", Opened::Dialog, 17},     {"options", Opened::Dialog, 18},  {"settings", Opened::Dialog, 19},
        {"about", Opened::Dialog, 23},    {"worktree", Opened::Dialog, 28}, {"filelog", Opened::FileLog},
        {"uncommitted", Opened::Uncommitted}, {"no-such-dialog", Opened::Nothing},
    };
    for (const auto& c : cases) {
        CommandLine line;
        line.repo_paths = {repo.path()};
        line.dialog = c.name;
        auto app = start.run(line);
        ASSERT_TRUE(app->pending_dialog) << c.name;  // the creator leaves these to the frame loop
        ASSERT_TRUE(active_repo_tab(*app) && active_repo_tab(*app)->snapshot) << c.name;
        open_pending_dialog(*app);
        // A name outside the table stays pending.
        EXPECT_EQ(app->pending_dialog.has_value(), c.opened == Opened::Nothing) << c.name;

        Opened opened = Opened::Nothing;
        if (app->dialog) {
            opened = Opened::Dialog;
            EXPECT_EQ(app->dialog->index(), c.kind) << c.name;
        } else if (app->file_log) {
            opened = app->file_log->file == "README.md" ? Opened::FileLog : Opened::Nothing;
        } else if (active_repo_tab(*app)->selection.is_uncommitted()) {
            opened = Opened::Uncommitted;
        }
        EXPECT_EQ(opened, c.opened) << c.name;
        if (c.name == "reset") {
            EXPECT_EQ(std::get<Dialog::ResetBranch>(app->dialog->kind).commit, head);  // HEAD's id
        }
    }

    // Before any repository has loaded, even a name the frame loop knows waits.
    CommandLine line;
    line.dialog = "about";
    auto app = start.run(line);
    open_pending_dialog(*app);
    EXPECT_TRUE(app->pending_dialog);
    EXPECT_FALSE(app->dialog);
}

TEST(AppStart, MissingGitReplacesTheDialogOpenedAtStart) {
    for (bool tried_before : {false, true}) {
        SCOPED_TRACE(tried_before ? "tried while the window opens" : "tried by the App");
        Start start;
        const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
        CommandLine line;
        line.dialog = "account";
        setenv("PATH", "/nonexistent", 1);
        StartLoads loads = tried_before ? start_loads(line) : StartLoads{};
        auto app = start.run(line, std::move(loads));
        setenv("PATH", path.c_str(), 1);
        ASSERT_TRUE(app->dialog);
        auto* message = std::get_if<Dialog::Message>(&app->dialog->kind);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->title, "Git não encontrado");
        EXPECT_EQ(message->text, git_missing_text());
    }
}

TEST(AppStart, PreferencesSavedOutsideScreenshotModeOnly) {
    GitRepo repo;
    repo.commit("one");
    Start start;
    CommandLine line;
    line.repo_paths = {repo.path()};
    auto app = start.run(line);
    app->tabs.emplace_back(new_tab_page_state());
    app->active_tab = 1;  // a new-tab page is not stored; active_tab becomes 0
    app->on_exit();
    const Config saved = load_config();
    ASSERT_EQ(saved.tabs.size(), 1u);
    EXPECT_TRUE(paths_equal(saved.tabs[0], repo.path()));
    EXPECT_EQ(saved.active_tab, 0u);

    std::filesystem::remove(start.config_dir.path() / "config.json");
    line.screenshot = start.config_dir.path() / "shot.png";
    auto shot = start.run(line);
    shot->on_exit();
    handle_action(*shot, Action::SaveConfig{});
    EXPECT_TRUE(std::filesystem::is_empty(start.config_dir.path()));
}


TEST(AppStart, AnUnreadableConfigurationIsSaidWithWhereItsCopyIs) {
    Start start;
    const std::string typo = "{\"show_bookmarks\": true,}";
    start.config_dir.write("config.json", typo);
    auto app = start.run({});
    ASSERT_TRUE(app->dialog);
    auto* message = std::get_if<Dialog::Message>(&app->dialog->kind);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->title, "Configuração ilegível");
    const auto copy = start.config_dir.path() / "config.json.bak";
    EXPECT_NE(message->text.find("Uma cópia do arquivo foi guardada em " + copy.string() + "."), std::string::npos)
        << message->text;
    EXPECT_EQ(start.config_dir.read("config.json.bak"), typo);
    // Once saved, the next start says nothing.
    app->on_exit();
    EXPECT_FALSE(start.run({})->dialog);
}

// Two windows of the program on one config.json: each keeps the bookmarks the other added.
TEST(AppSaving, TwoInstancesKeepEachOthersBookmarks) {
    GitRepo first_repo, second_repo;
    Start start;
    auto first = start.run({});
    auto second = start.run({});
    add_bookmark(second->config, second_repo.path());
    handle_action(*second, Action::SaveConfig{});
    add_bookmark(first->config, first_repo.path());
    handle_action(*first, Action::SaveConfig{});
    EXPECT_FALSE(first->dialog);
    EXPECT_EQ(first->config.bookmarks.size(), 2u);  // the other's bookmark is shown here now
    second->on_exit();
    first->on_exit();
    const Config saved = load_config();
    ASSERT_EQ(saved.bookmarks.size(), 2u);
    EXPECT_TRUE(paths_equal(saved.bookmarks[0].path.native(), first_repo.path()) || paths_equal(saved.bookmarks[1].path.native(), first_repo.path()));
    EXPECT_TRUE(paths_equal(saved.bookmarks[0].path.native(), second_repo.path()) || paths_equal(saved.bookmarks[1].path.native(), second_repo.path()));
}

// Every write to config.tmp fails as on a full disk: the save says so and the old file stays;
// at exit, with no window left, the message goes to the standard error.
TEST(AppSaving, AFailedSaveIsSaid) {
    Start start;
    Config old = default_config();
    old.show_bookmarks = true;
    start.save(old);
    const std::string before = start.config_dir.read("config.json");
    std::filesystem::create_symlink("/dev/full", start.config_dir.path() / "config.tmp");
    auto app = start.run({});
    app->config.fetch_minutes = 7;
    handle_action(*app, Action::SaveConfig{});
    ASSERT_TRUE(app->dialog);
    auto* message = std::get_if<Dialog::Message>(&app->dialog->kind);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text, "Não foi possível salvar as preferências: Não há espaço livre no dispositivo (os error 28)");
    ::testing::internal::CaptureStderr();
    app->on_exit();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "quorvane: Não foi possível salvar as preferências: Não há espaço livre no dispositivo (os error 28)"),
              std::string::npos);
    EXPECT_EQ(start.config_dir.read("config.json"), before);
}

}  // namespace
}  // namespace quorvane
