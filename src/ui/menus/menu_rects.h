#pragma once
// Where the menu bar's buttons were drawn last frame, kept in the toolkit's per-frame data under
// each menu's title (screenshot mode clicks a menu by its title).
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

namespace quorvane::ui {

struct MenuRect {
    ImVec2 min;
    ImVec2 max;
};

// The seven menu titles of the menu bar, left to right.
const std::vector<std::string>& menu_titles();

// Stores the first seven rectangles under the titles at the same positions.
void store_menu_rects(const std::vector<MenuRect>& rects);

std::optional<MenuRect> find_menu_rect(const std::string& title);

}  // namespace quorvane::ui
