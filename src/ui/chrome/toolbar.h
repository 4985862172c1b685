#pragma once
// The repository toolbar: fourteen large buttons (icon above a label) for the everyday commands,
// the pull, push and commit buttons with count badges. It only appends Actions.
#include <cstdint>
#include <string_view>
#include <vector>

#include "paint/types.h"
#include "ui/kit/icons.h"

namespace quorvane {
struct Action;
struct Config;
struct RepoTab;
}  // namespace quorvane

namespace quorvane::ui {

// What the toolbar reads of a tab; all zero or false without a tab or before its first load.
struct ToolbarCounts {
    bool enabled = false;
    std::uint32_t changed = 0;  // entries of the status list
    std::uint32_t behind = 0;   // of the local branch named by the head branch
    std::uint32_t ahead = 0;
};

ToolbarCounts toolbar_counts(const RepoTab* tab);

void show_toolbar(const paint::Rect& rect, const RepoTab* tab, std::vector<Action>& actions);

// One button at x of the toolbar's top y; true when clicked (never while disabled). A badge of 0
// is not drawn.
bool show_toolbar_button(float x, float y, float width, IconKind icon, std::string_view label, std::uint32_t badge,
                         bool enabled, std::string_view tooltip);

// Where the right group of buttons starts for a toolbar of this width, from its left edge, while
// every label fits its button.
float toolbar_right_group_offset(float width);

// The width a button needs for its label in the font in use: the label and a gap of
// kToolbarLabelGap shared by its two sides, so neighbouring labels never touch.
inline constexpr float kToolbarLabelGap = 8.0f;
float toolbar_label_width(std::string_view label);

}  // namespace quorvane::ui
