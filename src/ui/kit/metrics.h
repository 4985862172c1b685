#pragma once
// The sizes the whole interface shares, in points: text sizes, the window's bands and columns, the
// sidebar's rows, and the small pieces every room draws (search fields, menus, hover fills).
#include <cstdint>

namespace quorvane::ui {

// Text, in points.
inline constexpr float kBodyTextSize = 12.4f;   // body text and buttons
inline constexpr float kSmallTextSize = 11.0f;  // counts and badges
inline constexpr float kHeadingTextSize = 19.0f;
inline constexpr float kCodeTextSize = 12.0f;
inline constexpr float kStrongTextSize = 12.0f;  // bold: sidebar titles and the current rows
inline constexpr float kCountTextSize = 10.2f;   // bold: the toolbar's count pills
inline constexpr float kTabTitleTextSize = 13.0f;
inline constexpr float kSplashTitleTextSize = 30.0f;

// The window's bands from the top, and the columns below them.
inline constexpr float kTitleBarHeight = 29.0f;
inline constexpr float kTabStripHeight = 24.0f;
inline constexpr float kToolbarHeight = 60.0f;
inline constexpr float kSidebarMinWidth = 150.0f;
inline constexpr float kSidebarMaxWidth = 480.0f;
inline constexpr float kSplitterWidth = 4.0f;
inline constexpr float kCaptionButtonWidth = 45.0f;  // minimise, maximise and close at the title bar's end

// The sidebar's rows: their highlight is inset from both sides, their text starts at one column
// and moves right per tree level.
inline constexpr float kSidebarRowHeight = 25.0f;
inline constexpr float kSidebarRowInset = 8.0f;
inline constexpr float kSidebarTextIndent = 52.0f;
inline constexpr float kSidebarDepthIndent = 12.0f;

// Hover fills of small buttons.
inline constexpr std::uint8_t kHoverCornerRadius = 2;

// The search field: its inner margins, and the magnifier at its right end with the room kept free
// of text for it.
inline constexpr float kSearchFieldPaddingX = 5.0f;
inline constexpr float kSearchFieldPaddingY = 2.0f;
inline constexpr float kSearchIconInset = 12.0f;  // from the right edge to the icon's centre
inline constexpr float kSearchIconSize = 11.0f;
inline constexpr float kSearchGlassRoom = 20.0f;

}  // namespace quorvane::ui
