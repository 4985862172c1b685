/*
 * Draws the new-tab page and the bookmarks panel over one shared configuration and works both with
 * a simulated pointer. The driver's body reads the fixture's fields again in each frame, so a test
 * changes them by plain assignment and the next frame shows the result. List edits go straight
 * into `config`, while saving, opening and browsing are appended to `actions`, which the tests
 * inspect but do not carry out. Search text and collapsed folders belong to one list, so the tests
 * check that a change in one leaves the other alone.
 */
#include "ui/sources/bookmark_list.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "base/paths.h"
#include "base/text.h"
#include "fixtures/temp_dir.h"
#include "ui/sources/bookmarks_panel.h"
#include "ui/sources/new_tab_page.h"
#include "ui/sources/page_driver.h"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using quorvane::testing::TempDir;
using testing::PageDriver;
using quorvane::testing::texts_of;

// The local page and the side panel side by side over one configuration.
class BookmarkListTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after the pages and caches that hold paths inside it.
    TempDir dir;
    NewTabPage page;
    Config config;
    std::string panel_search;
    BookmarkListState panel;
    std::vector<fs::path> open_paths;
    OverviewCache overviews;
    RemoteListingCache remote;
    std::vector<Action> actions;
    // When false, the driver's body leaves the panel out, so that lookups after a directly drawn
    // frame see the local page alone.
    bool with_panel = true;
    // Building the driver only stores this lambda. The one frame its constructor draws has a body
    // of its own that clears the windows' stored state, so nothing here is drawn before SetUp has
    // filled `config`.
    PageDriver driver{[this] {
        show_new_tab_page({{0, 53}, {880, 800}}, page, config, open_paths, overviews.overviews, remote, actions);
        if (with_panel)
            show_bookmarks_panel({{880, 53}, {1200, 800}}, panel_search, panel, open_paths, overviews.overviews, config,
                                 actions);
    }};

    // Dear ImGui names a child window parent/name_hash. The leading slash and the trailing
    // underscore pin the name and leave out the hash, which is what PageDriver::window searches
    // for.
    static constexpr const char* kLocal = "/local-repos_";
    static constexpr const char* kSide = "/bookmark-side_";
    static constexpr const char* kBody = "/newtab-body_";

    // alpha starts at the root (empty folder name), beta and gamma in Work, and Home is empty.
    // Tests rely on this order when they index `config.bookmarks`.
    void SetUp() override {
        for (const char* name : {"alpha", "beta", "gamma"}) fs::create_directories(dir / name);
        config.folders = {"Work", "Home"};
        config.bookmarks = {{"alpha", dir / "alpha", ""}, {"beta", dir / "beta", "Work"},
                            {"gamma", dir / "gamma", "Work"}};
    }
    // Waits until no overview is running, since TearDown comes before the members are destroyed.
    void TearDown() override {
        while (overviews.running()) drain_overviews(overviews);
    }

    // A row's id is built from its path, not its shown name, so the same id finds the bookmark in
    // both lists and the window tells them apart.
    std::string row(const char* name) { return "bookmark-row" + path_lossy_text(dir / name); }
    // The open popup of a list or page window, by the id it was opened with.
    static ImGuiWindow* popup(const char* owner, const char* id) {
        // Dear ImGui names a popup after the hash of its id, and that hash is seeded by the window
        // that opened it. The owner must therefore be the window whose code opens the popup. The
        // result is null when the owner or the popup is not on screen.
        ImGuiWindow* w = PageDriver::window(owner);
        if (!w) return nullptr;
        return PageDriver::window(fmt::format("##Popup_{:08x}", w->GetID(id)));
    }
    std::size_t saves() const {
        std::size_t n = 0;
        for (const Action& a : actions) n += std::holds_alternative<Action::SaveConfig>(a.value);
        return n;
    }
};

