/*
 * Font bytes are registered under an interface name, and a glyph is then drawn by name, pixel size
 * and glyph index. The answer is its coverage with its place against the pen and the baseline, or
 * no value when the request is declined. Registrations belong to a name and outlast a test, so the
 * fixture renews all three before each of its tests. The smoothing setting decides whether the
 * three channels of a texel may differ, and it has to be set before the glyph is drawn.
 */
#include "paint/text/gdi.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text_test_support.h"

namespace quorvane::paint {
namespace {

using testing::SmoothingConfig;

// The glyph index of a character in the built-in file registered as "ui".
std::uint16_t index_of(char32_t c) {
    // The rasterizer takes glyph indices and not characters, so the index is looked up with a
    // separate FreeType face on the same file. An index is valid only for the file it came from.
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    auto bytes = embedded::dejavu_sans();
    FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    auto index = static_cast<std::uint16_t>(FT_Get_Char_Index(face, c));
    // The face belongs to the library and is released before it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return index;
}

class GdiGlyphs : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"ui", "ui-bold", "code"})
            register_gdi_font_file(name, embedded::dejavu_sans(), 0, nullptr);
    }
};

// The comparison is exact, so a change of case or a trailing space is enough for a name not to
// count.
TEST(GdiFontNames, OnlyTheThreeInterfaceNamesExactly) {
    for (const char* name : {"ui", "ui-bold", "code"}) EXPECT_TRUE(is_gdi_font(name)) << name;
    for (const char* name : {"UI", "ui-Bold", "code ", "", "DejaVuSans", "Ui"}) EXPECT_FALSE(is_gdi_font(name)) << name;
}

// Both limits are themselves accepted: 4 and 200 are drawn, 3 and 201 are not.
TEST_F(GdiGlyphs, SizesOutsideFourToTwoHundredAreDeclined) {
    const std::uint16_t a = index_of(U'a');
    EXPECT_FALSE(rasterize_gdi_glyph("ui", 3, a));
    EXPECT_FALSE(rasterize_gdi_glyph("ui", 201, a));
    EXPECT_FALSE(rasterize_gdi_glyph("ui", 0, a));
    EXPECT_TRUE(rasterize_gdi_glyph("ui", 4, a));
    EXPECT_TRUE(rasterize_gdi_glyph("ui", 200, a));
}

TEST_F(GdiGlyphs, OtherNamesAreDeclined) {
    for (const char* name : {"UI", "code ", "", "DejaVuSans"})
        EXPECT_FALSE(rasterize_gdi_glyph(name, 16, index_of(U'a'))) << name;
}

TEST_F(GdiGlyphs, SpaceHasNoInkButAnAdvance) {
    auto space = rasterize_gdi_glyph("ui", 16, index_of(U' '));
    // A glyph without ink is still an answer. No value would mean that the renderer declined, and
    // the caller would turn to outlines.
    ASSERT_TRUE(space);
    EXPECT_EQ(space->width, 0u);
    EXPECT_EQ(space->height, 0u);
    EXPECT_TRUE(space->coverage.empty());
    EXPECT_EQ(space->advance, 5);  // 651 units of 2048 at 16 pixels, whole pixels
}

TEST_F(GdiGlyphs, InkBoxIsPlacedAgainstPenAndBaseline) {
    auto x = rasterize_gdi_glyph("ui", 20, index_of(U'x'));
    ASSERT_TRUE(x);
    EXPECT_GT(x->width, 0u);
    EXPECT_EQ(x->coverage.size(), x->width * x->height);
    // Rows are counted downwards from the baseline, so ink above it has a negative top, and top
    // plus height is the lower edge.
    EXPECT_LT(x->top, 0);                                           // ink above the baseline
    // One pixel below the baseline is allowed for an edge that is rounded or smoothed outwards.
    EXPECT_LE(x->top + static_cast<int>(x->height), 1);             // no descender
    auto p = rasterize_gdi_glyph("ui", 20, index_of(U'p'));
    ASSERT_TRUE(p);
    EXPECT_GT(p->top + static_cast<int>(p->height), 0);             // the descender
    auto j = rasterize_gdi_glyph("ui", 20, index_of(U'j'));
    ASSERT_TRUE(j);
    EXPECT_LT(j->left, 0);                                          // reaches left of the origin
}

