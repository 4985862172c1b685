#pragma once
// The program's small marks: the window icon (computed once before the window exists), the app
// mark, the file-status badge, the disclosure chevron and the account identicon.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include <imgui.h>

#include "paint/shape.h"
#include "paint/text/fonts.h"
#include "paint/types.h"
#include "shell/shell.h"

namespace quorvane::ui {

// The 64 x 64 RGBA icon: the app mark on its teal rounded square, sampled once per pixel.
shell::WindowImage make_window_icon();

// The painters add their shapes to a list, in drawing order (later ones on top).
using ShapeList = std::vector<paint::Shape>;

// Three white strokes with round nodes, the last one amber, centred in rect and scaled to its
// smaller side; with_background puts it on the teal rounded square.
void paint_app_mark(ShapeList& out, const paint::Rect& rect, bool with_background);

// The coloured square of a file's status letter, centred on (x, y). The "?" and "!" letters are
// drawn as text by the caller's text layout; their square is added here all the same.
void paint_status_badge(ShapeList& out, float x, float y, char32_t letter);

// Whether the badge of this letter shows a character ("?" or "!") rather than a line glyph.
std::optional<char32_t> status_badge_character(char32_t letter);
paint::Srgba8 status_badge_fill(char32_t letter);

// The chevron of a tree section: a V pointing down when open, pointing right when closed.
void paint_disclosure_triangle(ShapeList& out, float x, float y, bool open, paint::Srgba8 colour);

// Fills rect with the identicon of the text.
void paint_identicon(ShapeList& out, const paint::Rect& rect, std::string_view text);

// Hands the shapes to a toolkit draw list, in order.
void add_shapes(ImDrawList* list, const ShapeList& shapes);

// The status badge with its character laid out in the bold family at 11 points, into a draw list.
void add_status_badge(ImDrawList* list, float x, float y, char32_t letter);

// A one-line text centred on a point, in a draw list.
void add_centred_text(ImDrawList* list, const std::string& text, const paint::FontSpec& font, paint::Srgba8 colour,
                      paint::Point2 centre);

// 32-bit FNV-1a of the text's bytes, the identicon's pattern.
std::uint32_t identicon_hash(std::string_view text);

// Whether the identicon cell at column (0..4) and row (0..4) is filled for a hash.
bool identicon_cell(std::uint32_t hash, int column, int row);

}  // namespace quorvane::ui
