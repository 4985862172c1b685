// Text layout: glyph placement, rows, elision, alignment, vertical placement, row meshes, rounding.
#include "paint/text/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "text_test_support.h"

namespace quorvane::paint {
namespace {

using testing::interface_definitions;
using testing::SmoothingConfig;

constexpr float inf = std::numeric_limits<float>::infinity();
const Srgba8 black{0, 0, 0, 255};

FontSpec ui(float size = 12.0f) { return FontSpec{size, FontFamily::proportional()}; }
FontSpec code(float size = 12.0f) { return FontSpec{size, FontFamily::monospace()}; }

SectionFormat format_of(FontSpec font) {
    SectionFormat f;
    f.font = std::move(font);
    f.color = black;
    return f;
}

class Layout : public ::testing::Test {
protected:
    // The scale is a parameter so that a derived fixture can run the same helpers at a fractional
    // number of pixels per point.
    explicit Layout(float ppp = 1.0f) : store_(ppp, 4096, interface_definitions()) {}

    LaidOutText lay(TextJob job) { return layout_text(store_, std::make_shared<const TextJob>(std::move(job))); }
    LaidOutText lay(const std::string& text, FontSpec font = ui(), float wrap = inf) {
        return lay(TextJob::simple(text, std::move(font), black, wrap));
    }
    // The raw advance of the glyph, before the pen is rounded to a pixel; tests that predict
    // positions apply std::round themselves.
    float advance(char32_t c, FontSpec font = ui()) { return store_.font(font).glyph_info(c).glyph.advance_width; }
    // Reads the right edge of the first row only, so the text must be a single line. With no
    // indent that edge equals the row's width.
    float width(const std::string& text, FontSpec font = ui()) { return lay(text, std::move(font)).rows[0].rect.max.x; }

    FontStore store_;
};

// Gathers the characters that received a glyph. A newline that ends a paragraph has none and so
// does not appear, while a space kept at a wrap does.
std::u32string row_chars(const TextRow& row) {
    std::u32string s;
    for (const LaidGlyph& g : row.glyphs) s += g.ch;
    return s;
}

TEST_F(Layout, EmptyTextIsOneEmptyRowAtTheIndent) {
    TextJob job;
    // Appending an empty string still adds a section, and its font gives the empty row a height
    // and its indent a left edge.
    append_to_layout_job(job, "", 7.0f, format_of(ui()));
    LaidOutText t = lay(std::move(job));
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_TRUE(t.rows[0].glyphs.empty());
    EXPECT_EQ(t.rows[0].rect.min.x, 7.0f);
    EXPECT_EQ(t.rows[0].rect.width(), 0.0f);
    EXPECT_EQ(t.rows[0].rect.height(), std::round(store_.row_height(ui())));
    EXPECT_FALSE(t.truncated);

    // Without any section there is no font to take a height from, so the row is 0 high until
    // min_first_row_height supplies one.
    TextJob none;
    EXPECT_EQ(lay(none).rows.at(0).rect.height(), 0.0f);
    none.min_first_row_height = 9.0f;
    EXPECT_EQ(lay(none).rows.at(0).rect.height(), 9.0f);
}

TEST_F(Layout, NewlineEndsAParagraphUnlessTurnedOff) {
    LaidOutText t = lay("abc\n");
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(row_chars(t.rows[0]), U"abc");
    EXPECT_TRUE(t.rows[0].ends_paragraph);
    EXPECT_TRUE(t.rows[1].glyphs.empty());
    EXPECT_FALSE(t.rows[1].ends_paragraph);
    // The row after the final newline has no glyphs of its own, yet it is as high as a row of
    // text, so a caret there has a normal size.
    EXPECT_EQ(t.rows[1].rect.height(), t.rows[0].rect.height());

    TextJob job = TextJob::simple("abc\n", ui(), black, inf);
    // The newline is now laid out like any other character, which makes it the fourth glyph.
    job.newline_breaks = false;
    LaidOutText one = lay(std::move(job));
    ASSERT_EQ(one.rows.size(), 1u);
    EXPECT_EQ(one.rows[0].glyphs.size(), 4u);
}

TEST_F(Layout, InfiniteWidthNeverWraps) {
    const std::string long_line(5000, 'w');
    LaidOutText t = lay(long_line + " " + long_line);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0].glyphs.size(), 10001u);
}

