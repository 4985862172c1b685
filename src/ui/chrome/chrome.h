#pragma once
// The window's own frame: the dark blue title bar with the app mark, the menu bar's row and the
// three caption buttons, moving and maximising the window from the bar's free part, and the
// invisible resize border along the window's edges.
#include <optional>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "paint/types.h"
#include "shell/shell.h"
#include "ui/kit/widgets.h"

namespace quorvane {
struct Action;
struct Config;
struct RepoTab;
}  // namespace quorvane

namespace quorvane::ui {

// Draws the title bar in rect (in the current window); the close button appends Action::Quit,
// the other window commands go straight to the shell.
void show_title_bar(const paint::Rect& rect, RepoTab* active_tab, Config& config, std::vector<Action>& actions,
                    shell::ShellControl& control);

// A click area over rect, filled with hover_fill while hovered; the caller draws the glyph.
WidgetResponse show_caption_button(const paint::Rect& rect, std::string_view id_text, paint::Srgba8 hover_fill);

// The resize border of a window: which cursor and which direction a pointer near the edges of
// screen gives; none farther than 4 points from every edge.
struct EdgeResize {
    ImGuiMouseCursor cursor = ImGuiMouseCursor_Arrow;
    shell::ResizeDirection direction = shell::ResizeDirection::North;
};
std::optional<EdgeResize> window_edge_at(const paint::Rect& screen, paint::Point2 pointer);

// Once per frame: near an edge of the (not maximised) window, the resize cursor; a press there
// begins resizing.
void handle_window_edge_resize(shell::ShellControl& control);

}  // namespace quorvane::ui
