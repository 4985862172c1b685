#pragma once
// Layout metrics, in points, that several dialogs and windows of this room share.

namespace quorvane::ui {

// Bold text a step above the body's: the OK button, the headings of a form and a value it stresses.
inline constexpr float kEmphasisTextSize = 12.2f;
// Between the sections of a form or window.
inline constexpr float kSectionGap = 8.f;
// Between a group of fields and what follows it closely (its options, a caption).
inline constexpr float kShortGap = 6.f;
// Inside the white frame of a list: files, branches, a job's output.
inline constexpr float kListFramePadding = 6.f;
// The part of the screen's width a window leaves free, both sides together.
inline constexpr float kScreenClearance = 60.f;

}  // namespace quorvane::ui
