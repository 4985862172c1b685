#pragma once
// The characters beyond Latin Extended-A that the interface's own texts use, made drawable by the
// toolkit's fonts once at start; and the same for text of other origins that the toolkit shows.
#include <string_view>

namespace quorvane::ui {

// Every such character of the interface's string literals (a test keeps the list whole).
inline constexpr std::string_view kInterfaceCharacters = "–…↑→↓⏷✔✖";

// Adds kInterfaceCharacters to the toolkit's fonts; inside a frame (the App calls it at each frame's
// start: fonts made later take the characters of the first one).
void ensure_interface_glyphs();

// Text from outside the program (names, listings, messages) handed to the toolkit: its
// characters are added to the toolkit's fonts first. Returns the text.
std::string_view shown_by_toolkit(std::string_view text);

// A tooltip at the pointer with the toolkit's text. Tooltips are sized in the frame that shows
// them: the toolkit would size one from the contents it had in the last frame, a frame late
// whenever they change (under a list scrolled by the wheel, at every step).
void show_tooltip(std::string_view text);

// A tooltip at the pointer whose text the painting layer lays out (wrapped at 400 points), so that
// every character falls back as in the program's own text, those beyond 16 bits included.
void show_painted_tooltip(std::string_view text);

}  // namespace quorvane::ui
