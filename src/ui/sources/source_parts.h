#pragma once
// Pieces shared by the hosting screens: the frame request their workers use, the spinner and the
// plain painters of the remote panel.
#include <imgui.h>

#include <functional>

#include "paint/shape.h"
#include "paint/types.h"

namespace quorvane::ui {

// The App's request for a new frame, handed to the workers that the hosting screens start (the
// account check, listings) so that their results show without waiting for input. Set once by
// the App; until then it does nothing.
void set_worker_frame_request(std::function<void()> request);
std::function<void()> worker_frame_request();

// A turning arc of the given size, centred on `centre`.
void paint_spinner(ImDrawList* list, ImVec2 centre, float size);

// A rectangle's outline, `width` points wide, inside the rectangle.
void stroke_rect(ImDrawList* list, const paint::Rect& rect, float width, paint::Srgba8 colour, float radius = 0.f);

}  // namespace quorvane::ui
