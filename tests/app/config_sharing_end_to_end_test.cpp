// Two windows of the program on one configuration folder: the one closed last keeps what the
// other wrote into config.json.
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

std::unique_ptr<WindowDriver> start_in(const std::filesystem::path& config_dir, const GitRepo& repo,
                                       std::string& skip) {
    WindowDriver::Options options;
    options.arguments = {repo.path().string()};
    options.config_dir = config_dir;
    auto started = WindowDriver::start(options);
    skip = started.skip;
    EXPECT_TRUE(started.driver || !skip.empty()) << started.error;
    return std::move(started.driver);
}

// "Sair do Quorvane" from the menu Arquivo, as a hand does; what went wrong, empty once the
// program has ended.
std::string quit(WindowDriver& window) {
    auto ready = window.wait_for([](const Probe& p) { return p.item("menu/Arquivo") && !p.window("start-splash"); }, 15s);
    if (!ready || !ready->item("menu/Arquivo")) return "no menu Arquivo";
    window.settled();
    window.click(window.probe().item("menu/Arquivo")->rect);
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

TEST(ConfigSharingEndToEnd, TheLastWindowClosedKeepsTheOthersBookmark) {
    GitRepo first_repo, second_repo;
    first_repo.commit("um");
    second_repo.commit("dois");
    TempDir config_dir;
    std::string skip;
    auto first = start_in(config_dir.path(), first_repo, skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(first);
    auto second = start_in(config_dir.path(), second_repo, skip);
    ASSERT_TRUE(second);
    // Each opened its folder, which bookmarks it; the first closes first, the second last.
    ASSERT_EQ(quit(*first), "");
    ASSERT_EQ(quit(*second), "");
    const Config saved = load_config_file(config_dir.path() / "config.json");
    ASSERT_EQ(saved.bookmarks.size(), 2u);
    const auto has = [&](const GitRepo& repo) {
        for (const Bookmark& bookmark : saved.bookmarks)
            if (paths_equal(bookmark.path, normalize_path_lexically(repo.path()))) return true;
        return false;
    };
    EXPECT_TRUE(has(first_repo));
    EXPECT_TRUE(has(second_repo));
    // The tabs are those of the window closed last.
    ASSERT_EQ(saved.tabs.size(), 1u);
    EXPECT_TRUE(paths_equal(saved.tabs[0], second_repo.path()));
}

}  // namespace
}  // namespace quorvane