TEST_F(Layout, BreaksAfterTheSpaceKeepingItInTheFirstRow) {
    // The limit falls after the "d", so "abc d" fits but "abc de" does not, and the row goes back
    // to the last break point, the one after the space.
    const float wrap = width("abc d") + 1.0f;  // ends inside the second word
    LaidOutText t = lay("abc def", ui(), wrap);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(row_chars(t.rows[0]), U"abc ");
    EXPECT_EQ(row_chars(t.rows[1]), U"def");
    EXPECT_EQ(t.rows[1].glyphs[0].pos.x, 0.0f);
    EXPECT_FALSE(t.rows[0].ends_paragraph);
}

TEST_F(Layout, WordWiderThanTheRowIsCutWhereItStopsFitting) {
    for (bool anywhere : {false, true}) {
        // The extra 0.2 keeps rounding of the measured width from pushing out the fourth letter,
        // and is far too little to admit a fifth. With no break point in the word, both settings
        // cut at the same place.
        const float wrap = width("abcd") + 0.2f;
        TextJob job = TextJob::simple("abcdefgh", ui(), black, wrap);
        job.break_inside_words = anywhere;
        LaidOutText t = lay(std::move(job));
        ASSERT_EQ(t.rows.size(), 2u) << anywhere;
        EXPECT_EQ(row_chars(t.rows[0]), U"abcd");
        EXPECT_EQ(row_chars(t.rows[1]), U"efgh");
    }
    // Only a paragraph's first glyph can overrun the row alone.
    LaidOutText narrow = lay("WW", ui(), 1.0f);
    ASSERT_EQ(narrow.rows.size(), 2u);
    EXPECT_EQ(narrow.rows[0].glyphs.size(), 1u);
}

TEST_F(Layout, IndentedWordThatDoesNotFitStartsOnTheNextRow) {
    TextJob job;
    // The word alone would fit this width, but not after an indent of 20, which exceeds the 4
    // points to spare. The first row therefore stays empty and keeps the indent, and the word
    // starts at 0 on the next one.
    job.wrap_width = width("abcd") + 4.0f;
    append_to_layout_job(job, "abcd efgh", 20.0f, format_of(ui()));
    LaidOutText t = lay(std::move(job));
    ASSERT_GE(t.rows.size(), 2u);
    EXPECT_TRUE(t.rows[0].glyphs.empty());
    EXPECT_EQ(t.rows[0].rect.min.x, 20.0f);
    EXPECT_EQ(row_chars(t.rows[1]), U"abcd ");
    EXPECT_EQ(t.rows[1].glyphs[0].pos.x, 0.0f);
}

TEST_F(Layout, HyphenAndFullStopAreBreakPoints) {
    struct Case {
        std::string text;
        std::u32string first;
    };
    // In the third text both a hyphen and a space lie within the width, and the row ends after the
    // space, giving "ab-cd " and not "ab-".
    for (const Case& c : {Case{"abcd-efgh", U"abcd-"}, Case{"abcd.efgh", U"abcd."}, Case{"ab-cd efgh", U"ab-cd "}}) {
        LaidOutText t = lay(c.text, ui(), width("abcd-ef"));
        ASSERT_EQ(t.rows.size(), 2u) << c.text;
        EXPECT_EQ(row_chars(t.rows[0]), c.first) << c.text;
    }
}

