/*
 * Works the sections of the new-tab page with a simulated pointer and checks the form state in
 * `page` and the requests appended to `actions`. A test fills the form by typing or by assignment,
 * the next frame reads it, and the section's button either queues one action or, when the form is
 * not valid, none. Drawing does not carry out the actions; the bare clone test runs its queued
 * batch itself to prove that git accepts it.
 */
#include "ui/sources/new_tab_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/paths.h"
#include "engine/job.h"
#include "engine/runner.h"
#include "fixtures/git_repo.h"
#include "fixtures/temp_dir.h"
#include "ui/run_batch.h"
#include "ui/sources/page_driver.h"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using quorvane::testing::GitRepo;
using testing::PageDriver;
using quorvane::testing::TempDir;

using testing::run_request;

// The page alone, over the full width of the window. Its state, configuration and caches are new
// for each test.
class NewTabPageTest : public ::testing::Test {
protected:
    NewTabPage page;
    Config config;
    std::vector<fs::path> open_paths;
    OverviewCache overviews;
    RemoteListingCache remote;
    std::vector<Action> actions;
    const paint::Rect rect{{0, 53}, {1200, 800}};
    // The lambda reads the members by reference in each frame, so assignments made between frames
    // take effect without telling the driver.
    PageDriver driver{[this] {
        show_new_tab_page(rect, page, config, open_paths, overviews.overviews, remote, actions);
    }};

    // Starts without a projects folder. Tests that depend on a suggested destination or a starting
    // folder set their own.
    void SetUp() override { config.projects_dir = ""; }
    // No overview may still be running when the members are destroyed.
    void TearDown() override {
        while (overviews.running()) drain_overviews(overviews);
    }
    static constexpr const char* kBody = "/newtab-body_";
    static constexpr const char* kClone = "/clone-scroll_";
};

TEST_F(NewTabPageTest, HeaderSelectsTheSectionInTheSameFrame) {
    driver.frame();
    struct Case {
        const char* label;
        NewTabSection section;
        const char* body;  // a window shown in the frame of the click
    };
    const Case cases[] = {
        {"Clonar", NewTabSection::Clonar, kClone},   {"Remoto", NewTabSection::Remoto, "/remote-page_"},
        {"Remoto", NewTabSection::Remoto, "/remote-page_"},  // the selected one again: nothing changes
        {"Adicionar", NewTabSection::Adicionar, kBody}, {"Criar", NewTabSection::Criar, kBody},
        {"Local", NewTabSection::Local, "/local-repos_"},
    };
    config.folders = {"Work"};  // so that the local page shows its list
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The empty part selects the test's own window, in which the header is drawn.
        ASSERT_TRUE(driver.click("", std::string("section") + c.label));
        EXPECT_EQ(page.section, c.section);
        // No further frame is drawn before this lookup, so the section's window must have appeared
        // during the click itself.
        ImGuiWindow* body = PageDriver::window(c.body);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->Active || body->WasActive);
    }
    EXPECT_TRUE(actions.empty());
}

