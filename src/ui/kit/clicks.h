#pragma once
// Clicks on rows whose single click opens a modal window. That window would take the second click
// of a double click, so such a row's single click waits for the toolkit's double-click time
// (io.MouseDoubleClickTime from the first press): a second click within it is the row's double
// click instead, and the single click is dropped. The wait asks for a frame at its end.
//
// Also the interface's wish for a later frame, which the App hands to the shell once per frame.
// UI thread only, inside a frame.
#include <chrono>
#include <optional>

#include <imgui.h>

namespace quorvane::ui {

enum class RowClick { None, Single, Double };

// Called every frame the row is drawn, with what its click area did this frame. `wait` says
// whether this row's single click waits; it is read only in a frame with a click. A row without
// waiting gives Single on each click and Double on the second click of a double click. A waiting
// click is dropped when its row is not drawn in the next frame.
RowClick take_row_click(ImGuiID id, bool clicked, bool double_clicked, bool wait);

// Asks for a frame within `seconds` (the shortest wish of a frame holds).
void ask_frame_after(double seconds);
// This frame's wish, cleared; none when nothing asked.
std::optional<std::chrono::milliseconds> take_frame_wish();

}  // namespace quorvane::ui