TEST_F(BookmarkListTest, DoubleClickOpensAndTheMenusEditTheList) {
    driver.frame();
    // A double click must leave exactly one action, so the clicks it is made of may not add any of
    // their own.
    ASSERT_TRUE(driver.double_click(kLocal, row("alpha")));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::OpenRepository>(actions[0].value).path, dir / "alpha");

    struct Case {
        const char* name;
        const char* row;
        std::vector<const char*> entries;  // in the menu, then in its submenu
        std::vector<Bookmark> after;
    };
    // The cases share one configuration and run in order, so each `after` includes the earlier
    // edits: alpha, moved to Home by the first, is still in Home in the other two.
    const std::vector<Case> cases = {
        {"move to a folder", "alpha", {"Mover para", "Home"},
         {{"alpha", dir / "alpha", "Home"}, {"beta", dir / "beta", "Work"}, {"gamma", dir / "gamma", "Work"}}},
        {"move to the root", "beta", {"Mover para", "[Raiz]"},
         {{"alpha", dir / "alpha", "Home"}, {"beta", dir / "beta", ""}, {"gamma", dir / "gamma", "Work"}}},
        {"take off the list", "gamma", {"Tirar da lista"},
         {{"alpha", dir / "alpha", "Home"}, {"beta", dir / "beta", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        actions.clear();
        ASSERT_TRUE(driver.right_click(kLocal, row(c.row)));
        ImGuiWindow* menu = popup(kLocal, "bookmark-menu");
        ASSERT_NE(menu, nullptr);
        if (c.entries.size() == 1) {
            ASSERT_TRUE(driver.click(menu, menu->GetID(c.entries[0])));
        } else {
            ASSERT_TRUE(driver.click(menu, menu->GetID(c.entries[0])));
            // The submenu is a window of its own, named by Dear ImGui with a number instead of the
            // popup's id.
            ImGuiWindow* sub = PageDriver::window("##Menu_00");
            ASSERT_NE(sub, nullptr);
            // Submenu entries are drawn under their position: the root is 0 and the folders follow
            // in configuration order. With Work and Home configured, Home is 2.
            const int index = std::string(c.entries[1]) == "[Raiz]" ? 0 : std::string(c.entries[1]) == "Work" ? 1 : 2;
            ASSERT_TRUE(driver.click(sub, PageDriver::id_under(sub, index, c.entries[1])));
        }
        EXPECT_EQ(config.bookmarks, c.after);
        // `actions` was cleared at the start of the case, so one edit must ask for exactly one
        // save.
        EXPECT_EQ(saves(), 1u);
    }

    // alpha is still listed after the cases above. Showing its folder changes nothing, so OpenPath
    // must be the sole action, with no save beside it.
    actions.clear();
    ASSERT_TRUE(driver.right_click(kLocal, row("alpha")));
    ImGuiWindow* menu = popup(kLocal, "bookmark-menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(driver.click(menu, menu->GetID("Mostrar na pasta")));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(std::get<Action::OpenPath>(actions[0].value).path, dir / "alpha");
}

TEST_F(BookmarkListTest, FoldersCollapseOnEachListAloneAndDeleteKeepsTheirBookmarks) {
    driver.frame();
    ASSERT_TRUE(driver.click(kLocal, "folder-rowWork"));
    EXPECT_EQ(page.local_list.collapsed_folders, (std::set<std::string>{"Work"}));
    EXPECT_TRUE(panel.collapsed_folders.empty());
    // item_rect draws frames itself and returns none for an item that was not drawn, which makes
    // it the test for a hidden row.
    EXPECT_FALSE(driver.item_rect(kLocal, row("beta")));
    EXPECT_TRUE(driver.item_rect(kSide, row("beta")));
    ASSERT_TRUE(driver.click(kLocal, "folder-rowWork"));
    EXPECT_TRUE(page.local_list.collapsed_folders.empty());
    EXPECT_TRUE(actions.empty()) << "collapsing is not saved";

    // The panel's list edits the configuration the same way.
    ASSERT_TRUE(driver.right_click(kSide, "folder-rowWork"));
    ImGuiWindow* menu = popup(kSide, "folder-menu");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(driver.click(menu, menu->GetID("Apagar a pasta (os repositórios continuam na lista)")));
    EXPECT_EQ(config.folders, (std::vector<std::string>{"Home"}));
    // Deleting Work moves beta and gamma to the root by emptying their folder name. Their places
    // in the list stay the same.
    EXPECT_EQ(config.bookmarks[1].folder, "");
    EXPECT_EQ(config.bookmarks[2].folder, "");
    EXPECT_EQ(saves(), 1u);
}

TEST_F(BookmarkListTest, SearchTextsAreIndependent) {
    page.search_text = "gam";
    driver.frame();
    driver.frame();
    EXPECT_FALSE(driver.item_rect(kLocal, row("alpha")));
    EXPECT_TRUE(driver.item_rect(kLocal, row("gamma")));
    EXPECT_TRUE(driver.item_rect(kLocal, "folder-rowHome")) << "folders always show";
    EXPECT_TRUE(driver.item_rect(kSide, row("alpha")));
    // Upper case still finds alpha, so the match ignores case. No frame is needed after the
    // assignment because item_rect draws one.
    panel_search = "ALP";
    EXPECT_FALSE(driver.item_rect(kSide, row("gamma")));
    EXPECT_TRUE(driver.item_rect(kSide, row("alpha")));
}

TEST_F(BookmarkListTest, RowsShowWhatTheOverviewKnows) {
    // This folder is not created on disk, and its overview below is marked as missing.
    config.bookmarks.push_back({"gone", dir / "gone", ""});
    overviews.started = std::chrono::steady_clock::now();
    // The values are the branch, the counts of commits ahead, changed files and untracked files,
    // and whether the folder is missing. The counts differ from each other so that each text found
    // below points to one of them.
    overviews.overviews[(dir / "alpha").native()] = {"main", 2, 3, 1, false};
    overviews.overviews[(dir / "beta").native()] = {"", 0, 0, 0, false};
    overviews.overviews[(dir / "gamma").native()] = {"", 0, 0, 0, false};
    overviews.overviews[(dir / "gone").native()] = {"", 0, 5, 0, true};
    open_paths = {dir / "alpha"};
    with_panel = false;
    // Drawn directly because texts_of needs the frame's result, which driver.frame() does not
    // return.
    const auto texts = texts_of(driver.frames().frame(std::function<void()>([this] {
        show_new_tab_page({{0, 53}, {880, 800}}, page, config, open_paths, overviews.overviews, remote, actions);
    })));
    // Compares whole texts, so "2" is not found inside a longer text such as a path.
    auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
    EXPECT_TRUE(has("alpha"));
    EXPECT_TRUE(has("main"));
    EXPECT_TRUE(has("2")) << "ahead";
    EXPECT_TRUE(has("3")) << "changed";
    EXPECT_TRUE(has("1")) << "untracked";
    EXPECT_TRUE(has("Pasta movida ou apagada"));
    EXPECT_FALSE(has("5")) << "no counts for a missing folder";
    EXPECT_TRUE(has(path_lossy_text(dir / "beta")));
    EXPECT_FALSE(overviews.running()) << "drawing starts no overview";
}

TEST_F(BookmarkListTest, OnlyTheRowsInViewAreLaidOut) {
    config.folders.clear();
    config.bookmarks.clear();
    // Zero-padded names make the last row repo04999, looked up at the end of the test.
    for (int i = 0; i < 5000; ++i)
        config.bookmarks.push_back({fmt::format("repo{:05}", i), fmt::format("/no/such/repo{:05}", i), ""});
    overviews.started = std::chrono::steady_clock::now();
    for (const Bookmark& b : config.bookmarks) overviews.overviews[b.path.native()] = {};
    with_panel = false;
    const auto count_rows = [&] {
        std::size_t rows = 0;
        for (const auto& t : texts_of(driver.frames().frame(std::function<void()>([this] {
                 show_new_tab_page({{0, 53}, {880, 800}}, page, config, open_paths, overviews.overviews, remote,
                                   actions);
             }))))
            rows += t.starts_with("repo");
        return rows;
    };
    const std::size_t first = count_rows();
    // The page is 747 pixels high, enough for several rows but far from 5000. The upper bound
    // fails if rows outside the view are laid out too.
    EXPECT_GT(first, 5u);
    EXPECT_LT(first, 20u);
    ImGuiWindow* list = PageDriver::window(kLocal);
    ASSERT_NE(list, nullptr);
    count_rows();  // the content size of the long list reaches the scroll limits
    list->Scroll.y = list->ScrollMax.y;  // at the end of the list
    count_rows();
    EXPECT_EQ(list->Scroll.y, list->ScrollMax.y);
    EXPECT_LT(count_rows(), 20u);
    EXPECT_TRUE(driver.item_rect(kLocal, "bookmark-row/no/such/repo04999"));
    EXPECT_FALSE(driver.item_rect(kLocal, "bookmark-row/no/such/repo00000"));
}

TEST_F(BookmarkListTest, NewFolderMenu) {
    driver.frame();
    struct Case {
        const char* typed;
        bool created;
    };
    // Names are trimmed before they are compared. "  Work " becomes the existing "Work" and is
    // refused, a blank name is refused too, and "work" is accepted because the comparison respects
    // case.
    const Case cases[] = {{"  Work ", false}, {" \t ", false}, {"  Clientes  ", true}, {"work", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        actions.clear();
        const auto before = config.folders;
        ASSERT_TRUE(driver.click(kBody, "Nova pasta ⏷"));
        ImGuiWindow* menu = popup(kBody, "new-folder");
        ASSERT_NE(menu, nullptr);
        page.new_folder_name = c.typed;
        // For a refused name the click's own result does not matter. What counts is checked below:
        // the folders stay the same and no action is queued.
        ASSERT_TRUE(driver.click(menu, menu->GetID("Criar pasta")) || !c.created);
        if (c.created) {
            auto expected = before;
            expected.push_back(std::string(trim_whitespace(c.typed)));
            EXPECT_EQ(config.folders, expected);
            EXPECT_EQ(page.new_folder_name, "");
            EXPECT_EQ(saves(), 1u);
        } else {
            EXPECT_EQ(config.folders, before);
            EXPECT_TRUE(actions.empty());
        }
        driver.click_at({1195, 795});  // closes the menu
    }
}

TEST_F(BookmarkListTest, WelcomeAndEmptyPanel) {
    config.bookmarks.clear();
    driver.frame();
    EXPECT_TRUE(driver.item_rect(kLocal, "folder-rowWork")) << "folders without bookmarks still show";
    // window() also returns a window drawn in the frame before, so Active is checked as well. Both
    // an absent window and one not drawn this frame pass.
    EXPECT_FALSE(PageDriver::window(kSide) && PageDriver::window(kSide)->Active);
    // With neither folders nor bookmarks left, the page offers a button to open a folder instead.
    config.folders.clear();
    driver.frame();
    ASSERT_TRUE(driver.click(kBody, "Abrir uma pasta…"));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<Action::BrowseForRepository>(actions[0].value));
}

}  // namespace
}  // namespace quorvane::ui
