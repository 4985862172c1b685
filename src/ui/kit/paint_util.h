#pragma once
// Small painting and interaction pieces shared by the window chrome's bands.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "paint/shape.h"
#include "paint/types.h"
#include "shell/bridge.h"
#include "ui/kit/style.h"

namespace quorvane::ui::chrome_detail {

inline ImVec2 im(paint::Point2 p) { return {p.x, p.y}; }
inline paint::Point2 pt(ImVec2 v) { return {v.x, v.y}; }

inline paint::Rect clip_of(ImDrawList* list) { return {pt(list->GetClipRectMin()), pt(list->GetClipRectMax())}; }

inline paint::Rect intersect(const paint::Rect& a, const paint::Rect& b) {
    return {{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)},
            {std::min(a.max.x, b.max.x), std::min(a.max.y, b.max.y)}};
}

inline void fill_rect(ImDrawList* list, const paint::Rect& rect, paint::Srgba8 fill,
                      paint::Shape::CornerRadii radii = {}) {
    paint::Shape::Rectangle r;
    r.rect = rect;
    r.corner_radii = radii;
    r.fill = fill;
    shell::add_shape(list, paint::Shape{r});
}

inline void line(ImDrawList* list, paint::Point2 a, paint::Point2 b, float width, paint::Srgba8 colour) {
    shell::add_shape(list, paint::Shape{paint::Shape::Segment{{a, b}, {width, colour}}});
}

// What an interaction area did this frame.
struct Hit {
    bool visible = false;
    bool hovered = false;
    bool held = false;
    bool clicked = false;        // primary button released over it after pressing it
    bool middle_clicked = false;  // the same with the middle button (when asked for)
    bool double_clicked = false;  // the release of the second click of a double click
    ImGuiID id = 0;
};

// An interaction over rect (clipped to the window's clip rectangle) without taking layout space.
// When overlappable, areas added later over it take the pointer from it: a press over both makes
// the later one active. (The toolkit's own overlap flag is not used: it refuses a press whose frame
// is the first with the pointer there when another item was under the pointer the frame before.)
// The id may be any hash: the area keeps it alive itself, so a press held over frames lasts.
inline Hit interact(const paint::Rect& rect, ImGuiID id, bool middle = false, bool overlappable = false) {
    Hit hit;
    hit.id = id;
    const paint::Rect r = intersect(rect, clip_of(ImGui::GetWindowDrawList()));
    if (!r.is_positive()) return hit;
    const ImRect bb(im(r.min), im(r.max));
    if (!ImGui::ItemAdd(bb, id)) return hit;
    ImGui::KeepAliveID(id);
    hit.visible = true;
    ImGuiButtonFlags flags = ImGuiButtonFlags_MouseButtonLeft;
    if (middle) flags |= ImGuiButtonFlags_MouseButtonMiddle;
    const bool pressed = ImGui::ButtonBehavior(bb, id, &hit.hovered, &hit.held, flags);
    if (overlappable) ImGui::SetItemAllowOverlap();
    const ImGuiIO& io = ImGui::GetIO();
    if (pressed) {
        if (middle && io.MouseReleased[ImGuiMouseButton_Middle])
            hit.middle_clicked = true;
        else
            hit.clicked = true;
    }
    // The release that ends a second quick click, as a click of that frame too.
    hit.double_clicked = hit.clicked && io.MouseReleased[ImGuiMouseButton_Left] &&
                         io.MouseClickedLastCount[ImGuiMouseButton_Left] == 2;
    return hit;
}

// Takes the next row of the current window, as wide as the space left and `height` high, as the
// layout's item; returns its rectangle.
inline paint::Rect take_row(float height) {
    const ImVec2 pos = ImGui::GetCurrentWindow()->DC.CursorPos;
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const ImRect bb(pos, {pos.x + width, pos.y + height});
    ImGui::ItemSize(bb);
    return {pt(bb.Min), pt(bb.Max)};
}

inline ImGuiID id_of(std::string_view text) { return ImGui::GetID(text.data(), text.data() + text.size()); }

}  // namespace quorvane::ui::chrome_detail
