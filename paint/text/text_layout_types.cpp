/*
 * Builds text jobs and converts caret positions in laid-out text between three forms: row and
 * column, character index, and paragraph and offset. The conversions walk the rows from the top
 * with a RowStart, which holds the character and paragraph counts at the current row's start, so
 * their cost grows with the number of rows. Hit testing and vertical moves first pick a row, then
 * a column in it by x. Positions that match no row mostly fall back to the end of the text.
 */
#include "paint/text/text_layout_types.h"

#include <algorithm>
#include <cmath>

namespace quorvane::paint {

TextJob TextJob::simple(std::string text, FontSpec font, Srgba8 colour, float wrap_width) {
    TextJob job;
    // Taken before the move below, since a moved-from string has no dependable size.
    const std::size_t length = text.size();
    job.text = std::move(text);
    TextSection section;
    section.span = {0, length};
    section.format.font = std::move(font);
    section.format.color = colour;
    job.sections.push_back(std::move(section));
    job.wrap_width = wrap_width;
    return job;
}

// The new section's span starts at the old end of the text, so spans abut: appending "ab" and then
// "cde" to an empty job gives {0, 2} and {2, 5}.
void append_to_layout_job(TextJob& job, std::string_view text, float indent, const SectionFormat& format) {
    const std::size_t start = job.text.size();
    job.text.append(text);
    job.sections.push_back(TextSection{indent, {start, job.text.size()}, format});
}

// Picks the caret slot nearest to x by comparing with glyph midpoints. A glyph at 10 with advance
// 8 has its midpoint at 14, so x = 13 gives the slot before it and x = 14 moves on. An empty row
// gives 0.
std::size_t glyph_at_x(const TextRow& row, float x) {
    for (std::size_t i = 0; i < row.glyphs.size(); ++i) {
        const LaidGlyph& g = row.glyphs[i];
        if (g.pos.x + g.advance / 2.0f > x) return i;
    }
    return row.glyphs.size();
}

namespace {

// Running counters at the start of each row.
struct RowStart {
    std::size_t chars = 0;
    std::size_t paragraph = 0;
    std::size_t offset = 0;

    void pass(const TextRow& row) {
        chars += row.char_count_including_newline();
        if (row.ends_paragraph) {
            ++paragraph;
            offset = 0;
        } else {
            // A wrapped row continues its paragraph, so the offset keeps growing across it and
            // restarts only after a row that ends the paragraph.
            offset += row.char_count_including_newline();
        }
    }
};

// The row within paragraph p that holds offset o, with the running counters at its start.
std::optional<std::pair<std::size_t, RowStart>> find_paragraph_row(const LaidOutText& t, ParagraphCursor c) {
    RowStart at;
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const TextRow& row = t.rows[r];
        const std::size_t n = row.glyphs.size();
        // A row that ends its paragraph accepts offsets beyond its glyphs, so an overlong offset
        // stays in its own paragraph.
        if (at.paragraph == c.paragraph && at.offset <= c.offset &&
            (c.offset <= at.offset + n || row.ends_paragraph)) {
            // At a soft wrap one offset names both the end of a row and the start of the next, and
            // on_next_row decides. With a wrapped first row of 5 glyphs, offset 5 is column 5
            // there when the flag is false, and is left to the next row when it is true.
            const bool passed_over = c.on_next_row && !row.ends_paragraph && c.offset - at.offset >= n;
            if (!passed_over) return std::make_pair(r, at);
        }
        at.pass(row);
    }
    return std::nullopt;
}

}  // namespace

TextCursor LaidOutText::end_cursor() const {
    if (rows.empty()) return {};
    RowStart at;
    for (const TextRow& row : rows) at.pass(row);
    TextCursor c;
    c.row_cursor = {rows.size() - 1, rows.back().char_count_including_newline()};
    c.char_cursor = {at.chars, true};
    c.paragraph_cursor = {at.paragraph, at.offset, true};
    return c;
}

TextCursor LaidOutText::cursor_for_row(RowCursor rc) const {
    if (rc.row >= rows.size()) return end_cursor();
    RowStart at;
    for (std::size_t r = 0; r < rc.row; ++r) at.pass(rows[r]);
    const TextRow& row = rows[rc.row];
    const std::size_t n = row.glyphs.size();
    // At or past the row's end the flag is false, which keeps the cursor on this row when its
    // position is looked up again.
    const bool flag = rc.column < n;
    TextCursor c;
    c.row_cursor = rc;
    c.char_cursor = {at.chars + std::min(rc.column, n), flag};
    // On a paragraph's last row the column is kept unclamped while the character index is clamped.
    // Column 9 on a 4-glyph row starting at offset 0 gives offset 9 but advances the index by only
    // 4.
    c.paragraph_cursor = {at.paragraph, at.offset + (row.ends_paragraph ? rc.column : std::min(rc.column, n)), flag};
    return c;
}

