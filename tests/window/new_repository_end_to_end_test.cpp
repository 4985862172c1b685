// The new-tab page's "Criar" as a person uses it: the destination typed, the button pressed; then
// the folder with its empty repository on disk, and the repository open in the window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "fixtures/temp_dir.h"
#include "fixtures/window_driver.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::Probe;
using testing::TempDir;
using testing::WindowDriver;

TEST(NewRepositoryEndToEnd, CriarMakesTheFolderAndTheRepositoryAndOpensIt) {
    TempDir dir;
    const std::filesystem::path folder = dir / "novo" / "projeto";
    WindowDriver::Options options;
    options.arguments = {"--dialog", "tab-create"};
    QUORVANE_START_WINDOW(window, options);
    ASSERT_TRUE(window.wait_for(
        [](const Probe& p) { return p.has_item("page-field/Pasta de destino") && !p.window("start-splash"); }, 20s));
    const Probe page = window.settled();
    window.click(page.item("page-field/Pasta de destino")->rect);
    window.type(folder.string());
    const Probe typed = window.settled();
    ASSERT_TRUE(typed.has_item("page/Criar"));
    // Nothing is made before the button is pressed.
    EXPECT_FALSE(std::filesystem::exists(dir / "novo"));
    window.click(typed.item("page/Criar")->rect);
    ASSERT_TRUE(window.wait_for([](const Probe& p) { return p.has_item("toolbar/Ramo"); }, 20s));
    EXPECT_TRUE(std::filesystem::is_directory(folder / ".git"));
    EXPECT_TRUE(window.alive());
}

}  // namespace
}  // namespace quorvane
