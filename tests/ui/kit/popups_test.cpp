#include "ui/kit/popups.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "shell/input.h"
#include "fixtures/frame_driver.h"

namespace quorvane::ui {
namespace {

using quorvane::testing::FrameDriver;

// What is open: a popup, or a modal with a popup (a combo list) over it.
struct Layers {
    bool modal = false;
    bool popup = true;
    bool submenu = false;
};

class PopupFrames : public ::testing::Test {
protected:
    FrameDriver frames{800, 600};
    Layers layers;
    bool escape = false;
    int drawn_popups = 0;

    std::function<void()> body() {
        return [this] {
            close_popups_on_escape();  // as the frame does, before anything is drawn
            drawn_popups = 0;
            if (layers.modal) {
                if (!ImGui::IsPopupOpen("modal")) ImGui::OpenPopup("modal");
                if (ImGui::BeginPopupModal("modal", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
                    ++drawn_popups;
                    show_popup();
                    ImGui::EndPopup();
                }
            } else {
                show_popup();
            }
        };
    }
    void show_popup() {
        ImGui::Button("opener");
        if (layers.popup && !ImGui::IsPopupOpen("popup")) ImGui::OpenPopup("popup");
        if (ImGui::BeginPopup("popup")) {
            ++drawn_popups;
            ImGui::Dummy({100, 40});
            if (layers.submenu) {
                if (ImGui::BeginMenu("more")) {
                    ++drawn_popups;
                    ImGui::Dummy({100, 40});
                    ImGui::EndMenu();
                }
            }
            ImGui::EndPopup();
        }
    }
    // A frame with Escape down (or up): the key is read as the frame starts.
    void frame(ImVec2 at = {-1000, -1000}) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[io.KeyMap[ImGuiKey_Escape]] = escape;
        frames.frame(at, false, body());
    }
    int open_popups() const { return ImGui::GetCurrentContext()->OpenPopupStack.Size; }
};

TEST_F(PopupFrames, EscapeClosesThePopupsAboveTheTopmostModal) {
    struct Case {
        Layers layers;
        int open_after;
    };
    const Case cases[] = {
        {{false, true, false}, 0},  // a context menu or combo list
        {{true, true, false}, 1},   // a combo list in a dialog: the dialog stays for its own rule
        {{true, false, false}, 1},  // a dialog alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.layers.modal << c.layers.popup);
        layers = c.layers;
        frame();
        frame();
        const int before = open_popups();
        ASSERT_EQ(before, (c.layers.modal ? 1 : 0) + (c.layers.popup ? 1 : 0));
        layers.popup = false;  // nothing opens it again
        escape = true;
        frame();
        escape = false;
        EXPECT_EQ(open_popups(), c.open_after);
        EXPECT_EQ(drawn_popups, c.open_after);
        // Held down, Escape closes nothing more.
        layers.modal = c.layers.modal;
        escape = true;
        frame();
        escape = false;
        EXPECT_EQ(open_popups(), c.open_after);
        if (open_popups() > 0) ImGui::ClosePopupToLevel(0, false);
        layers = {};
        layers.popup = false;
        frame();
    }
}

}  // namespace
}  // namespace quorvane::ui
