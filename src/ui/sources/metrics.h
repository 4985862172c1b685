#pragma once
// The sizes the new-tab page's sections share, in points.
#include "paint/types.h"

namespace quorvane::ui {

// Text sizes of the page: its paragraphs and buttons, its notes, its fields.
inline constexpr float kPageTextSize = 13.5f;
inline constexpr float kPageNoteTextSize = 11.5f;
inline constexpr float kFieldTextSize = 14.5f;

// The page's fields: inner margins, outline, and the two widths.
inline constexpr paint::Vector2 kFieldPadding{12.0f, 5.0f};
inline constexpr float kFieldOutlineWidth = 1.4f;
inline constexpr float kFieldWidth = 470.0f;
inline constexpr float kShortFieldWidth = 300.0f;

// The page's buttons.
inline constexpr float kPageButtonWidth = 108.0f;
inline constexpr float kPageButtonHeight = 31.0f;

// The space after a paragraph.
inline constexpr float kParagraphGap = 4.0f;

}  // namespace quorvane::ui
