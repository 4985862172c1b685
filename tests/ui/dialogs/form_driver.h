#pragma once
// Drives one dialog form through the toolkit: the form drawn in the test window as the dialog
// window draws it, items found by their toolkit id and clicked with the pointer, and the
// requests it appended run as the job runs them.
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/job.h"
#include "model/action.h"
#include "model/config.h"
#include "model/dialog.h"
#include "model/repo_tab.h"
#include "fixtures/frame_driver.h"
#include "ui/dialogs/forms.h"
#include "ui/run_batch.h"

namespace quorvane::ui::testing {

using quorvane::testing::FrameDriver;

class FormDriver {
public:
    // Open sections and the like of an earlier form are forgotten first.
    FormDriver(Dialog dialog, RepoTab& tab) : dialog_(std::move(dialog)), tab_(tab) {
        frames_.frame([] { ImGui::GetCurrentWindow()->StateStorage.Clear(); });
    }

    template <class Kind>
    Kind& form() {
        return std::get<Kind>(dialog_.kind);
    }
    bool open() const { return open_; }
    std::vector<Action>& actions() { return actions_; }
    Config& config() { return config_; }

    // One frame without a click.
    void frame() { frames_.frame(body()); }
    // One frame; the program's own shapes of it.
    std::vector<paint::Shape> frame_shapes() { return frames_.frame(body()); }

    // Clicks the item whose id the label gives in the form's window (as ImGui::GetID(label)).
    // False when the form did not draw such an item.
    bool click(const std::string& label) {
        return click_id([label] { return ImGui::GetID(label.c_str()); });
    }
    // The same for an item drawn under ImGui::PushID(index), as show_two_tabs draws its areas.
    bool click(int index, const std::string& label) {
        return click_id([index, label] {
            ImGui::PushID(index);
            const ImGuiID id = ImGui::GetID(label.c_str());
            ImGui::PopID();
            return id;
        });
    }
    // Clicks entry `index` of the combo box that is open (its entries are one text line apart).
    void click_combo_entry(int index) {
        ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        ASSERT_NE(popup, nullptr);
        const float pitch = ImGui::GetTextLineHeightWithSpacing();
        const ImVec2 at{popup->DC.CursorStartPos.x + 10.f,
                        popup->DC.CursorStartPos.y + pitch * static_cast<float>(index) + pitch * 0.5f};
        frames_.click(at, body());
    }
    // Clicks a text field and types into it.
    void type(const std::string& label, const std::string& text) {
        ASSERT_TRUE(click(label)) << label;
        frames_.type(text, body());
    }

    // The one action appended by OK, or a test failure.
    Action& only_action() {
        EXPECT_EQ(actions_.size(), 1u);
        if (actions_.empty()) actions_.push_back(Action::Refresh{});
        return actions_.front();
    }

private:
    std::function<void()> body() {
        return [this] {
            if (!open_) return;
            FormContext ctx = make_form_context(dialog_, &tab_, config_, actions_);
            open_ = draw_form(dialog_, ctx);
        };
    }

    // The item in the form's window, by the id its label gives there.
    template <class IdFn>
    bool click_id(IdFn id_of) {
        return frames_.click_item(body(), [&] { return FrameDriver::Item{ImGui::GetCurrentWindow(), id_of()}; });
    }

    FrameDriver frames_{560, 700};
    Dialog dialog_;
    RepoTab& tab_;
    Config config_;
    std::vector<Action> actions_;
    bool open_ = true;
};

}  // namespace quorvane::ui::testing