TEST_F(Layout, IdeographicFullStopStaysWithTheCharacterBeforeIt) {
    // Neither font has these characters: they are laid out with the replacement glyph.
    const float w = advance(U'\u6F22');
    // Two glyphs fit and the third does not. Breaking where the space runs out would start the
    // second row with the full stop, so the break moves one character back and leaves a single
    // glyph in the first row.
    LaidOutText t = lay("\u6F22\u5B57\u3002", ui(), 2 * w + 0.1f);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(row_chars(t.rows[0]), U"\u6F22");
    EXPECT_EQ(row_chars(t.rows[1]), U"\u5B57\u3002");
}

TEST_F(Layout, RowLimitElidesTheLastRowWithTheOverflowCharacter) {
    // The width suits "abc de", so text is left over after the one permitted row, which is what
    // triggers the elision.
    const float wrap = width("abc de");
    TextJob job = TextJob::simple("abc defgh ijk", ui(), black, wrap);
    job.row_limit = 1;
    LaidOutText t = lay(job);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_TRUE(t.truncated);
    EXPECT_EQ(t.rows[0].glyphs.back().ch, U'\u2026');
    EXPECT_LE(t.rows[0].rect.width(), wrap + 0.5f);
    // The row's right edge has to be measured again once the overflow character has replaced
    // glyphs, or it would still describe the row before elision.
    EXPECT_EQ(t.rows[0].rect.max.x, t.rows[0].glyphs.back().max_x());

    // With no overflow character the row simply ends at its normal break, after the space, and
    // truncated is still set because text was dropped.
    job.overflow_char.reset();
    LaidOutText cut = lay(job);
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(row_chars(cut.rows[0]), U"abc ");

    // One row, cut to a width: the way one-line texts are painted.
    job = TextJob::simple("Alterações não commitadas", ui(), black, width("Alter"));
    job.row_limit = 1;
    // This lets the cut fall between any two letters; otherwise the row would go back to a word
    // break, and the first word here is already wider than the limit.
    job.break_inside_words = true;
    job.newline_breaks = false;
    LaidOutText line = lay(job);
    ASSERT_EQ(line.rows.size(), 1u);
    EXPECT_EQ(line.rows[0].glyphs.back().ch, U'\u2026');
    EXPECT_LE(line.rows[0].rect.width(), width("Alter") + 0.5f);

    TextJob zero = TextJob::simple("abc", ui(), black, inf);
    zero.row_limit = 0;
    LaidOutText empty = lay(zero);
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_TRUE(empty.truncated);
    EXPECT_EQ(empty.rect, (Rect{{0, 0}, {0, 0}}));
    // The reported size is a zero rectangle, but the bounds of no vertices are nothing(), so the
    // two empty values must not be swapped.
    EXPECT_EQ(empty.vertex_bounds, Rect::nothing());
}

TEST_F(Layout, ElisionOfASingleGlyphRowReplacesIt) {
    // At a width of 1 the first row holds one "W", which overruns it already. The overflow
    // character cannot fit beside it, so it takes that glyph's place at x 0 and the row never ends
    // up empty.
    TextJob job = TextJob::simple("WWW\nx", ui(), black, 1.0f);
    job.row_limit = 1;
    LaidOutText t = lay(job);
    ASSERT_EQ(t.rows.size(), 1u);
    ASSERT_EQ(t.rows[0].glyphs.size(), 1u);
    EXPECT_EQ(t.rows[0].glyphs[0].ch, U'\u2026');
    EXPECT_EQ(t.rows[0].glyphs[0].pos.x, 0.0f);
}

