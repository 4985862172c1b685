// The light style as drawn: sizes and colours measured on the toolkit's meshes of real frames.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "fixtures/frame_driver.h"
#include "ui/kit/check_box.h"
#include "ui/kit/style.h"

namespace quorvane::ui {
namespace {

using paint::Srgba8;

struct Box {
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    bool empty() const { return x0 > x1; }
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    // A smoothed fill's opaque vertices lie half a point inside its edge.
    float fill_width() const { return width() + 1; }
    float fill_height() const { return height() + 1; }
    void add(paint::Point2 p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    bool contains(paint::Point2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

Box box_of(ImVec2 a, ImVec2 b) { return {a.x, a.y, b.x, b.y}; }

// The colour the painter receives for an opaque toolkit colour.
bool same_rgb(Srgba8 drawn, Srgba8 wanted) {
    return drawn.a > 0 && drawn.r * 255 / drawn.a == wanted.r && drawn.g * 255 / drawn.a == wanted.g &&
           drawn.b * 255 / drawn.a == wanted.b;
}

class DrawnStyle : public ::testing::Test {
protected:
    // One frame in a 500 x 400 window at the origin with the pointer at mouse; the toolkit's
    // vertices of the frame.
    std::vector<paint::Vertex> frame(ImVec2 mouse, const std::function<void()>& body) {
        frames.frame(mouse, false, body);
        return frames.last_vertices();
    }
    std::vector<paint::Vertex> frame(const std::function<void()>& body) { return frame({-100, -100}, body); }

    // The box of the vertices of one colour inside an area.
    static Box drawn(const std::vector<paint::Vertex>& vertices, Srgba8 colour, const Box& within) {
        Box b;
        for (const paint::Vertex& v : vertices)
            if (same_rgb(v.colour, colour) && within.contains(v.pos)) b.add(v.pos);
        return b;
    }

    quorvane::testing::FrameDriver frames{
        {.width = 500, .height = 400, .style = quorvane::testing::ToolkitStyle::Light, .padding = 0, .border = 0}};
};

TEST_F(DrawnStyle, ButtonsAndFieldsAreAtLeastTheMinimumHeight) {
    Box button, field;
    std::string text = "abc";
    auto vertices = frame([&] {
        ImGui::SetCursorPos({20, 20});
        ImGui::Button("Cancelar");
        button = box_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::SetCursorPos({20, 60});
        ImGui::SetNextItemWidth(100);
        ImGui::InputText("##f", text.data(), text.size() + 1);
        field = box_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    });
    EXPECT_GE(button.height(), 21.0f);
    EXPECT_LE(button.height(), 22.0f);
    EXPECT_GE(field.height(), 21.0f);
    // The fill as drawn covers the whole height.
    const Box fill = drawn(vertices, light_style().inactive.fill, {0, 0, 500, 50});
    ASSERT_FALSE(fill.empty());
    EXPECT_GE(fill.fill_height(), 20.99f);
}

TEST_F(DrawnStyle, CheckAndRadioBoxesAreThirteenWithAnEightPointMark) {
    bool on = true;
    Box item, radio_item;
    auto vertices = frame([&] {
        ImGui::SetCursorPos({20, 20});
        check_box("Mostrar espaços", &on);
        item = box_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::SetCursorPos({20, 80});
        radio_box("Versão atual", true);
        radio_item = box_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    });
    const Style& s = light_style();
    // The box: its white fill, centred on the row.
    const Box check = drawn(vertices, s.extreme_background, item);
    ASSERT_FALSE(check.empty());
    EXPECT_NEAR(check.fill_width(), 13.0f, 0.5f);
    EXPECT_NEAR(check.fill_height(), 13.0f, 0.5f);
    EXPECT_NEAR((check.y0 + check.y1) / 2, (item.y0 + item.y1) / 2, 1.0f);
    // The mark inside it (the label's glyphs share the colour but lie to the right of the box).
    const Box mark = drawn(vertices, kText, check);
    ASSERT_FALSE(mark.empty());
    EXPECT_GE(mark.width(), 6.5f);
    EXPECT_LE(mark.width(), 9.5f);
    EXPECT_NEAR((mark.x0 + mark.x1) / 2, (check.x0 + check.x1) / 2, 1.5f);

    const Box round = drawn(vertices, s.extreme_background, radio_item);
    EXPECT_NEAR(round.fill_width(), 13.0f, 0.5f);
    const Box dot = drawn(vertices, kText, round);
    EXPECT_NEAR(dot.fill_width(), 8.0f, 0.5f);

    // A click toggles.
    const ImVec2 at{(check.x0 + check.x1) / 2, (check.y0 + check.y1) / 2};
    auto body = [&] {
        ImGui::SetCursorPos({20, 20});
        check_box("Mostrar espaços", &on);
    };
    frames.click(at, body);
    EXPECT_FALSE(on);
}

// A popup with a button, opened inside a child whose padding is 0, as the sidebar's menus are.
struct PopupParts {
    Box window, first_item;
};

TEST_F(DrawnStyle, PopupsHaveAFourPointMarginAndTheWindowOutline) {
    PopupParts parts;
    auto body = [&](bool open) {
        ImGui::SetCursorPos({10, 10});
        ImGui::BeginChild("holder", {300, 300}, false);
        if (open) ImGui::OpenPopup("menu");
        if (ImGui::BeginPopup("menu")) {
            const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
            parts.window = {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
            ImGui::Button("Apagar");
            parts.first_item = box_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            ImGui::EndPopup();
        }
        ImGui::EndChild();
    };
    frame([&] { body(true); });
    auto vertices = frame([&] { body(false); });
    ASSERT_FALSE(parts.window.empty());
    EXPECT_FLOAT_EQ(parts.first_item.x0 - parts.window.x0, 4.0f);
    EXPECT_FLOAT_EQ(parts.first_item.y0 - parts.window.y0, 4.0f);

    const Style& s = light_style();
    // The popup's outline is the window outline; the button's frame inside keeps the frame outline.
    Box edge = parts.window;
    edge.x0 -= 1, edge.y0 -= 1, edge.x1 += 1, edge.y1 += 1;
    const Box outline = drawn(vertices, s.window_outline, edge);
    ASSERT_FALSE(outline.empty());
    EXPECT_NEAR(outline.width(), parts.window.width(), 2.0f);
    EXPECT_NEAR(outline.height(), parts.window.height(), 2.0f);
    const Box inner{parts.window.x0 + 2, parts.window.y0 + 2, parts.window.x1 - 2, parts.window.y1 - 2};
    EXPECT_TRUE(drawn(vertices, s.window_outline, inner).empty());
    EXPECT_FALSE(drawn(vertices, s.inactive.outline, parts.first_item).empty());
    EXPECT_TRUE(drawn(vertices, s.inactive.outline, edge).empty() ||
                drawn(vertices, s.inactive.outline, edge).width() < parts.window.width() - 4);
}

TEST_F(DrawnStyle, ScrollHandlesAppearOnlyWithThePointerOverTheArea) {
    Box area, bar;
    auto body = [&] {
        ImGui::SetCursorPos({50, 50});
        ImGui::BeginChild("list", {200, 150}, false);
        for (int i = 0; i < 40; ++i) ImGui::Text("linha %d", i);
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        if (w->ScrollbarY) {
            const ImRect r = ImGui::GetWindowScrollbarRect(w, ImGuiAxis_Y);
            bar = {r.Min.x, r.Min.y, r.Max.x, r.Max.y};
        }
        ImGui::EndChild();
        area = box_of(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    };
    frame(body);
    const Style& s = light_style();
    // The largest alpha drawn in the handle's colours inside the bar.
    auto handle_alpha = [&](const std::vector<paint::Vertex>& vertices, Srgba8 colour) {
        int alpha = 0;
        for (const paint::Vertex& v : vertices)
            if (bar.contains(v.pos) && same_rgb(v.colour, colour)) alpha = std::max<int>(alpha, v.colour.a);
        return alpha;
    };
    auto at_rest = frame({400, 380}, body);
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(handle_alpha(at_rest, s.inactive.outline), 0);
    EXPECT_EQ(handle_alpha(at_rest, s.faint_background), 0);

    frame({100, 100}, body);
    auto over = frame({100, 100}, body);
    EXPECT_EQ(handle_alpha(over, s.inactive.outline), 153);   // 0.6
    EXPECT_EQ(handle_alpha(over, s.faint_background), 102);   // 0.4

    const ImVec2 on_handle{(bar.x0 + bar.x1) / 2, bar.y0 + 8};
    frame(on_handle, body);
    auto hovered = frame(on_handle, body);
    EXPECT_EQ(handle_alpha(hovered, s.hovered.outline), 255);
    EXPECT_EQ(handle_alpha(hovered, s.faint_background), 179);  // 0.7
}

}  // namespace
}  // namespace quorvane::ui
