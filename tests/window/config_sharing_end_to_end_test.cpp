// A window of the program and another instance on one configuration folder: the window closed
// last keeps what the other wrote into config.json.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "fixtures/git_repo.h"
#include "fixtures/temp_dir.h"
#include "fixtures/window_driver.h"
#include "model/config_file.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::GitRepo;
using testing::Probe;
using testing::TempDir;
using testing::WindowDriver;

// "Sair do Quorvane" from the menu Arquivo, as a hand does; what went wrong, empty once the
// program has ended.
std::string quit(WindowDriver& window) {
    auto ready = window.wait_for([](const Probe& p) { return p.item("toolbar/Ramo") && !p.window("start-splash"); }, 15s);
    if (!ready || !ready->item("menu/Arquivo")) return "no menu Arquivo";
    const Probe before = window.settled();
    window.click(before.item("menu/Arquivo")->rect);
    auto open = window.wait_for([](const Probe& p) { return p.item("entry/Sair do Quorvane") != nullptr; }, 3s);
    if (!open || !open->item("entry/Sair do Quorvane")) {
        std::string items;
        for (const auto& item : window.probe().items) items += item.name + "; ";
        for (const auto& shown : window.probe().windows) items += "[" + shown.name + "] ";
        return "no entry Sair do Quorvane among " + items;
    }
    window.click(open->item("entry/Sair do Quorvane")->rect);
    return window.exit_code(10s).has_value() ? "" : "the program did not end";
}

// The other instance is the configuration code itself, as another window runs it: it reads the
// file after this window did, adds a bookmark and saves before this window closes.
TEST(ConfigSharingEndToEnd, TheWindowClosedLastKeepsTheOthersBookmark) {
    GitRepo other_repo, own_repo;
    other_repo.commit("um");
    own_repo.commit("dois");
    TempDir config_dir;
    WindowDriver::Options options;
    options.arguments = {own_repo.path().string()};
    options.config_dir = config_dir.path();
    auto started = WindowDriver::start(options);
    if (!started.skip.empty()) GTEST_SKIP() << started.skip;
    ASSERT_TRUE(started.driver) << started.error;
    WindowDriver& window = *started.driver;
    ASSERT_TRUE(window.wait_for([](const Probe& p) { return p.item("toolbar/Ramo") && !p.window("start-splash"); }, 15s));

    const auto file = config_dir.path() / "config.json";
    Config other = load_config_file(file);
    other.bookmarks.push_back({"Outro", normalize_path_lexically(other_repo.path()), ""});
    ASSERT_TRUE(save_config_file(other, file).ok());

    ASSERT_EQ(quit(window), "");
    EXPECT_EQ(window.exit_code(), 0);
    const Config saved = load_config_file(file);
    const auto has = [&](const GitRepo& repo) {
        for (const Bookmark& bookmark : saved.bookmarks)
            if (paths_equal(bookmark.path.native(), normalize_path_lexically(repo.path()))) return true;
        return false;
    };
    EXPECT_EQ(saved.bookmarks.size(), 2u);
    EXPECT_TRUE(has(other_repo)) << "the other instance's bookmark is lost";
    EXPECT_TRUE(has(own_repo));
    // The tabs are those of the window closed last.
    ASSERT_EQ(saved.tabs.size(), 1u);
    EXPECT_TRUE(paths_equal(saved.tabs[0], own_repo.path()));
}

}  // namespace
}  // namespace quorvane