TEST_F(Layout, InterfaceFontsAreNotKerned) {
    FontDefinitions d = interface_definitions();
    // A family made of the built-in proportional font alone serves as the contrast: it shows that
    // a kerning pair is applied when the font is not an interface one.
    d.families[FontFamily::named("plain")] = {std::string(builtin_proportional_font)};
    FontStore store(1.0f, 4096, d);
    auto x_of_v = [&](FontSpec font) {
        LaidOutText t = layout_text(store, std::make_shared<const TextJob>(TextJob::simple("AV", font, black, inf)));
        return t.rows[0].glyphs[1].pos.x;
    };
    const float a_ui = store.font(ui(24)).glyph_info(U'A').glyph.advance_width;
    // Equality with the advance of "A" alone means that no pair adjustment entered the position of
    // "V".
    EXPECT_EQ(x_of_v(ui(24)), a_ui);
    const float a_plain = store.font({24, FontFamily::named("plain")}).glyph_info(U'A').glyph.advance_width;
    EXPECT_LT(x_of_v({24, FontFamily::named("plain")}), std::round(a_plain));  // kerned closer
}

class LayoutAtScale : public Layout {
protected:
    // At 1.25 a pixel is 0.8 of a point, so a position that is whole in points is usually not
    // whole in pixels, and rounding in the wrong unit shows up.
    LayoutAtScale() : Layout(1.25f) {}
};

TEST_F(LayoutAtScale, PenGlyphYAndQuadsLandOnWholePixels) {
    LaidOutText t = lay("Histórico das alterações", ui(12.4f));
    // Converts points to pixels and measures the distance to the nearest whole one. The tolerance
    // absorbs the float error of dividing by 1.25 and multiplying back.
    auto whole = [](float v) { return std::fabs(v * 1.25f - std::round(v * 1.25f)) < 1e-3f; };
    for (const LaidGlyph& g : t.rows[0].glyphs) {
        EXPECT_TRUE(whole(g.pos.x)) << g.pos.x;
        EXPECT_TRUE(whole(g.pos.y)) << g.pos.y;
    }
    for (const Vertex& v : t.rows[0].mesh.vertices) {
        EXPECT_TRUE(whole(v.pos.x)) << v.pos.x;
        EXPECT_TRUE(whole(v.pos.y)) << v.pos.y;
    }
    EXPECT_EQ(t.pixels_per_point, 1.25f);
}

TEST_F(Layout, LetterSpacingSkipsEachSectionsFirstGlyph) {
    SectionFormat spaced = format_of(ui());
    spaced.letter_spacing = 2.0f;
    TextJob job;
    append_to_layout_job(job, "ab", 0.0f, spaced);
    append_to_layout_job(job, "cd", 0.0f, spaced);
    LaidOutText t = lay(std::move(job));
    const auto& g = t.rows[0].glyphs;
    ASSERT_EQ(g.size(), 4u);
    // The pen is rounded first and the spacing added afterwards: an advance of 7.3 puts "b" at 7 +
    // 2 = 9.
    EXPECT_EQ(g[1].pos.x, std::round(advance(U'a')) + 2.0f);
    EXPECT_EQ(g[2].pos.x, std::round(g[1].pos.x + advance(U'b')));  // no spacing at the new section
    EXPECT_EQ(g[3].pos.x, std::round(g[2].pos.x + advance(U'c')) + 2.0f);
}

TEST_F(Layout, SectionsCoverOnlyTheirBytes) {
    TextJob job;
    job.text = "abcdef";
    // Byte ranges exclude their end, so {1, 3} is "bc". Both sections name the same bytes, which
    // are laid out once for each of them, and the bytes that no section covers are dropped.
    job.sections.push_back({0.0f, {1, 3}, format_of(ui())});
    job.sections.push_back({0.0f, {1, 3}, format_of(code())});
    LaidOutText t = lay(std::move(job));
    EXPECT_EQ(row_chars(t.rows[0]), U"bcbc");
    EXPECT_EQ(t.rows[0].glyphs[2].section_index, 1u);
}