bool channels_differ(const GdiGlyph& g) {
    // One texel with unequal channels settles it; grey coverage repeats the same value three
    // times.
    for (const auto& c : g.coverage)
        if (c[0] != c[1] || c[1] != c[2]) return true;
    return false;
}

TEST_F(GdiGlyphs, SmoothingSettingChoosesPerChannelOrGreyCoverage) {
    struct Case {
        const char* rgba;
        bool subpixel;
    };
    for (Case c : {Case{"rgb", true}, Case{"bgr", true}, Case{"vrgb", true}, Case{"none", false},
                   Case{"unknown", false}}) {
        // Made anew inside the loop, so each setting ends before the next begins and is in place
        // before the glyph is drawn.
        SmoothingConfig config(c.rgba);
        EXPECT_EQ(system_smoothing_is_subpixel(), c.subpixel) << c.rgba;
        auto o = rasterize_gdi_glyph("ui", 16, index_of(U'o'));
        ASSERT_TRUE(o) << c.rgba;
        EXPECT_EQ(channels_differ(*o), c.subpixel) << c.rgba;
    }
}

bool same_glyph(const GdiGlyph& a, const GdiGlyph& b) {
    return a.coverage == b.coverage && a.width == b.width && a.height == b.height && a.left == b.left &&
           a.top == b.top && a.advance == b.advance;
}

// A glyph drawn right after others of any size equals the same glyph drawn by a face just made:
// nothing the face keeps between glyphs (its size, what hinting left behind) changes the next one.
TEST_F(GdiGlyphs, AGlyphIsTheSameWhateverWasDrawnBeforeIt) {
    const std::u32string text = U"Histórico açãoWMgjpy0123@&%{}";
    const auto bytes = embedded::dejavu_sans();
    // Two copies with equal contents at different addresses. Registering them in turn always
    // presents a file other than the last one, while the expected pixels stay the same.
    const std::vector<std::uint8_t> copies[2] = {{bytes.begin(), bytes.end()}, {bytes.begin(), bytes.end()}};
    std::vector<GdiGlyph> in_a_row;
    for (std::uint32_t size : {11u, 13u, 16u, 21u})
        for (char32_t c : text) {
            auto g = rasterize_gdi_glyph("ui", size, index_of(c));
            ASSERT_TRUE(g);
            in_a_row.push_back(*g);
        }
    // The second pair of loops must run in the same order as the first, because i matches each
    // glyph with its earlier drawing.
    std::size_t i = 0;
    for (std::uint32_t size : {11u, 13u, 16u, 21u})
        for (char32_t c : text) {
            register_gdi_font_file("ui", copies[i % 2], 0, nullptr);  // another file: a new face
            auto alone = rasterize_gdi_glyph("ui", size, index_of(c));
            ASSERT_TRUE(alone);
            EXPECT_TRUE(same_glyph(*alone, in_a_row[i])) << "size " << size << " character " << i;
            ++i;
        }
    // Without this the name would still refer to the local copies after they are destroyed.
    register_gdi_font_file("ui", bytes, 0, nullptr);  // the copies go with this test
}

// An empty file and one that is not a font are both declined without stopping the program, so text
// can still be drawn from outlines.
TEST(GdiUnregistered, NameWithoutUsableFontFileIsDeclined) {
    register_gdi_font_file("code", {}, 0, nullptr);
    EXPECT_FALSE(rasterize_gdi_glyph("code", 16, 68));
    const std::uint8_t junk[] = {1, 2, 3, 4};
    register_gdi_font_file("code", junk, 0, nullptr);
    EXPECT_FALSE(rasterize_gdi_glyph("code", 16, 68));
}

}  // namespace
}  // namespace quorvane::paint
