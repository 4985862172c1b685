#pragma once
// The sizes the repository views share, in points.

namespace quorvane::ui {

// The titles above a table of commits or files.
inline constexpr float kTableHeaderHeight = 20.0f;

// The share of a split view the upper list may take when its bar is dragged.
inline constexpr float kMinListFraction = 0.15f;
inline constexpr float kMaxListFraction = 0.85f;

}  // namespace quorvane::ui
