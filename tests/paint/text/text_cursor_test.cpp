// The cursor model of laid-out text: three names for one position and moving between rows.
#include "paint/text/text_layout_types.h"

#include <gtest/gtest.h>

#include "paint/text/text_layout.h"
#include "text_test_support.h"

namespace quorvane::paint {
namespace {

const Srgba8 black{0, 0, 0, 255};

class Cursors : public ::testing::Test {
protected:
    // The first argument is the pixels per point, so at 1.0 points and pixels coincide throughout
    // these tests.
    Cursors() : store_(1.0f, 4096, testing::interface_definitions()) {}
    LaidOutText lay(const std::string& text, float wrap = std::numeric_limits<float>::infinity()) {
        return layout_text(store_, std::make_shared<const TextJob>(
                                       TextJob::simple(text, {14.0f, FontFamily::monospace()}, black, wrap)));
    }
    FontStore store_;
};

TEST_F(Cursors, EndOfAParagraphFollowedByAnEmptyRow) {
    LaidOutText t = lay("abc\n");
    ASSERT_EQ(t.rows.size(), 2u);
    const TextCursor end = t.end_cursor();
    // The newline counts as a character but has no glyph: three letters plus the newline put the
    // end at character 4, which is column 0 of row 1 and offset 0 of paragraph 1.
    EXPECT_EQ(end.row_cursor, (RowCursor{1, 0}));
    EXPECT_EQ(end.char_cursor, (CharCursor{4, true}));
    EXPECT_EQ(end.paragraph_cursor, (ParagraphCursor{1, 0, true}));
}

TEST_F(Cursors, PositionBetweenWrappedRowsBelongsWhereTheFlagSays) {
    // A width of 34 points holds four monospace glyphs, so the rows are "abc " and "def".
    // Character 4 is then both the end of row 0 and the start of row 1, and the flag decides: true
    // picks the later row, false the earlier one.
    LaidOutText t = lay("abc def", 4 * 8.5f);
    ASSERT_EQ(t.rows.size(), 2u);
    ASSERT_EQ(t.rows[0].glyphs.size(), 4u);
    const TextCursor next = t.cursor_for_char({4, true});
    EXPECT_EQ(next.row_cursor, (RowCursor{1, 0}));
    EXPECT_EQ(next.paragraph_cursor, (ParagraphCursor{0, 4, true}));
    const TextCursor here = t.cursor_for_char({4, false});
    EXPECT_EQ(here.row_cursor, (RowCursor{0, 4}));
    EXPECT_EQ(here.paragraph_cursor, (ParagraphCursor{0, 4, false}));
    // The three forms agree both ways.
    EXPECT_EQ(t.cursor_for_paragraph(next.paragraph_cursor).row_cursor, next.row_cursor);
    EXPECT_EQ(t.cursor_for_paragraph(here.paragraph_cursor).row_cursor, here.row_cursor);
    // Row 0 holds four characters and no newline was consumed by the wrap, so column 2 of row 1 is
    // character 4 + 2 = 6.
    EXPECT_EQ(t.cursor_for_row({1, 2}).char_cursor, (CharCursor{6, true}));
}

TEST_F(Cursors, PointerPositionsAboveBelowAndBetweenRows) {
    LaidOutText t = lay("abc\ndefgh");
    EXPECT_EQ(t.cursor_at_point({5, -10}), TextCursor{});
    EXPECT_EQ(t.cursor_at_point({5, 1000}), t.end_cursor());
    // A pointer left of the row is clamped to column 0, while y alone picks the row.
    EXPECT_EQ(t.cursor_at_point({-50, t.rows[1].rect.center().y}).row_cursor, (RowCursor{1, 0}));
    const float boundary = t.rows[0].rect.max.y;
    // The y shared by both rows belongs to the upper one.
    EXPECT_EQ(t.cursor_at_point({0, boundary}).row_cursor.row, 0u);
    // One point into the glyph is still nearer its left edge, so the cursor lands before it, at
    // column 2. "abc" and its newline take four characters, giving character 6.
    const TextCursor in_second = t.cursor_at_point({t.rows[1].glyphs[2].pos.x + 1, t.rows[1].rect.center().y});
    EXPECT_EQ(in_second.row_cursor, (RowCursor{1, 2}));
    EXPECT_EQ(in_second.char_cursor, (CharCursor{6, true}));
    EXPECT_EQ(in_second.paragraph_cursor, (ParagraphCursor{1, 2, true}));
    // A pointer position that is not a number lands in the first row rather than past the rows.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(t.cursor_at_point({0, nan}).row_cursor, (RowCursor{0, 0}));
}

TEST_F(Cursors, MovingUpAndDownKeepsTheColumnWhereItCan) {
    // The rows start at characters 0, 9 and 12, and the middle one has only two glyphs, which is
    // shorter than the columns carried through it.
    LaidOutText t = lay("abcdefgh\nab\nabcdef");
    const TextCursor end_of_long = t.cursor_for_row({0, 8});
    const TextCursor down = t.cursor_row_down(end_of_long);
    EXPECT_EQ(down.row_cursor, (RowCursor{1, 8}));  // at the end of its row: the column is kept
    EXPECT_EQ(down.char_cursor.index, 9u + 2u);     // and clamped in the character index
    const TextCursor mid = t.cursor_for_row({2, 4});
    EXPECT_EQ(t.cursor_row_up(mid).row_cursor, (RowCursor{1, 4}));  // right of the short row: kept
    EXPECT_EQ(t.cursor_row_up(t.cursor_for_row({1, 1})).row_cursor, (RowCursor{0, 1}));
    // With no row above, moving up goes to the very start; with none below, moving down goes to
    // the very end. The column is dropped in both cases.
    EXPECT_EQ(t.cursor_row_up(t.cursor_for_row({0, 3})), TextCursor{});
    EXPECT_EQ(t.cursor_row_down(t.cursor_for_row({2, 1})), t.end_cursor());
}

TEST_F(Cursors, RowCursorsPastTheEnd) {
    LaidOutText t = lay("abc\nde");
    EXPECT_EQ(t.cursor_for_row({7, 0}), t.end_cursor());
    // Only the character index is clamped, to the 3 letters of "abc". The paragraph offset keeps
    // the requested 10, so a remembered column survives a short row.
    const TextCursor past = t.cursor_for_row({0, 10});
    EXPECT_EQ(past.char_cursor.index, 3u);
    EXPECT_EQ(past.paragraph_cursor.offset, 10u);
}

TEST_F(Cursors, CaretRectanglesSpanTheirRow) {
    LaidOutText t = lay("abc\nde");
    const Rect caret = t.caret_rect_for_char({1, false});
    EXPECT_EQ(caret.min.x, t.rows[0].glyphs[1].pos.x);
    EXPECT_EQ(caret.width(), 0.0f);
    EXPECT_EQ(caret.min.y, t.rows[0].rect.min.y);
    EXPECT_EQ(caret.max.y, t.rows[0].rect.max.y);
    // Character 6 is the end of "de": four for "abc" and its newline, then two letters. No glyph
    // starts there, so the caret takes the row's right edge.
    const Rect end = t.caret_rect_for_char({6, false});
    EXPECT_EQ(end.min.x, t.rows[1].rect.max.x);
    EXPECT_EQ(end.min.y, t.rows[1].rect.min.y);
}

TEST_F(Cursors, TextWithoutRowsGivesZeroEverywhere) {
    TextJob job = TextJob::simple("abc", {14.0f, FontFamily::monospace()}, black, 100.0f);
    // A limit of zero leaves no rows at all, unlike empty text, which still has one. Each
    // conversion must then answer without indexing into rows.
    job.row_limit = 0;
    LaidOutText t = layout_text(store_, std::make_shared<const TextJob>(job));
    EXPECT_EQ(t.end_cursor(), TextCursor{});
    EXPECT_EQ(t.cursor_for_char({2, true}).char_cursor, (CharCursor{0, true}));
    const ParagraphCursor p{3, 4, false};
    // With no rows to check against, the paragraph cursor comes back as it was given, whereas a
    // character index falls to 0.
    EXPECT_EQ(t.cursor_for_paragraph(p).paragraph_cursor, p);
    EXPECT_EQ(t.cursor_at_point({10, 10}), TextCursor{});
    EXPECT_EQ(t.caret_rect_for_char({2, false}), (Rect{{0, 0}, {0, 0}}));
    EXPECT_EQ(t.cursor_row_down(TextCursor{}), TextCursor{});
}

}  // namespace
}  // namespace quorvane::paint