TEST_F(Layout, RowsAlignAroundTheAnchor) {
    const float w = width("abc");
    // Positions are relative to an anchor at x 0, so centred rows extend to both sides of it and
    // Max rows lie wholly at negative x.
    for (auto [align, lo, hi] : {std::tuple{AxisAlign::Center, -w / 2, w / 2}, std::tuple{AxisAlign::Max, -w, 0.0f}}) {
        TextJob job = TextJob::simple("abc", ui(), black, inf);
        job.row_align = align;
        LaidOutText t = lay(std::move(job));
        // Row edges are rounded to 1/32 of a point but glyphs to whole pixels, so the two can
        // differ: a width of 21 centred gives a left edge of -10.5 and a first glyph at -11.
        EXPECT_EQ(t.rows[0].rect.min.x, std::round(lo * 32) / 32);
        EXPECT_EQ(t.rows[0].rect.max.x, std::round(hi * 32) / 32);
        EXPECT_EQ(t.rows[0].glyphs[0].pos.x, std::round(lo));
    }
}

TEST_F(Layout, JustifiedRowsReachTheWrapWidthExceptTheLast) {
    TextJob job;
    job.wrap_width = 200.0f;
    job.justify = true;
    append_to_layout_job(job, "one two three four five six seven eight nine ten\nend of it", 0.0f, format_of(code()));
    LaidOutText t = lay(std::move(job));
    ASSERT_GE(t.rows.size(), 3u);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        const TextRow& row = t.rows[r];
        // Trailing white space is skipped because the last visible glyph is the one brought to the
        // wrap width. The text gives every row a word, so e stays above 0 and e - 1 is a valid
        // index.
        std::size_t e = row.glyphs.size();
        while (e > 0 && is_white_space(row.glyphs[e - 1].ch)) --e;
        const float right = row.glyphs[e - 1].max_x();
        // A row that ends its paragraph and the last row of the text keep their natural width;
        // only rows broken by wrapping are stretched.
        const bool stretched = !row.ends_paragraph && r + 1 != t.rows.size();
        // Glyphs sit on whole pixels, so the right edge may miss the width by up to half a pixel.
        if (stretched) EXPECT_NEAR(right, 200.0f, 0.51f) << r;
        else EXPECT_LT(right, 190.0f) << r;
    }
    TextJob single;
    single.wrap_width = 100.0f;
    // Each of the two rows ends its paragraph or the text, so neither is stretched and a lone
    // glyph keeps its own width.
    single.justify = true;
    append_to_layout_job(single, "x\ny", 0.0f, format_of(code()));
    LaidOutText s = lay(std::move(single));
    EXPECT_EQ(s.rows[0].rect.width(), std::round(advance(U'x', code()) * 32) / 32);
}

TEST_F(Layout, FirstRowMinimumHeightAndVerticalAlignment) {
    TextJob job = TextJob::simple("a\nb", ui(), black, inf);
    job.min_first_row_height = 40.0f;
    LaidOutText t = lay(job);
    EXPECT_EQ(t.rows[0].rect.height(), 40.0f);
    // The minimum applies to the first row alone, so the second keeps the font's row height.
    EXPECT_EQ(t.rows[1].rect.height(), std::round(store_.row_height(ui())));
    LaidOutText plain = lay("a\nb");
    EXPECT_GT(t.rows[0].glyphs[0].pos.y, plain.rows[0].glyphs[0].pos.y + 20.0f);  // at the bottom

    // The row takes the larger line height, 16, which leaves 4 points beside the section of 12:
    // none of them go above its glyph for Min, half for Center and all for Max.
    for (auto [align, drop] : {std::pair{AxisAlign::Min, 0.0f}, std::pair{AxisAlign::Center, 2.0f}, std::pair{AxisAlign::Max, 4.0f}}) {
        SectionFormat tall = format_of(ui());
        tall.line_height = 16.0f;
        SectionFormat small = format_of(ui());
        small.line_height = 12.0f;
        small.vertical_align = align;
        TextJob two;
        append_to_layout_job(two, "a", 0.0f, tall);
        append_to_layout_job(two, "b", 0.0f, small);
        LaidOutText r = lay(std::move(two));
        EXPECT_EQ(r.rows[0].rect.height(), 16.0f);
        EXPECT_EQ(r.rows[0].glyphs[1].pos.y - r.rows[0].glyphs[0].pos.y, drop) << static_cast<int>(align);
    }
}

