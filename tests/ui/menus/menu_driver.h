#pragma once
// Drives menus through the toolkit: a body drawn every frame, its open popups found on the
// toolkit's popup stack, and their entries found by label and clicked with the pointer.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/action.h"
#include "fixtures/frame_driver.h"

namespace quorvane::ui::testing {

using quorvane::testing::FrameDriver;

class MenuDriver {
public:
    explicit MenuDriver(std::function<void()> body) : body_(std::move(body)) {}

    void frame() { frames_.frame(body_); }

    // The open popup at a level of the popup stack (0: the menu, 1: its submenu), if any.
    static ImGuiWindow* popup(int level) {
        ImGuiContext& g = *ImGui::GetCurrentContext();
        if (level >= g.OpenPopupStack.Size) return nullptr;
        return g.OpenPopupStack[level].Window;
    }
    static int open_popups() { return ImGui::GetCurrentContext()->OpenPopupStack.Size; }

    void close_all() {
        frames_.frame([this] {
            body_();
            if (open_popups() > 0) ImGui::ClosePopupToLevel(0, false);
        });
        frame();
    }

    // The rectangle of the item labelled `label` that the popup at `level` draws (as
    // ImGui::GetID(label) in that popup); none when it draws no such item.
    std::optional<ImRect> item_rect(int level, const std::string& label) {
        ImGuiWindow* window = popup(level);
        if (!window) return std::nullopt;
        const ImGuiID id = ImHashStr(label.c_str(), 0, window->ID);
        return frames_.item_rect(body_, [=]() -> FrameDriver::Item {
            if (popup(level) != window) return {};
            return {window, id};
        });
    }

    bool click_item(int level, const std::string& label) {
        const auto rect = item_rect(level, label);
        if (!rect) return false;
        frames_.click(rect->GetCenter(), body_);
        return true;
    }
    bool hover_item(int level, const std::string& label) {
        const auto rect = item_rect(level, label);
        if (!rect) return false;
        for (int i = 0; i < 4; ++i) frames_.frame(rect->GetCenter(), false, body_);
        return true;
    }
    // Whether the toolkit shows a tooltip this frame.
    static bool tooltip_open() {
        ImGuiWindow* w = ImGui::FindWindowByName("##Tooltip_00");
        return w && w->Active;
    }

    void click(ImVec2 at) { frames_.click(at, body_); }
    void right_click(ImVec2 at) { frames_.right_click(at, body_); }
    FrameDriver& frames() { return frames_; }

private:
    FrameDriver frames_{1200, 800};
    std::function<void()> body_;
};

}  // namespace quorvane::ui::testing
