// The real window as a person sees it: toolbar labels apart, and the style's outline on a dialog.
// With QUORVANE_LOOK_PNG set to a folder the main screens are saved there as PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/git_repo.h"
#include "fixtures/window_driver.h"
#include "ui/chrome/toolbar.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;
using testing::GitRepo;
using testing::Probe;
using testing::WindowDriver;


// Drives the real window through its main views and checks positions from the probe and pixels
// from a capture. The probe gives the rectangles of labels, buttons and windows; they are read
// after settled(), so that they match what is drawn. save() keeps a picture of each stage, and
// does nothing when QUORVANE_LOOK_PNG is unset or empty, so the checks don't depend on it.
void save(WindowDriver& window, const std::string& name) {
    const char* folder = std::getenv("QUORVANE_LOOK_PNG");
    if (!folder || !*folder) return;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(window.capture().save_png(std::filesystem::path(folder) / (name + ".png"))) << name;
}

TEST(WindowLook, ToolbarLabelsApartAndDialogsInTheWindowOutline) {
    GitRepo repo;
    repo.commit("Primeiro commit \xe2\x9c\x94", {{"README.md", "# Projeto\n"}});
    repo.checkout_new("feature/uma-tela-nova");
    repo.commit("Tela nova");
    repo.write("README.md", "# Projeto\n\nMudado.\n");
    QUORVANE_START_WINDOW(window, {repo.path().string()});
    ASSERT_TRUE(window.ready());
    const Probe probe = window.settled();
    save(window, "history");

    struct Label {
        testing::ProbeRect text, button;
        std::string name;
    };
    std::vector<Label> labels;
    for (const testing::ProbeItem& item : probe.items) {
        constexpr std::string_view prefix = "toolbar-label/";
        if (!item.name.starts_with(prefix)) continue;
        // "toolbar-label/Ramo" becomes "Ramo", which finds its button as "toolbar/Ramo".
        const std::string name = item.name.substr(prefix.size());
        const auto* button = probe.item("toolbar/" + name);
        ASSERT_TRUE(button) << name;
        labels.push_back({item.rect, button->rect, name});
    }
    // Without a fixed count, labels missing from the probe would make the loop below pass with
    // nothing to check.
    ASSERT_EQ(labels.size(), 14u);
    // Sorted by left edge, so that the entry before is the neighbour on the left, whatever order
    // the probe lists them in.
    std::sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.text.x0 < b.text.x0; });
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_GE(labels[i].text.x0, labels[i].button.x0) << labels[i].name;
        EXPECT_LE(labels[i].text.x1, labels[i].button.x1) << labels[i].name;
        if (i > 0) {
            // One less than the wanted gap is accepted.
            EXPECT_GE(labels[i].text.x0 - labels[i - 1].text.x1, ui::kToolbarLabelGap - 1)
                << labels[i - 1].name << " and " << labels[i].name;
        }
    }

    window.key("ctrl+1");
    window.settled();
    save(window, "status");
    window.key("ctrl+3");
    window.settled();
    save(window, "search");
    // Back to the history view, where probe was taken: the click below reuses its rectangle for
    // the button.
    window.key("ctrl+2");
    window.settled();

    // A dialog: its outline is the window outline, not the frames' grey.
    window.click(probe.item("toolbar/Ramo")->rect);
    const auto shown = window.wait_for([](const Probe& p) { return p.modals() > 0; });
    ASSERT_TRUE(shown && shown->modals() > 0);
    // A new probe is needed, as the first was taken before the dialog existed.
    const Probe with_dialog = window.settled();
    const testing::ProbeWindow* dialog = nullptr;
    for (const auto& w : with_dialog.windows)
        if (w.has('m')) dialog = &w;
    ASSERT_TRUE(dialog);
    const testing::ScreenImage image = window.capture();
    save(window, "dialog-branch");
    // Half way down the left edge, away from the corners.
    const int y = static_cast<int>(dialog->rect.cy());
    const int left = static_cast<int>(dialog->rect.x0);
    bool outline = false;
    // The cast drops the fraction, so the outline may be drawn a column to either side: an edge at
    // 412.6 gives left 412 and tries 411 to 413.
    for (int x = left - 1; x <= left + 1; ++x) outline |= image.at(x, y) == 0x8a8a8a;
    EXPECT_TRUE(outline) << std::hex << image.at(left, y);
}

}  // namespace
}  // namespace quorvane