TEST_F(NewTabPageTest, CloneButtonFollowsTheFormAndQueuesOneClone) {
    TempDir dir;
    config.projects_dir = path_lossy_text(dir.path());
    page.section = NewTabSection::Clonar;
    driver.frame();
    // Typing an address fills the other fields: the last part of the address without ".git"
    // becomes the name, and the projects folder joined with it becomes the destination.
    ASSERT_TRUE(driver.type(kClone, page.clone_source, "https://example.com/team/tool.git"));
    EXPECT_EQ(page.clone_destination, path_lossy_text(dir / "tool"));
    EXPECT_EQ(page.clone_name, "tool");

    struct Case {
        const char* name;
        std::string source, destination, depth;
        bool queued;
    };
    const std::string d = path_lossy_text(dir.path());
    dir.write("full/a.txt", "x");
    // One field is wrong in each case but the last. The ready case must stay last because the
    // checks after the loop read the action it leaves.
    const Case cases[] = {
        {"no source", " ", d + "/tool", "", false},
        {"option-like source", "-u", d + "/tool", "", false},
        {"folder with files", "https://x/r.git", d + "/full", "", false},
        {"depth zero", "https://x/r.git", d + "/tool", "0", false},
        {"relative destination", "https://x/r.git", "tool", "", false},
        {"ready", "https://x/r.git", d + "/tool", "+3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actions.clear();
        // Assigned rather than typed, so the suggestions made while typing do not overwrite the
        // destination. The name stays "tool" from the typing above.
        page.clone_source = c.source;
        page.clone_destination = c.destination;
        page.clone_depth = c.depth;
        // The click succeeds even for a refused form because the button is still drawn. Refusal
        // shows in the empty `actions`.
        ASSERT_TRUE(driver.click(kClone, "Clonar##page-button"));
        EXPECT_EQ(actions.size(), c.queued ? 1u : 0u);
    }
    ASSERT_EQ(actions.size(), 1u);
    const auto& clone = std::get<Action::CloneRepository>(actions[0].value);
    EXPECT_EQ(clone.request.title, "Clonando");
    // The batch runs in the destination's parent, since the destination itself does not exist yet.
    EXPECT_EQ(clone.request.repo_path, dir.path());
    // The depth is passed on as typed, "+3" included. The "--" ends the options, so git takes the
    // source and destination as plain arguments.
    EXPECT_EQ(clone.request.commands,
              (std::vector<std::vector<std::string>>{{"clone", "--progress", "--recurse-submodules", "--depth=+3", "--",
                                                      "https://x/r.git", d + "/tool"}}));
    EXPECT_EQ(clone.path, dir / "tool");
    EXPECT_EQ(clone.name, "tool");

    // The advanced options: the submodule box shows the inverse of skip_submodules.
    ASSERT_TRUE(driver.click(kClone, "Opções avançadas"));
    ASSERT_TRUE(driver.click(kClone, "Clonar também os submódulos"));
    // The box starts ticked, so one click unticks it and sets the skip.
    EXPECT_TRUE(page.skip_submodules);
}

TEST_F(NewTabPageTest, ClonesABareRepositoryThroughThePage) {
    // Pushing to a bare repository on disk gives the clone a real source without a network.
    GitRepo origin;
    origin.commit("first", {{"a.txt", "one\n"}});
    GitRepo& bare = origin.add_bare_remote("origin");
    origin.push("origin", "main");
    TempDir dir;
    config.folders = {"Work"};
    page.section = NewTabSection::Clonar;
    page.clone_source = path_lossy_text(bare.path());
    page.clone_destination = path_lossy_text(dir / "copy");
    // The spaces around the name must be gone in the queued action.
    page.clone_name = " Cópia ";
    page.folder_choice = "Work";
    driver.frame();
    ASSERT_TRUE(driver.click(kClone, "Clonar##page-button"));
    ASSERT_EQ(actions.size(), 1u);
    // Refers to an element of `actions`, so no frame that could append to it may be drawn while
    // this is in use.
    const auto& clone = std::get<Action::CloneRepository>(actions[0].value);
    EXPECT_EQ(clone.name, "Cópia");
    EXPECT_EQ(clone.folder, "Work");
    std::string output;
    // Waits for git to end. The output is printed if the clone fails.
    ASSERT_TRUE(run_request(clone.request, &output)) << output;
    // Reading the commit back proves that the copy has the pushed history, which the job's success
    // alone would not show.
    auto subject = run_git_capture(dir / "copy", {"log", "-1", "--format=%s"});
    ASSERT_TRUE(subject) << subject.error();
    EXPECT_EQ(*subject, "first\n");
}

TEST_F(NewTabPageTest, AddsAnExistingWorkingCopy) {
    GitRepo repo;
    repo.commit("one", {{"sub/file.txt", "x"}});
    // A folder that exists but holds no repository.
    TempDir plain;
    page.section = NewTabSection::Adicionar;
    driver.frame();
    ASSERT_TRUE(driver.type(kBody, page.add_path, path_lossy_text(plain.path())));
    ASSERT_TRUE(driver.click(kBody, "Adicionar##page-button"));
    EXPECT_TRUE(actions.empty()) << "not a repository";
    // type() inserts into the text already there, so the old path has to go first.
    page.add_path.clear();
    // A folder inside a working copy is accepted. The action keeps that folder as it is rather
    // than the repository's root, and the name comes from its last part.
    ASSERT_TRUE(driver.type(kBody, page.add_path, path_lossy_text(repo / "sub")));
    EXPECT_EQ(page.add_name, "sub");
    ASSERT_TRUE(driver.click(kBody, "Adicionar##page-button"));
    ASSERT_EQ(actions.size(), 1u);
    const auto& add = std::get<Action::AddRepository>(actions[0].value);
    EXPECT_EQ(add.path, repo / "sub");
    EXPECT_EQ(add.name, "sub");
    EXPECT_EQ(add.folder, "");
}

TEST_F(NewTabPageTest, AsksForANewRepositoryWhereThereIsNone) {
    TempDir dir;
    dir.write("existing/notes.txt", "x");
    // A .git folder holding just HEAD is enough here for the page to treat the folder as a
    // repository.
    dir.write("repo/.git/HEAD", "ref: refs/heads/main\n");
    page.section = NewTabSection::Criar;
    // No folders are configured in this test, yet the choice must still reach the action
    // unchanged.
    page.folder_choice = "Work";
    struct Case {
        const char* name;
        fs::path destination;
        bool asked;
    };
    // Missing parents and existing files do not stop a create request. An existing repository or a
    // relative path does.
    const Case cases[] = {
        {"new folder and its parents", dir / "a" / "b" / "new", true},
        {"folder with files", dir / "existing", true},
        {"already a repository", dir / "repo", false},
        {"relative", "relative-folder", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actions.clear();
        // Both fields are set again for each case, so a case does not depend on what the one
        // before left in them.
        page.create_destination = path_lossy_text(c.destination);
        page.create_name = " Novo ";
        driver.frame();
        ASSERT_TRUE(driver.click(kBody, "Criar##page-button"));
        ASSERT_EQ(actions.size(), c.asked ? 1u : 0u);
        if (!c.asked) continue;
        const auto& create = std::get<Action::CreateRepository>(actions[0].value);
        EXPECT_EQ(create.path, c.destination);
        EXPECT_EQ(create.name, "Novo");
        EXPECT_EQ(create.folder, "Work");
    }
    // The interface only asks: nothing is made on disk while drawing.
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_FALSE(fs::exists(dir / "existing" / ".git"));
}

TEST_F(NewTabPageTest, ProcurarAsksForTheChooserAndTheChosenFolderFillsItsField) {
    TempDir projects;
    page.section = NewTabSection::Criar;
    config.projects_dir = projects.path().string();
    driver.frame();
    ImGuiWindow* body = PageDriver::window(kBody);
    // The browse button is drawn under the address of the field it fills, which tells it apart
    // from a button with the same label for another field.
    ASSERT_TRUE(driver.click(body, PageDriver::id_under(body, &page.create_destination, "Procurar")));
    ASSERT_EQ(actions.size(), 1u);
    const auto& pick = std::get<Action::PickFolder>(actions[0].value);
    EXPECT_EQ(pick.field, FolderField::CreateDestination);
    // The destination is still empty, so the chooser starts in the projects folder.
    EXPECT_EQ(pick.start, projects.path());
    actions.clear();

    // A folder for another field stays for it; the one for this field is taken, with the name.
    page.picked = std::pair{FolderField::AddPath, std::string("/tmp/outro")};
    driver.frame();
    EXPECT_TRUE(page.create_destination.empty());
    EXPECT_TRUE(page.picked);
    // Replaces the choice that was left waiting. The page takes it in one frame, fills the name
    // from the last part of the path and empties `picked`.
    page.picked = std::pair{FolderField::CreateDestination, std::string("/tmp/novo")};
    driver.frame();
    EXPECT_EQ(page.create_destination, "/tmp/novo");
    EXPECT_EQ(page.create_name, "novo");
    EXPECT_FALSE(page.picked);
    EXPECT_TRUE(actions.empty());
}

TEST_F(NewTabPageTest, FolderChoiceOnlyWithFolders) {
    page.section = NewTabSection::Adicionar;
    page.folder_choice = "Kept";
    driver.frame();
    // Without folders there is nothing to choose, so the box is not drawn. The stored choice must
    // survive that.
    EXPECT_FALSE(driver.item_rect(kBody, "##repo-folder"));
    EXPECT_EQ(page.folder_choice, "Kept");
    config.folders = {"Work", "Home"};
    ASSERT_TRUE(driver.click(kBody, "##repo-folder"));
    ImGuiWindow* combo = PageDriver::window("##Combo_00");
    ASSERT_NE(combo, nullptr);
    // Entries are drawn under their position, the root first: 0 is the root, 1 is Work and 2 is
    // Home.
    ASSERT_TRUE(driver.click(combo, PageDriver::id_under(combo, 2, "Home")));
    EXPECT_EQ(page.folder_choice, "Home");
    ASSERT_TRUE(driver.click(kBody, "##repo-folder"));
    combo = PageDriver::window("##Combo_00");
    ASSERT_TRUE(driver.click(combo, PageDriver::id_under(combo, 0, "[Raiz]")));
    // The root is stored as an empty folder name, not as its label.
    EXPECT_EQ(page.folder_choice, "");
}

}  // namespace
}  // namespace quorvane::ui
