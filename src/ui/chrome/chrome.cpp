#include "ui/chrome/chrome.h"

#include "model/action.h"
#include "ui/kit/marks.h"
#include "ui/kit/paint_util.h"
#include "ui/menus/menus.h"

namespace quorvane::ui {

using namespace chrome_detail;
using paint::Point2;
using paint::Rect;
using paint::Srgba8;
using shell::ResizeDirection;

namespace {

constexpr Srgba8 white = Srgba8::white();

constexpr float kAppMarkCentre = 17.0f;  // from the bar's left edge
constexpr float kAppMarkSide = 19.0f;
// The menu bar's row, after the mark and before the caption buttons; its titles are buttons.
constexpr float kMenuRowLeft = 34.0f;
constexpr float kMenuRowInsetTop = 2.0f;
constexpr float kMenuRowInsetBottom = 1.0f;
constexpr float kMenuTitleHeight = 21.0f;
constexpr float kMenuTitlePaddingX = 2.0f;
constexpr float kCaptionGlyphHalf = 5.0f;  // the minimise bar and the close cross
// The pointer this near an edge of the window resizes it.
constexpr float kEdgeReach = 4.0f;

void polyline(ImDrawList* list, std::vector<Point2> points, bool closed) {
    paint::Shape::Path path;
    path.points = std::move(points);
    path.closed = closed;
    path.stroke.width = 1.0f;
    path.stroke.colour = white;
    shell::add_shape(list, paint::Shape{std::move(path)});
}

}  // namespace

WidgetResponse show_caption_button(const Rect& rect, std::string_view id_text, Srgba8 hover_fill) {
    WidgetResponse r;
    r.rect = rect;
    const Hit hit = interact(rect, id_of(id_text));
    r.hovered = hit.hovered;
    r.clicked = hit.clicked;
    r.active = hit.held;
    if (hit.hovered) fill_rect(ImGui::GetWindowDrawList(), rect, hover_fill);
    return r;
}

void show_title_bar(const Rect& rect, RepoTab* active_tab, Config& config, std::vector<Action>& actions,
                    shell::ShellControl& control) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
    const float cy = (y0 + y1) / 2;
    fill_rect(list, rect, kChromeBlue);

    // The free part of the bar moves the window; the widgets added over it take their own clicks.
    const bool maximised = control.maximised();
    const Hit drag = interact(rect, id_of("title-drag"), false, true);
    if (drag.double_clicked) {
        control.set_maximised(!maximised);
    } else if (drag.held && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
        // The shell moves the window from here until the button is released.
        control.start_drag();
        ImGui::ClearActiveID();
    }

    ShapeList mark;
    paint_app_mark(mark, Rect::from_center_size({x0 + kAppMarkCentre, cy}, {kAppMarkSide, kAppMarkSide}), true);
    add_shapes(list, mark);

    // The menu bar's row. It is no window of its own: the part of it that no menu button covers
    // still moves the window.
    const Rect menu{{x0 + kMenuRowLeft, y0 + kMenuRowInsetTop}, {x1 - 3 * kCaptionButtonWidth, y1 - kMenuRowInsetBottom}};
    ImGui::PushID("main-menu");
    ImGui::PushClipRect(im(menu.min), im(menu.max), true);
    ImGui::SetCursorScreenPos({menu.min.x, menu.min.y + std::max((menu.height() - kMenuTitleHeight) / 2, 0.0f)});
    // Buttons with 2 x 0 padding, no outlines and no fill at rest; the menu bar sets its titles'
    // own look over this.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {kMenuTitlePaddingX, 0.0f});
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_Button, toolkit_colour(Srgba8::transparent()));
    draw_menu_bar(active_tab, config, actions);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
    ImGui::PopClipRect();
    ImGui::PopID();

    const float w = kCaptionButtonWidth;
    const float bx_min = x1 - 2.5f * w, bx_max = x1 - 1.5f * w, bx_close = x1 - 0.5f * w;
    if (show_caption_button({{x1 - 3 * w, y0}, {x1 - 2 * w, y1}}, "win-min", kChromeButtonHover).clicked)
        control.minimise();
    const float g = kCaptionGlyphHalf;
    line(list, {bx_min - g, cy}, {bx_min + g, cy}, 1, white);

    if (show_caption_button({{x1 - 2 * w, y0}, {x1 - w, y1}}, "win-max", kChromeButtonHover).clicked)
        control.set_maximised(!maximised);
    const float b = bx_max;
    if (maximised) {
        polyline(list, {{b - 5, cy - 2}, {b + 2, cy - 2}, {b + 2, cy + 5}, {b - 5, cy + 5}}, true);
        polyline(list, {{b - 2, cy - 2}, {b - 2, cy - 5}, {b + 5, cy - 5}, {b + 5, cy + 2}, {b + 2, cy + 2}}, false);
    } else {
        polyline(list, {{b - 5, cy - 5}, {b + 5, cy - 5}, {b + 5, cy + 5}, {b - 5, cy + 5}}, true);
    }

    if (show_caption_button({{x1 - w, y0}, {x1, y1}}, "win-close", kCloseButtonHover).clicked)
        actions.push_back(Action::Quit{});
    line(list, {bx_close - g, cy - g}, {bx_close + g, cy + g}, 1, white);
    line(list, {bx_close - g, cy + g}, {bx_close + g, cy - g}, 1, white);
}

std::optional<EdgeResize> window_edge_at(const Rect& screen, Point2 p) {
    const bool left = p.x < screen.min.x + kEdgeReach, right = p.x > screen.max.x - kEdgeReach;
    const bool top = p.y < screen.min.y + kEdgeReach, bottom = p.y > screen.max.y - kEdgeReach;
    if (left && top) return EdgeResize{ImGuiMouseCursor_ResizeNWSE, ResizeDirection::NorthWest};
    if (left && bottom) return EdgeResize{ImGuiMouseCursor_ResizeNESW, ResizeDirection::SouthWest};
    if (left) return EdgeResize{ImGuiMouseCursor_ResizeEW, ResizeDirection::West};
    if (!right) {
        if (top) return EdgeResize{ImGuiMouseCursor_ResizeNS, ResizeDirection::North};
        if (bottom) return EdgeResize{ImGuiMouseCursor_ResizeNS, ResizeDirection::South};
        return std::nullopt;
    }
    if (top) return EdgeResize{ImGuiMouseCursor_ResizeNESW, ResizeDirection::NorthEast};
    if (bottom) return EdgeResize{ImGuiMouseCursor_ResizeNWSE, ResizeDirection::SouthEast};
    return EdgeResize{ImGuiMouseCursor_ResizeEW, ResizeDirection::East};
}

void handle_window_edge_resize(shell::ShellControl& control) {
    if (control.maximised() || control.full_screen()) return;
    const ImGuiIO& io = ImGui::GetIO();
    if (!ImGui::IsMousePosValid(&io.MousePos)) return;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const Rect screen{pt(viewport->Pos), {viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y}};
    const auto edge = window_edge_at(screen, pt(io.MousePos));
    if (!edge) return;
    ImGui::SetMouseCursor(edge->cursor);
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) control.start_resize(edge->direction);
}

}  // namespace quorvane::ui