TextCursor LaidOutText::cursor_for_char(CharCursor cc) const {
    RowStart at;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TextRow& row = rows[r];
        const std::size_t n = row.glyphs.size();
        if (at.chars <= cc.index && cc.index <= at.chars + n) {
            const std::size_t column = cc.index - at.chars;
            if (!(cc.on_next_row && !row.ends_paragraph && column == n)) {
                TextCursor c;
                c.row_cursor = {r, column};
                c.paragraph_cursor = {at.paragraph, at.offset + column, cc.on_next_row};
                c.char_cursor = cc;
                return c;
            }
        }
        at.pass(row);
    }
    TextCursor c;
    // An index beyond the text is replaced by the total character count, not echoed back.
    c.char_cursor = {at.chars, cc.on_next_row};
    c.row_cursor = end_cursor().row_cursor;
    c.paragraph_cursor = {at.paragraph, at.offset, cc.on_next_row};
    return c;
}

TextCursor LaidOutText::cursor_for_paragraph(ParagraphCursor pc) const {
    TextCursor c;
    c.paragraph_cursor = pc;
    if (auto found = find_paragraph_row(*this, pc)) {
        const auto& [r, at] = *found;
        const std::size_t column = pc.offset - at.offset;
        c.row_cursor = {r, column};
        // The offset may exceed the row's glyphs, so the index is clamped to keep it from running
        // into the next paragraph.
        c.char_cursor = {at.chars + std::min(column, rows[r].glyphs.size()), pc.on_next_row};
        return c;
    }
    RowStart at;
    for (const TextRow& row : rows) at.pass(row);
    c.char_cursor = {at.chars, pc.on_next_row};
    c.row_cursor = end_cursor().row_cursor;
    return c;
}

Rect LaidOutText::caret_rect_for_paragraph(ParagraphCursor pc) const {
    if (rows.empty()) return Rect{{0, 0}, {0, 0}};
    if (auto found = find_paragraph_row(*this, pc)) {
        const auto& [r, at] = *found;
        const TextRow& row = rows[r];
        const std::size_t column = pc.offset - at.offset;
        // The caret has no width. Past the last glyph there is no glyph position to read, so the
        // row's right edge serves.
        const float x = column < row.glyphs.size() ? row.glyphs[column].pos.x : row.rect.max.x;
        return Rect{{x, row.rect.min.y}, {x, row.rect.max.y}};
    }
    const TextRow& last = rows.back();
    return Rect{{last.rect.max.x, last.rect.min.y}, {last.rect.max.x, last.rect.max.y}};
}

Rect LaidOutText::caret_rect_for_char(CharCursor cc) const {
    return caret_rect_for_paragraph(cursor_for_char(cc).paragraph_cursor);
}

TextCursor LaidOutText::cursor_at_point(Vector2 p) const {
    if (rows.empty()) return {};
    if (p.y < rows.front().rect.min.y) return {};
    if (p.y > rows.back().rect.max.y) return end_cursor();
    std::size_t best = rows.size();
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r].rect.min.y <= p.y && p.y <= rows[r].rect.max.y) {
            best = r;
            break;
        }
    // No row contains y, as in a gap between rows.
    if (best == rows.size()) {
        // The nearest row, the first of equal distances (the first row for a NaN y).
        auto distance = [&](std::size_t r) {
            return std::min(std::fabs(rows[r].rect.min.y - p.y), std::fabs(rows[r].rect.max.y - p.y));
        };
        best = 0;
        float best_distance = distance(0);
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const float d = distance(r);
            if (d < best_distance) {
                best_distance = d;
                best = r;
            }
        }
    }
    RowStart at;
    for (std::size_t r = 0; r < best; ++r) at.pass(rows[r]);
    const TextRow& row = rows[best];
    const std::size_t column = glyph_at_x(row, p.x);
    const bool flag = column < row.glyphs.size();
    TextCursor c;
    c.row_cursor = {best, column};
    c.char_cursor = {at.chars + column, flag};
    c.paragraph_cursor = {at.paragraph, at.offset + column, flag};
    return c;
}

namespace {

// Keeps the caret's x across rows of different glyph widths. A column at or past the end of its
// row, or an x beyond the target's right edge, carries the column number over unchanged, so
// passing through a short row doesn't lose it.
TextCursor move_to_row(const LaidOutText& t, const TextCursor& from, std::size_t to) {
    const std::size_t r = from.row_cursor.row;
    std::size_t column = from.row_cursor.column;
    if (r < t.rows.size() && column < t.rows[r].glyphs.size()) {
        const Rect caret = t.caret_rect_for_paragraph(from.paragraph_cursor);
        const float x = (caret.min.x + caret.max.x) / 2.0f;
        if (!(x > t.rows[to].rect.max.x)) column = glyph_at_x(t.rows[to], x);
    }
    return t.cursor_for_row({to, column});
}

}  // namespace

TextCursor LaidOutText::cursor_row_up(const TextCursor& c) const {
    if (c.row_cursor.row == 0 || rows.empty()) return {};
    // Clamps a row index left over from a longer layout: row 7 with 3 rows goes to row 2, the
    // last.
    const std::size_t to = std::min(c.row_cursor.row, rows.size()) - 1;
    return move_to_row(*this, c, to);
}

TextCursor LaidOutText::cursor_row_down(const TextCursor& c) const {
    if (c.row_cursor.row + 1 < rows.size()) return move_to_row(*this, c, c.row_cursor.row + 1);
    return end_cursor();
}

}  // namespace quorvane::paint
