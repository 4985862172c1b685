#pragma once
// Drives one dialog's form through the toolkit for the form tests: the form is drawn in a column
// as wide as its dialog, with the context the dialog window gives it; OK is the button left of
// Cancel, check boxes are found by hovering down the column. Also runs an appended batch as the
// job would.
#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/job.h"
#include "engine/repo.h"
#include "model/action.h"
#include "model/config.h"
#include "model/dialog.h"
#include "model/repo_tab.h"
#include "fixtures/frame_driver.h"
#include "ui/dialogs/forms.h"
#include "ui/run_batch.h"

namespace quorvane::ui::testing {

using quorvane::testing::FrameDriver;
using quorvane::testing::text_of;

class FormFrames {
public:
    FormFrames(RepoTab& tab, Dialog dialog, float width = 450) : dialog(std::move(dialog)), tab_(tab), width_(width) {}

    Dialog dialog;
    Config config;
    std::vector<Action> actions;
    bool open = true;  // the form's last answer

    template <class Form>
    Form& form() {
        return std::get<Form>(dialog.kind);
    }

    std::vector<paint::Shape> draw() { return frames_.frame(body()); }
    // The toolkit's vertices of this frame's form in a colour, as the box they cover.
    std::optional<paint::Rect> painted_in(paint::Srgba8 colour) {
        want_colour_ = toolkit_colour(colour);
        draw();
        want_colour_.reset();
        return coloured_;
    }
    // A point on OK, just left of Cancel, as last drawn.
    ImVec2 ok_point() const { return {cancel_.min.x - 20, cancel_.center().y}; }
    void click_ok() { frames_.click(ok_point(), body()); }
    // Hovers down the column at x (from the column's left edge) until the item with this id label
    // (as the form passes it to the toolkit) is under the pointer; its point, or none.
    std::optional<ImVec2> find_item(const char* id_label, float x = 190) {
        want_label_ = id_label;
        std::optional<ImVec2> found;
        for (float y = top_; y < top_ + 640 && !found; y += 5) {
            frames_.frame({left_ + x, y}, false, body());
            if (ImGui::GetCurrentContext()->HoveredId == want_id_) found = ImVec2{left_ + x, y};
        }
        want_label_ = nullptr;
        return found;
    }
    void click_at(ImVec2 at) { frames_.click(at, body()); }
    // The first check box of the column with this label (a form row's or a plain one).
    void click_check_box(const char* label) {
        auto at = find_item(label);
        ASSERT_TRUE(at) << "no check box " << label;
        click_at(*at);
    }
    // Each text a click on the open combo's entries copies into `target`, top to bottom; the
    // combo is opened again before each click and `target` emptied after it.
    std::vector<std::string> combo_choices(const char* combo_id, std::string& target) {
        auto combo = find_item(combo_id, 210);
        std::vector<std::string> seen;
        if (!combo) {
            ADD_FAILURE() << "no combo " << combo_id;
            return seen;
        }
        for (float y = combo->y + 12; y < combo->y + 150; y += 5) {
            target.clear();
            click_at(*combo);
            click_at({combo->x, y});
            if (!target.empty() && (seen.empty() || seen.back() != target)) seen.push_back(target);
        }
        target.clear();
        draw();
        return seen;
    }

private:
    std::function<void()> body() {
        return [this] {
            ImGui::SetCursorScreenPos({left_, top_});
            ImGui::BeginChild("form-column", {width_, 660});
            FormContext ctx = make_form_context(dialog, &tab_, config, actions);
            ImDrawList* list = ImGui::GetWindowDrawList();
            const int first_vertex = list->VtxBuffer.Size;
            open = draw_form(dialog, ctx);
            cancel_ = {{ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y},
                       {ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y}};
            if (want_label_) want_id_ = ImGui::GetID(want_label_);
            if (want_colour_) {
                coloured_.reset();
                for (int i = first_vertex; i < list->VtxBuffer.Size; ++i) {
                    const ImDrawVert& v = list->VtxBuffer[i];
                    if (v.col != *want_colour_) continue;
                    paint::Rect point{{v.pos.x, v.pos.y}, {v.pos.x, v.pos.y}};
                    coloured_ = coloured_ ? paint::Rect{{std::min(coloured_->min.x, v.pos.x), std::min(coloured_->min.y, v.pos.y)},
                                                        {std::max(coloured_->max.x, v.pos.x), std::max(coloured_->max.y, v.pos.y)}}
                                          : point;
                }
            }
            ImGui::EndChild();
        };
    }

    FrameDriver frames_{900, 720};
    RepoTab& tab_;
    float width_;
    float left_ = 20, top_ = 20;
    paint::Rect cancel_{{0, 0}, {0, 0}};
    const char* want_label_ = nullptr;
    ImGuiID want_id_ = 0;
    std::optional<std::uint32_t> want_colour_;
    std::optional<paint::Rect> coloured_;
};

// What one click on OK appended: the batch's title and commands and whether a confirmation holds
// it; none when nothing was appended (OK disabled, the form stays open).
struct OkOutcome {
    std::string title;
    std::vector<std::vector<std::string>> commands;
    bool confirmed = false;
    bool operator==(const OkOutcome&) const = default;
};

inline std::optional<OkOutcome> press_ok(FormFrames& form) {
    form.draw();
    form.click_ok();
    if (form.actions.empty()) {
        EXPECT_TRUE(form.open);
        return std::nullopt;
    }
    EXPECT_FALSE(form.open);
    EXPECT_EQ(form.actions.size(), 1u);
    const RunGit* batch = batch_of(form.actions.front());
    if (!batch) {
        ADD_FAILURE() << "not a git batch";
        return std::nullopt;
    }
    return OkOutcome{batch->title, batch->commands, std::holds_alternative<Action::OpenDialog>(form.actions.front().value)};
}

// The tab of a fixture repository with a snapshot loaded from it.
inline RepoTab loaded_tab(const std::filesystem::path& folder) {
    RepoTab tab = new_repo_tab(folder);
    auto snapshot = build_snapshot(folder, HistoryQuery{});
    EXPECT_TRUE(snapshot.ok()) << snapshot.error();
    if (snapshot.ok()) tab.snapshot = std::move(snapshot.value());
    return tab;
}

}  // namespace quorvane::ui::testing
