#pragma once
// The sizes the repository views share, in points.

namespace quorvane::ui {

// The titles above a table of commits or files.
inline constexpr float kTableHeaderHeight = 20.0f;

// A table cell's text starts kCellTextInset in and keeps 2 from the cell's right edge.
inline constexpr float kCellTextInset = 5.0f;
inline constexpr float kCellTextCut = 7.0f;

// One lane of the commit graph.
inline constexpr float kLaneWidth = 11.0f;

// A file row: its status badge's centre and its path's left edge.
inline constexpr float kFileBadgeCentre = 16.0f;
inline constexpr float kFilePathLeft = 32.0f;

// The small buttons drawn as text (show_text_button), and the gap between two of them.
inline constexpr float kTextButtonHeight = 21.0f;
inline constexpr float kTextButtonGap = 6.0f;

// The spinner of a list still loading.
inline constexpr float kSpinnerSize = 13.0f;

// The share of a view the file lists may take beside the details and the diff.
inline constexpr float kMinSideFraction = 0.2f;
inline constexpr float kMaxSideFraction = 0.8f;

// The share of a split view the upper list may take when its bar is dragged.
inline constexpr float kMinListFraction = 0.15f;
inline constexpr float kMaxListFraction = 0.85f;

}  // namespace quorvane::ui
