// The Actions of the new-tab page's forms, performed by the App: the clone as the one job with
// its follow-up, the opening of an added repository with its name and bookmark folder, and the
// new repository made in its folder.
#include <gtest/gtest.h>

#include <thread>

#include "app/test_app.h"
#include "base/paths.h"
#include "fixtures/git_repo.h"
#include "model/config_file.h"
#include "ui/sources/repo_forms.h"

namespace quorvane {
namespace {

using testing::TestApp;
using testing::GitRepo;
using testing::TempDir;

// Polls the job's end on the test's own thread, up to 3000 times with 5 ms between, so it gives up
// after some 15 seconds. Both ASSERT_TRUE and FAIL leave just this helper: the calling test is
// marked as failed but runs on.
void finish_job(App& app) {
    ASSERT_TRUE(app.job);
    for (int i = 0; i < 3000; ++i) {
        if (poll_job_end(app)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "job did not finish";
}

// Waits for the tabs' loads, so that none outlives the test's folders.
void settle(App& app) {
    // A pass polls every repository tab before it decides, and new-tab pages are passed over; one
    // tab still loading is enough for another round, up to about 15 seconds.
    for (int i = 0; i < 3000; ++i) {
        bool loading = false;
        for (auto& entry : app.tabs) {
            if (auto* t = as_repo_tab(entry)) {
                poll_tab_loader(*t, [] {}, app.config);
                // Read after the poll, so a load whose end was taken in this pass no longer
                // counts.
                loading = loading || t->loading();
            }
        }
        if (!loading) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FAIL() << "loads did not finish";
}

TEST(SourceActions, CloneOpensTheNewRepositoryUnderItsNameAndFolder) {
    GitRepo origin;
    origin.commit("first", {{"a.txt", "one\n"}});
    // The bare repository is the clone's source; the push gives it the commit on main.
    GitRepo& bare = origin.add_bare_remote("origin");
    origin.push("origin", "main");
    TempDir dir;
    TestApp app;
    app->config.folders = {"Work"};

    NewTabPage page;
    page.clone_source = path_lossy_text(bare.path());
    page.clone_destination = path_lossy_text(dir / "copy");
    // Differs from the folder "copy", so the tab's name below can't have come from the path.
    page.clone_name = "Cópia";
    page.folder_choice = "Work";
    handle_action(*app, ui::make_clone_action(page));
    // A second request while the clone runs is refused.
    handle_action(*app, ui::make_clone_action(page));
    ASSERT_TRUE(app.titled_message());
    EXPECT_EQ(app.titled_message()->second, "Espere a operação em andamento terminar.");
    // Clears the refusal, while the first clone's job stays in place for finish_job.
    app->dialog.reset();
    finish_job(*app);

    RepoTab* tab = active_repo_tab(*app);
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(paths_equal(tab->path, dir / "copy"));
    EXPECT_EQ(tab->name, "Cópia");
    EXPECT_EQ(app->tabs.size(), 1u) << "the clone took the new-tab page's place";
    ASSERT_EQ(app->config.bookmarks.size(), 1u);
    EXPECT_EQ(app->config.bookmarks[0].name, "Cópia");
    EXPECT_EQ(app->config.bookmarks[0].folder, "Work");
    EXPECT_TRUE(std::filesystem::exists(app.config_dir / "config.json"));

    // A failed clone (the destination now has files) opens nothing.
    app->tabs.emplace_back(new_tab_page_state());
    // Index 1 is the page just added behind the clone's tab. Were the clone's tab still active,
    // active_repo_tab would find it and the check for null below would fail.
    app->active_tab = 1;
    // Removes the first clone's bookmark, so that one found later could only come from the failed
    // clone.
    app->config.bookmarks.clear();
    handle_action(*app, ui::make_clone_action(page));
    // Needs a job to exist: the used destination shows up as a job that fails, not as a request
    // turned down at once.
    finish_job(*app);
    EXPECT_EQ(active_repo_tab(*app), nullptr);
    EXPECT_TRUE(app->config.bookmarks.empty());
    EXPECT_EQ(app->job->state, kJobFailed) << "the progress window keeps the failure";
    // The first clone's tab may still be loading from dir.
    settle(*app);
}

TEST(SourceActions, AddOpensTheTopLevelWithItsNameAndFolder) {
    GitRepo repo;
    repo.commit("one", {{"sub/file.txt", "x\n"}});
    TestApp app;
    app->config.folders = {"Work"};
    // Names the subfolder "sub"; the tab and the bookmark must both get the repository's top level
    // instead.
    handle_action(*app, Action::AddRepository{repo / "sub", "Projeto", "Work"});
    RepoTab* tab = active_repo_tab(*app);
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(paths_equal(tab->path, repo.path()));
    EXPECT_EQ(tab->name, "Projeto");
    ASSERT_EQ(app->config.bookmarks.size(), 1u);
    EXPECT_EQ(app->config.bookmarks[0], (Bookmark{"Projeto", tab->path, "Work"}));

    TempDir plain;
    // A plain folder gives a message naming it, and the one bookmark from the first half stays
    // alone.
    handle_action(*app, Action::AddRepository{plain.path(), "", ""});
    ASSERT_TRUE(app.titled_message());
    EXPECT_EQ(app.titled_message()->second, "\"" + plain.path().string() + "\" não é um repositório Git.");
    EXPECT_EQ(app->config.bookmarks.size(), 1u);
    settle(*app);
}

TEST(SourceActions, CreateMakesTheFolderAndAnEmptyRepositoryThenOpensIt) {
    TempDir dir;
    dir.write("existing/notes.txt", "x");
    // A regular file, under which no folder can be made; the last case relies on it.
    dir.write("file", "x");
    struct Case {
        const char* name;
        std::filesystem::path folder;
        bool opened;
    };
    const Case cases[] = {
        {"new folder and its parents", dir / "a" / "b" / "new", true},
        {"folder with files", dir / "existing", true},
        {"a folder under a file", dir / "file" / "inside", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new App for each case, so the single bookmark or the message found belongs to that
        // case.
        TestApp app;
        app->config.folders = {"Work"};
        handle_action(*app, Action::CreateRepository{c.folder, "Novo", "Work"});
        RepoTab* tab = active_repo_tab(*app);
        EXPECT_EQ(tab != nullptr, c.opened);
        if (!c.opened) {
            // The system's message, and no bookmark.
            ASSERT_TRUE(app.titled_message());
            // The wording is left open, as it depends on the system.
            EXPECT_FALSE(app.titled_message()->second.empty());
            EXPECT_TRUE(app->config.bookmarks.empty());
            continue;
        }
        EXPECT_TRUE(std::filesystem::is_directory(c.folder / ".git"));
        EXPECT_TRUE(paths_equal(tab->path, c.folder));
        EXPECT_EQ(tab->name, "Novo");
        ASSERT_EQ(app->config.bookmarks.size(), 1u);
        EXPECT_EQ(app->config.bookmarks[0].folder, "Work");
        settle(*app);
    }
    // Making a repository in a folder with files must leave those files there.
    EXPECT_TRUE(std::filesystem::exists(dir / "existing" / "notes.txt"));
}

}  // namespace
}  // namespace quorvane
