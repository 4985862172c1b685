#pragma once
// The interface's check and radio boxes: a 13-point box with an 8-point mark, vertically centred
// on a row of the frame height, the label after it. The toolkit's own boxes take the whole frame
// height. UI thread only, inside a frame.

namespace quorvane::ui {

// Toggles *value when clicked; true on the frame of the click.
bool check_box(const char* label, bool* value);
// A round box, filled while active; true on the frame of a click.
bool radio_box(const char* label, bool active);

}  // namespace quorvane::ui