TEST_F(Layout, DecorationsShareQuadsAndLinesAcrossEqualGlyphs) {
    const Srgba8 yellow{255, 255, 0, 255}, blue{0, 0, 255, 255};
    auto make = [&](Srgba8 first_bg, Srgba8 second_bg) {
        SectionFormat a = format_of(ui()), b = format_of(ui());
        a.background = first_bg;
        b.background = second_bg;
        TextJob job;
        append_to_layout_job(job, "ab", 0.0f, a);
        append_to_layout_job(job, "c", 0.0f, b);
        return lay(std::move(job));
    };
    LaidOutText same = make(yellow, yellow);
    const TextRow& row = same.rows[0];
    // Backgrounds come before the glyphs in the mesh at four vertices a quad, so the start of the
    // glyph range tells how many background quads there are.
    EXPECT_EQ(row.glyph_vertices.start, 4u);  // one background quad for all three glyphs
    const Vertex& corner = row.mesh.vertices[0];
    // The background reaches one point beyond the first glyph on the left.
    EXPECT_EQ(corner.pos.x, row.glyphs[0].pos.x - 1.0f);
    EXPECT_EQ(corner.colour, yellow);
    EXPECT_EQ(corner.uv, (Point2{0, 0}));
    // A change of colour ends the quad, so two colours make 2 * 4 = 8 vertices. A fully
    // transparent background emits none, which leaves the 4 of the yellow one.
    EXPECT_EQ(make(yellow, blue).rows[0].glyph_vertices.start, 8u);
    EXPECT_EQ(make(yellow, Srgba8{}).rows[0].glyph_vertices.start, 4u);

    auto lines = [&](float w1, float w2) {
        SectionFormat a = format_of(ui()), b = format_of(ui());
        a.underline = StrokeSpec{w1, black};
        b.underline = StrokeSpec{w2, black};
        TextJob job;
        append_to_layout_job(job, "ab", 0.0f, a);
        append_to_layout_job(job, "cd", 0.0f, b);
        LaidOutText t = lay(std::move(job));
        // Underlines follow the glyphs in the mesh, so whatever lies past the end of the glyph
        // range belongs to them.
        return t.rows[0].mesh.vertices.size() - t.rows[0].glyph_vertices.end;
    };
    const std::size_t one_line = lines(1.0f, 1.0f);
    EXPECT_GT(one_line, 0u);
    // Strokes of different width cannot share a line, so each section draws its own and the vertex
    // count doubles.
    EXPECT_EQ(lines(1.0f, 2.0f), 2 * one_line);
}

TEST_F(Layout, PlainTextHasOneQuadPerInkedGlyph) {
    LaidOutText t = lay("a b\tc");
    const TextRow& row = t.rows[0];
    // Three inked glyphs at four vertices and six indices each give 12 and 18. Glyphs without ink
    // still move the pen but add nothing to the mesh.
    EXPECT_EQ(row.mesh.vertices.size(), 12u);  // a, b and c; the space and the tab have no ink
    EXPECT_EQ(row.mesh.indices.size(), 18u);
    EXPECT_EQ(row.first_glyph_index, 0u);
    EXPECT_EQ(row.glyph_vertices, (VertexRange{0, 12}));
    EXPECT_EQ(t.vertex_count, 12u);
    EXPECT_EQ(t.index_count, 18u);
    EXPECT_EQ(row.mesh.texture, TextureId::managed(0));
    EXPECT_EQ(t.vertex_bounds, row.vertex_bounds);
    // Texture coordinates are texels of the atlas.
    const LaidGlyph& a = row.glyphs[0];
    EXPECT_EQ(row.mesh.vertices[0].uv, (Point2{static_cast<float>(a.uv.min[0]), static_cast<float>(a.uv.min[1])}));
}

