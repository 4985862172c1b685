#pragma once
// The input of text layout (TextJob with its formatted sections) and its immutable, shared result
// (LaidOutText: rows of positioned glyphs, each row with a ready mesh), with the cursor model of
// text fields.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "paint/mesh.h"
#include "paint/shape.h"
#include "paint/text/font.h"
#include "paint/text/fonts.h"
#include "paint/types.h"

namespace quorvane::paint {

enum class AxisAlign : std::uint8_t { Min = 0, Center = 1, Max = 2 };

struct SectionFormat {
    FontSpec font;
    float letter_spacing = 0.0f;       // before every glyph of the section but its first
    std::optional<float> line_height;  // none: the row height of the font
    Srgba8 color = {128, 128, 128, 255};
    Srgba8 background;                 // all zero: none
    bool italics = false;
    StrokeSpec underline;              // width 0 and colour all zero: none
    StrokeSpec strikethrough;
    AxisAlign vertical_align = AxisAlign::Max;
};

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

struct TextSection {
    float indent = 0.0f;  // added to the pen before the section's first glyph
    ByteRange span;       // bytes of the job's text, on character boundaries
    SectionFormat format;
};

struct TextJob {
    std::string text;
    std::vector<TextSection> sections;
    float wrap_width = std::numeric_limits<float>::infinity();
    std::size_t row_limit = std::numeric_limits<std::size_t>::max();
    bool break_inside_words = false;
    std::optional<char32_t> overflow_char = U'\u2026';
    float min_first_row_height = 0.0f;
    bool newline_breaks = true;
    AxisAlign row_align = AxisAlign::Min;
    bool justify = false;
    bool round_output = true;

    // One section over the whole text, with the program's plain format.
    static TextJob simple(std::string text, FontSpec font, Srgba8 colour, float wrap_width);
};

// Appends text and one section covering exactly the appended bytes.
void append_to_layout_job(TextJob& job, std::string_view text, float indent, const SectionFormat& format);

struct LaidGlyph {
    char32_t ch = 0;
    Point2 pos;  // pen position on the baseline
    float advance = 0.0f;
    float line_height = 0.0f;
    float chain_ascent = 0.0f;
    float chain_height = 0.0f;
    float instance_ascent = 0.0f;
    float instance_height = 0.0f;
    GlyphUvRect uv;
    std::uint32_t section_index = 0;

    float max_x() const { return pos.x + advance; }
};

struct VertexRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const VertexRange&, const VertexRange&) = default;
};

struct TextRow {
    std::vector<LaidGlyph> glyphs;  // a consumed newline is not a glyph
    Rect rect;
    std::uint32_t first_section = 0;
    bool ends_paragraph = false;
    Mesh mesh;                        // texel uv of the atlas; positions in the text's frame
    Rect vertex_bounds = Rect::nothing();
    std::size_t first_glyph_index = 0;  // mesh indices before the first glyph quad
    VertexRange glyph_vertices;

    // Characters of the row, counting the newline that ends a paragraph.
    std::size_t char_count_including_newline() const { return glyphs.size() + (ends_paragraph ? 1 : 0); }
};

struct CharCursor {
    std::size_t index = 0;
    bool on_next_row = false;
    friend bool operator==(const CharCursor&, const CharCursor&) = default;
};
struct RowCursor {
    std::size_t row = 0;
    std::size_t column = 0;
    friend bool operator==(const RowCursor&, const RowCursor&) = default;
};
struct ParagraphCursor {
    std::size_t paragraph = 0;
    std::size_t offset = 0;
    bool on_next_row = false;
    friend bool operator==(const ParagraphCursor&, const ParagraphCursor&) = default;
};
struct TextCursor {
    CharCursor char_cursor;
    RowCursor row_cursor;
    ParagraphCursor paragraph_cursor;
    friend bool operator==(const TextCursor&, const TextCursor&) = default;
};

struct LaidOutText {
    std::shared_ptr<const TextJob> job;
    std::vector<TextRow> rows;
    bool truncated = false;
    Rect rect;  // (left, 0) - (right, bottom), relative to the anchor
    Rect vertex_bounds = Rect::nothing();
    std::size_t vertex_count = 0;
    std::size_t index_count = 0;
    float pixels_per_point = 1.0f;

    Vector2 size() const { return rect.size(); }

    TextCursor end_cursor() const;
    TextCursor cursor_for_char(CharCursor c) const;
    TextCursor cursor_for_paragraph(ParagraphCursor c) const;
    TextCursor cursor_for_row(RowCursor c) const;
    Rect caret_rect_for_paragraph(ParagraphCursor c) const;
    Rect caret_rect_for_char(CharCursor c) const;
    TextCursor cursor_at_point(Vector2 point) const;
    TextCursor cursor_row_up(const TextCursor& c) const;
    TextCursor cursor_row_down(const TextCursor& c) const;
};

// The first glyph whose centre lies strictly right of x, else the glyph count.
std::size_t glyph_at_x(const TextRow& row, float x);

}  // namespace quorvane::paint
