#pragma once
// Drives a page of the new-tab page or the bookmarks panel through the toolkit: items found by
// their id inside the (child) window that draws them and clicked with the pointer.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fixtures/frame_driver.h"

namespace quorvane::ui::testing {

using quorvane::testing::FrameDriver;

class PageDriver {
public:
    explicit PageDriver(std::function<void()> body, float width = 1200, float height = 800)
        : frames_(width, height), body_(std::move(body)) {
        frames_.frame([] {
            for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) w->StateStorage.Clear();
        });
    }

    FrameDriver& frames() { return frames_; }
    void frame() { frames_.frame(body_); }
    void click_at(ImVec2 at) { frames_.click(at, body_); }

    // The window drawn last whose name holds `part` ("" is the test's own window); none when absent.
    static ImGuiWindow* window(std::string_view part) {
        ImGuiWindow* found = nullptr;
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            const std::string_view name = w->Name;
            if (!w->WasActive && !w->Active) continue;
            if (part.empty()) {
                if (name == "frames") found = w;
                continue;
            }
            // The part must name this window, not one of its parents.
            const std::size_t at = name.find(part);
            if (at != std::string_view::npos && name.find('/', at + part.size()) == std::string_view::npos) found = w;
        }
        return found;
    }

    // The screen rectangle of the item `label` of a window; none when the window did not draw it.
    std::optional<ImRect> item_rect(std::string_view window_part, const std::string& label) {
        ImGuiWindow* w = window(window_part);
        if (!w) return std::nullopt;
        const ImGuiID id = w->GetID(label.c_str());
        return item_rect(w, id);
    }
    std::optional<ImRect> item_rect(ImGuiWindow* w, ImGuiID id) {
        return frames_.item_rect(body_, [=] { return FrameDriver::Item{w, id}; });
    }

    // The id of an item drawn under PushID(pointer) (the text fields), or PushID(index).
    static ImGuiID id_under(ImGuiWindow* w, const void* pointer, const char* label) {
        return ImHashStr(label, 0, w->GetID(pointer));
    }
    static ImGuiID id_under(ImGuiWindow* w, int index, const char* label) {
        return ImHashStr(label, 0, w->GetID(index));
    }

    bool click(ImGuiWindow* w, ImGuiID id) {
        if (!w) return false;
        const auto rect = item_rect(w, id);
        if (!rect) return false;
        frames_.click(rect->GetCenter(), body_);
        return true;
    }
    bool click(std::string_view window_part, const std::string& label) {
        const auto rect = item_rect(window_part, label);
        if (!rect) return false;
        frames_.click(rect->GetCenter(), body_);
        return true;
    }
    bool right_click(std::string_view window_part, const std::string& label) {
        const auto rect = item_rect(window_part, label);
        if (!rect) return false;
        frames_.right_click(rect->GetCenter(), body_);
        return true;
    }
    bool double_click(std::string_view window_part, const std::string& label) {
        const auto rect = item_rect(window_part, label);
        if (!rect) return false;
        frames_.pause(body_);
        frames_.double_click(rect->GetCenter(), body_);
        return true;
    }
    // Clicks a text field (drawn under PushID(&text)) and types into it.
    bool type(std::string_view window_part, const std::string& field, const std::string& text) {
        ImGuiWindow* w = window(window_part);
        if (!w || !click(w, id_under(w, &field, "##field"))) return false;
        frames_.type(text, body_);
        // A click on empty space ends the editing, so that later changes of the text are the
        // field's to show.
        frames_.click({ImGui::GetIO().DisplaySize.x - 2, ImGui::GetIO().DisplaySize.y - 2}, body_);
        return true;
    }

private:
    FrameDriver frames_;
    std::function<void()> body_;
};

}  // namespace quorvane::ui::testing