TEST_F(Layout, ItalicQuadsLeanRight) {
    SectionFormat f = format_of(ui(20));
    f.italics = true;
    TextJob job;
    append_to_layout_job(job, "l", 0.0f, f);
    LaidOutText t = lay(std::move(job));
    const auto& v = t.rows[0].mesh.vertices;
    ASSERT_EQ(v.size(), 4u);
    // Vertex 0 is at the top left and vertex 2 at the bottom left. The top is shifted right by a
    // quarter of the quad's height, so a quad 20 high leans by 5.
    EXPECT_NEAR(v[0].pos.x - v[2].pos.x, 0.25f * (v[2].pos.y - v[0].pos.y), 1e-4f);
}

TEST_F(Layout, ReportedSizeIsRoundedAndClampedToTheWrapWidth) {
    TextJob fits;
    fits.wrap_width = 100.0f;
    // The indent is chosen so that the text ends at 100.4, which overshoots the width by less than
    // a point and is reported as exactly 100.
    append_to_layout_job(fits, "i", 100.4f - advance(U'i'), format_of(ui()));
    EXPECT_EQ(lay(std::move(fits)).rect.width(), 100.0f);
    // A glyph that cannot be broken and is wider than the row by more than a point.
    const float w = advance(U'W', ui(100));
    // An advance of 94.3 would give a width of 92. The overrun is then too large to be put down to
    // rounding, and the true width is reported, so that a caller does not reserve too little room.
    LaidOutText wide = lay("W", ui(100), std::floor(w) - 2.0f);
    EXPECT_EQ(wide.rect.width(), std::round(w * 32) / 32);
}

TEST_F(Layout, TextAsGitPrintsIt) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t glyphs;
    };
    // The expected count is one glyph per code point: a combining mark is not merged with its base
    // letter, and each invalid byte counts by itself. The 0xC3 opens a two-byte sequence but must
    // not swallow the "(" after it, hence 5.
    const Case cases[] = {
        {"combining marks", "e\u0301a\u0308", 4},
        {"right-to-left", "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627", 10},
        {"tabs", "a\tb", 3},
        {"control characters", std::string("a\x01\x1b[0m\x7f", 7), 7},
        {"replaced code points", "a\uFFFDb", 3},
        {"invalid bytes", std::string("a\xff\xc3(b", 5), 5},
        {"no font has it", "\U0010FFFD\U000E0001", 2},
    };
    for (const Case& c : cases) {
        LaidOutText t = lay(c.text);
        ASSERT_EQ(t.rows.size(), 1u) << c.what;
        EXPECT_EQ(t.rows[0].glyphs.size(), c.glyphs) << c.what;
        for (const LaidGlyph& g : t.rows[0].glyphs) {
            EXPECT_TRUE(std::isfinite(g.pos.x) && std::isfinite(g.pos.y)) << c.what;
            EXPECT_GE(g.advance, 0.0f) << c.what;
        }
    }
    const ChainGlyph replacement = store_.font(ui()).replacement();
    LaidOutText missing = lay("\U0010FFFD");
    // A character that no font has shares the atlas rectangle of the replacement glyph, so it
    // remains visible and takes up width.
    EXPECT_EQ(missing.rows[0].glyphs[0].uv, replacement.glyph.uv_rect);
    EXPECT_GT(missing.rows[0].glyphs[0].advance, 0.0f);
}

TEST_F(Layout, VeryLongLineWrapsIntoManyRows) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "commit 123";  // 100,000 characters
    LaidOutText wrapped = lay(text, ui(), 600.0f);
    std::size_t glyphs = 0;
    for (const TextRow& row : wrapped.rows) {
        glyphs += row.glyphs.size();
        EXPECT_LE(row.rect.width(), 600.5f);
    }
    // Wrapping moves characters to other rows without losing any; the spaces at the row ends keep
    // their glyphs and are counted too.
    EXPECT_EQ(glyphs, 100000u);
    EXPECT_GT(wrapped.rows.size(), 100u);
    LaidOutText one = lay(text);
    EXPECT_EQ(one.rows.size(), 1u);
    // Each piece of ten characters has one space, so 10,000 of the 100,000 glyphs add no quad.
    EXPECT_EQ(one.vertex_count, 4u * 90000u);  // every character but the spaces has ink
}

