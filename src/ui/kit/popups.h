#pragma once
// Rules for the toolkit's popups (menus, context menus, combo lists) over the whole window: Escape
// closes them, and a popup opened from a button opens below it, inside the window.
// UI thread only, inside a frame.
#include <imgui.h>

#include "paint/types.h"

namespace quorvane::ui {

// Called once per frame before drawing: when Escape went down this frame, closes the open popups
// above the topmost modal window (all of them without one), so a menu closes with its submenus.
// A modal window (a dialog, the job window) is left to its own Escape rule.
void close_popups_on_escape();

// Before the popup popup_id is begun this frame (its button drawn or not): when it is open, places
// it below the anchor (the button's rectangle) with its left edge at the anchor's, moved left as
// far as it must to end inside the window, and above the anchor when it does not fit below.
void place_popup_below(const paint::Rect& anchor, ImGuiID popup_id);

}  // namespace quorvane::ui
