#pragma once
// Text layout: a TextJob becomes rows of pixel-snapped glyphs, wrapped, elided and aligned, each row
// with its mesh of backgrounds, glyph quads and lines.
#include <memory>
#include <string_view>

#include "paint/text/fonts.h"
#include "paint/text/text_layout_types.h"

namespace quorvane::paint {

// Lays the job out against the store (the caller holds the store's lock).
LaidOutText layout_text(FontStore& store, std::shared_ptr<const TextJob> job);

// A horizontal line from a to b (same y) into the mesh, feathered by one physical pixel.
void stroke_row_line(float pixels_per_point, Point2 a, Point2 b, const StrokeSpec& stroke, Mesh& mesh);

// The tallest row height among the fonts of the job's sections.
float max_font_row_height(const TextJob& job, Fonts& fonts);

// The Unicode White_Space property.
bool is_white_space(char32_t c);

// Decodes one UTF-8 character at text[i] and advances i; a malformed sequence gives U+FFFD and
// skips one byte.
char32_t decode_utf8(std::string_view text, std::size_t& i);

}  // namespace quorvane::paint