// A long multi-line text in one section (a commit message, a diff): each row holds room for its own
// line, not for the rest of the text.
TEST_F(Layout, ManyLinesInOneSectionKeepRoomForTheirOwnGlyphs) {
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "fix: handle the empty case\n";
    for (bool many_sections : {false, true}) {
        TextJob job;
        if (many_sections)
            for (int i = 0; i < 3000; ++i) append_to_layout_job(job, "fix: handle the empty case\n", 0, format_of(ui()));
        else
            job = TextJob::simple(text, ui(), black, inf);
        LaidOutText t = lay(std::move(job));
        // The final newline opens one more, empty row after the 3000 lines.
        ASSERT_EQ(t.rows.size(), 3001u);
        std::size_t room = 0;
        for (const TextRow& row : t.rows) room += row.glyphs.capacity();
        // A line is 27 characters, so the text has 81,000 and the limit is 162,000. If every row
        // reserved space for all the text still to come, the sum would grow with the square of the
        // line count, to over a hundred million.
        EXPECT_LE(room, 2 * text.size()) << many_sections;
    }
}

// Every interface font draws packed per-channel texels; the built-in fonts draw grey ones.
TEST(InterfaceText, PortugueseThroughEachFontIntoTheAtlas) {
    SmoothingConfig subpixel("rgb");
    struct Case {
        FontFamily family;
        bool interface;
    };
    for (bool registered : {true, false}) {
        FontStore store(1.25f, 4096, registered ? interface_definitions() : default_font_definitions());
        for (const FontFamily& family : {FontFamily::proportional(), FontFamily::monospace(), FontFamily::named("bold")}) {
            // The named family is tried only with the interface definitions; the built-in set is
            // checked with the two general families.
            if (!registered && family.kind == FontFamily::Kind::Name) continue;
            for (const char* text : {"Alterações não commitadas", "Histórico"}) {
                LaidOutText t = layout_text(store, std::make_shared<const TextJob>(
                                                       TextJob::simple(text, {12.4f, family}, black, inf)));
                // The lock covers the reading of the atlas image and is taken after layout_text
                // has returned, so the layout does not run under it.
                std::lock_guard lock(store.atlas()->mutex);
                const CoverageImage& image = store.atlas()->atlas.image();
                std::size_t inked = 0;
                for (const LaidGlyph& g : t.rows.at(0).glyphs) {
                    // Glyphs without ink, such as the spaces, have no rectangle in the atlas and
                    // so no texels to look at.
                    if (g.uv.is_nothing()) continue;
                    ++inked;
                    bool any_ink = false;
                    for (std::size_t y = g.uv.min[1]; y < g.uv.max[1]; ++y)
                        for (std::size_t x = g.uv.min[0]; x < g.uv.max[0]; ++x) {
                            const float v = image.at(x, y);
                            // The sign tells the two kinds of texel apart: packed ones are stored
                            // as negative values and grey ones as positive. Zero passes both
                            // checks, so any_ink is needed to show that something was drawn.
                            if (registered) EXPECT_LE(v, 0.0f) << text;
                            else EXPECT_GE(v, 0.0f) << text;
                            any_ink |= v != 0.0f;
                        }
                    EXPECT_TRUE(any_ink) << text;
                }
                // Guards against a pass in which every glyph was skipped; the shorter text,
                // "Histórico", has nine inked letters.
                EXPECT_GT(inked, 5u);
            }
        }
    }
}

}  // namespace
}  // namespace quorvane::paint
