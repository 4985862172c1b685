// Font instances, font chains and the glyph cache.
#include "paint/text/font.h"

#include <gtest/gtest.h>

#include <cmath>

#include "paint/text/fonts.h"
#include "paint/text/gdi.h"
#include "text_test_support.h"

namespace quorvane::paint {
namespace {

using testing::SmoothingConfig;
using testing::interface_definitions;
using testing::static_font;

// Sizes are in points; a store multiplies them by its pixels per point before anything is drawn.
FontSpec proportional(float size) { return FontSpec{size, FontFamily::proportional()}; }

// The texels of a glyph's box in the atlas.
std::vector<float> texels_of(FontStore& store, const CachedGlyph& g) {
    std::vector<float> out;
    // The lock stays held through both loops because image refers into the shared atlas rather
    // than copying it. The returned vector is a copy, so it can be read after the lock is gone.
    std::lock_guard lock(store.atlas()->mutex);
    const CoverageImage& image = store.atlas()->atlas.image();
    // The box is half open: a minimum of 10 and a maximum of 13 give three columns, and equal
    // corners give an empty vector. Texels come out row by row.
    for (std::size_t y = g.uv_rect.min[1]; y < g.uv_rect.max[1]; ++y)
        for (std::size_t x = g.uv_rect.min[0]; x < g.uv_rect.max[0]; ++x) out.push_back(image.at(x, y));
    return out;
}

// Tests take the cursor before and after a lookup; an unchanged cursor shows that the lookup
// reserved no room in the atlas.
std::array<std::size_t, 2> atlas_cursor(FontStore& store) {
    std::lock_guard lock(store.atlas()->mutex);
    return store.atlas()->atlas.cursor();
}

TEST(FontInstance, MetricsAreRoundedToOneThirtySecondPoint) {
    FontStore store(1.25f, 4096, interface_definitions());
    FontChain& chain = store.font(proportional(12.4f));
    const FontInstance& ui = chain.instance(0);
    EXPECT_EQ(ui.name(), "ui");
    // DejaVu Sans: ascent 1901, descent -483, line gap 0 of 2048 units per em.
    const float exact = 12.4f * 1.25f * 2384.0f / 2048.0f;
    EXPECT_EQ(ui.scale_in_pixels(), static_cast<std::uint32_t>(std::round(exact)));
    // Points per font unit, taken from the unrounded height. Starting from the whole-pixel scale
    // of 18 instead would give an ascent of 367/32 rather than 368/32.
    const float k = exact / 2384.0f / 1.25f;
    EXPECT_FLOAT_EQ(ui.ascent(), std::round(32 * 1901 * k) / 32);
    EXPECT_FLOAT_EQ(ui.height_in_points(), std::round(32 * 1901 * k) / 32 - std::round(32 * -483 * k) / 32);
    // Ascent and descent are rounded separately, so their difference is still a whole number of
    // thirty-seconds, here 462.
    EXPECT_EQ(std::fmod(ui.height_in_points() * 32, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(chain.row_height(), ui.height_in_points());
    EXPECT_FLOAT_EQ(chain.pixels_per_point(), 1.25f);
}

// The offset is half of the height lost by shrinking: 0.095 is (1 - 0.81) / 2, and -0.095 *
// 11.65625 is about -1.11, which rounds to one point upwards.
TEST(FontInstance, ShrunkFontIsCentredOnTheUntweakedRow) {
    FontStore store(1.0f, 4096, default_font_definitions());
    FontChain& chain = store.font(proportional(20.0f));
    const FontInstance& emoji = chain.instance(1);
    ASSERT_EQ(emoji.name(), builtin_emoji_font);
    // Scale 0.81: ascent 18.5 and descent -6.84375 points give an offset of round(-0.095 * 11.65625).
    EXPECT_EQ(emoji.y_offset_in_points(), -1.0f);
    // Ascent and descent span 2596 units, or 25.35 pixels at this size. Only after the factor 0.81
    // is the result rounded, from 20.53 to 21.
    const float span = 20.0f * (1896.0f + 700.0f) / 2048.0f;
    EXPECT_EQ(emoji.scale_in_pixels(), static_cast<std::uint32_t>(std::round(span * 0.81f)));
}

// The font and the atlas are good and only one scale is zero in each call, so each message can
// come only from the check it names. Death tests run the statement in a child process, which
// leaves this one untouched.
TEST(FontInstance, CreationChecksItsScales) {
    FontDefinitions d = default_font_definitions();
    auto font = load_font("DejaVuSans", *d.font_data.at("DejaVuSans"));
    auto atlas = std::make_shared<SharedAtlas>(1024, 32);
    EXPECT_DEATH(FontInstance(atlas, 1.0f, "DejaVuSans", font, 0.0f, {}), "assertion failed: scale_in_pixels > 0.0");
    EXPECT_DEATH(FontInstance(atlas, 0.0f, "DejaVuSans", font, 12.0f, {}), "assertion failed: pixels_per_point > 0.0");
}

TEST(FontInstance, TabAndThinSpaceAreDerivedFromTheSpace) {
    FontStore store(1.0f, 4096, interface_definitions());
    FontInstance& ui = store.font(proportional(14.0f)).instance(0);
    const auto space = ui.glyph_info(U' ');
    ASSERT_TRUE(space);
    // Read after the space has been looked up, so that whatever the space itself needed is not
    // counted against the tab and the thin space.
    const auto before = atlas_cursor(store);
    const auto tab = ui.glyph_info(U'\t');
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->id, space->id);
    EXPECT_FLOAT_EQ(tab->advance_width, 4 * space->advance_width);
    // A tab is only an advance. Without ink it must not point at any texels.
    EXPECT_TRUE(tab->uv_rect.is_nothing());
    const auto thin = ui.glyph_info(U'\u2009');
    ASSERT_TRUE(thin);
    // The smaller of the two limits wins. Here the row is about 16.3 points high, whose sixth is
    // 2.7, while half a space is only about 2, so the space decides.
    EXPECT_FLOAT_EQ(thin->advance_width, std::min(space->advance_width / 2, ui.height_in_points() / 6));
    EXPECT_EQ(atlas_cursor(store), before);
}

// These characters answer with a present but empty glyph. That differs from no value, which tells
// a chain to look in its next font and at last to show the replacement.
TEST(FontInstance, ZeroWidthCharactersCostNoAtlasSpace) {
    FontStore store(1.0f, 4096, interface_definitions());
    FontInstance& ui = store.font(proportional(14.0f)).instance(0);
    const auto before = atlas_cursor(store);
    for (char32_t c : {U'\u200B', U'\uFEFF', U'\r', U'\u202E', U'\u2066'}) {
        auto g = ui.glyph_info(c);
        ASSERT_TRUE(g) << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(*g, CachedGlyph{}) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_EQ(atlas_cursor(store), before);
    // A line feed is not special here.
    EXPECT_NE(ui.glyph_info(U'\n'), std::optional<CachedGlyph>(CachedGlyph{}));
}

TEST(FontInstance, BuiltInFontsAreNotAskedForExcludedCharacters) {
    FontDefinitions d = default_font_definitions();
    // The same font data under a second name. Both families therefore differ in nothing but the
    // name, which shows that the exclusion goes by name and not by contents.
    d.font_data["icons"] = d.font_data.at(std::string(builtin_icon_font));
    d.families[FontFamily::named("icons")] = {"icons"};
    d.families[FontFamily::named("builtin")] = {std::string(builtin_icon_font)};
    FontStore store(1.0f, 4096, d);
    // U+F200 is a glyph of the icon font; under its built-in name it is not taken from it.
    EXPECT_TRUE(store.font({14.0f, FontFamily::named("icons")}).instance(0).glyph_info(U'\uF200'));
    FontInstance& builtin = store.font({14.0f, FontFamily::named("builtin")}).instance(0);
    EXPECT_FALSE(builtin.glyph_info(U'\uF200'));
    // The neighbouring character is still found, so the refusal above concerns one character and
    // not the whole font.
    EXPECT_TRUE(builtin.glyph_info(U'\uF201'));
}

// A single font reports a missing character as no value; choosing a replacement is left to the
// chain.
TEST(FontInstance, CharacterWithoutGlyphIsNotShown) {
    FontStore store(1.0f, 4096, interface_definitions());
    EXPECT_FALSE(store.font(proportional(14.0f)).instance(0).glyph_info(U'\U0010FFFD'));
}

TEST(FontChain, FallsBackAlongTheChainThenToTheReplacement) {
    FontStore store(1.0f, 4096, interface_definitions());
    FontChain& chain = store.font(proportional(14.0f));
    // The instance numbers below are positions in this list, so adding or reordering fonts in the
    // definitions shifts them.
    ASSERT_EQ(chain.instances().size(), 4u);  // ui, then the built-in fonts
    EXPECT_EQ(chain.glyph_info(U'a').instance, 0u);                   // ui
    EXPECT_EQ(chain.glyph_info(U'\U0001F355').instance, 2u);          // the emoji font
    EXPECT_EQ(chain.glyph_info(U'\uF09B').instance, 3u);              // the icon font
    const ChainGlyph missing = chain.glyph_info(U'\U0010FFFD');
    EXPECT_EQ(missing.instance, chain.replacement().instance);
    EXPECT_EQ(missing.glyph, chain.replacement().glyph);
    // The replacement is U+25FB, taken from the first font that has it, here the interface font
    // itself.
    EXPECT_EQ(chain.replacement().glyph, chain.instance(0).glyph_info(U'\u25FB').value());
    EXPECT_EQ(chain.glyph_info(U'\U0010FFFD').glyph, missing.glyph);  // from the chain's cache
}

// The instance number is 0 even though the list is empty, so callers must not use it as an index
// without checking that there are fonts.
TEST(FontChain, EmptyListAnswersWithTheEmptyGlyph) {
    FontChain chain({});
    EXPECT_EQ(chain.row_height(), 0.0f);
    EXPECT_EQ(chain.pixels_per_point(), 1.0f);
    EXPECT_EQ(chain.glyph_info(U'a').instance, 0u);
    EXPECT_EQ(chain.glyph_info(U'a').glyph, CachedGlyph{});
}

TEST(GlyphTexels, InterfaceFontsArePackedSubpixelOthersGrey) {
    // The smoothing setting has to be in force before the first glyph is drawn, because it decides
    // the kind of coverage stored in the atlas. As the first local it is also destroyed last,
    // after the store.
    SmoothingConfig subpixel("rgb");
    FontStore store(1.0f, 4096, interface_definitions());
    struct Case {
        FontSpec spec;
        bool packed;
    };
    const Case cases[] = {
        {proportional(24.0f), true},
        {{24.0f, FontFamily::named("bold")}, true},
        {{24.0f, FontFamily::monospace()}, true},
    };
    for (const Case& c : cases) {
        FontChain& chain = store.font(c.spec);
        const CachedGlyph m = chain.instance(0).glyph_info(U'M').value();
        const auto texels = texels_of(store, m);
        ASSERT_FALSE(texels.empty());
        bool full = false;
        for (float t : texels) {
            // The sign tells the two kinds of texel apart: packed subpixel values are negative
            // whole numbers, grey coverage is never negative, and zero means no ink in both.
            EXPECT_LE(t, 0.0f);
            EXPECT_EQ(t, std::floor(t));
            full |= t == -16777216.0f;  // R = G = B = 255
        }
        EXPECT_TRUE(full) << format_font_family(c.spec.family);
        // The built-in font behind it draws grey coverage.
        std::uint32_t builtin = 0;
        while (chain.instance(builtin).is_gdi()) ++builtin;
        const CachedGlyph grey = chain.instance(builtin).glyph_info(U'M').value();
        for (float t : texels_of(store, grey)) EXPECT_GE(t, 0.0f);
    }
}

TEST(GlyphTexels, PackedValuesFollowTheChannelOrder) {
    // The value is -(first + 256 * second + 65536 * third + 1). Full coverage gives -(16777215 +
    // 1), which is -2^24 and still exact in a float; a lone 1 in the third channel gives -(65536 +
    // 1).
    EXPECT_EQ(pack_subpixel_texel(255, 255, 255), -16777216.0f);
    EXPECT_EQ(pack_subpixel_texel(1, 0, 0), -2.0f);
    EXPECT_EQ(pack_subpixel_texel(0, 0, 1), -65537.0f);
}

TEST(GlyphTexels, LargeInterfaceTextFallsBackToOutlines) {
    SmoothingConfig subpixel("rgb");
    FontStore store(1.25f, 4096, interface_definitions());
    // 180 points at 1.25: an em of about 225 pixels, beyond what the system renderer is asked for.
    const CachedGlyph big = store.font(proportional(180.0f)).instance(0).glyph_info(U'o').value();
    const auto texels = texels_of(store, big);
    ASSERT_FALSE(texels.empty());
    for (float t : texels) EXPECT_GE(t, 0.0f);
    // The choice is made for each glyph size: the same font in the same store is at 15 pixels per
    // em here and gets packed texels again.
    const CachedGlyph small = store.font(proportional(12.0f)).instance(0).glyph_info(U'o').value();
    for (float t : texels_of(store, small)) EXPECT_LE(t, 0.0f);
}

TEST(GlyphTexels, FailingSystemRendererFallsBackToOutlines) {
    SmoothingConfig subpixel("rgb");
    const std::uint8_t junk[] = {0, 1, 0, 0};
    register_gdi_font_file("ui", junk, 0, nullptr);  // the system face cannot be opened
    FontDefinitions d = default_font_definitions();
    auto font = load_font("DejaVuSans", *d.font_data.at("DejaVuSans"));
    auto atlas = std::make_shared<SharedAtlas>(1024, 32);
    // The name "ui" is what sends this instance to the system renderer, while its outlines come
    // from the intact font passed beside it. Only the first of the two can fail.
    FontInstance ui(atlas, 1.0f, "ui", font, 20.0f, {});
    const CachedGlyph o = ui.glyph_info(U'o').value();
    ASSERT_FALSE(o.uv_rect.is_nothing());
    // A blank box would also pass the test for non-negative values, so at least one texel must
    // hold ink.
    bool ink = false;
    for (std::size_t y = o.uv_rect.min[1]; y < o.uv_rect.max[1]; ++y)
        for (std::size_t x = o.uv_rect.min[0]; x < o.uv_rect.max[0]; ++x) {
            EXPECT_GE(atlas->atlas.image().at(x, y), 0.0f);
            ink |= atlas->atlas.image().at(x, y) > 0.0f;
        }
    EXPECT_TRUE(ink);
    EXPECT_GT(o.advance_width, 0.0f);
}

TEST(GlyphTexels, GreySmoothingGivesEqualChannels) {
    SmoothingConfig grey("none");
    FontStore store(1.0f, 4096, interface_definitions());
    const CachedGlyph o = store.font(proportional(16.0f)).instance(0).glyph_info(U'o').value();
    for (float t : texels_of(store, o)) {
        // Zero stands for no ink and is not a packed value. Unpacking it would give -1, and
        // converting a negative float to an unsigned type is undefined.
        if (t == 0.0f) continue;
        // Undoes the packing: coverage 128 in all three channels is stored as -8421505 and comes
        // back as 0x808080. The result fits in 24 bits, so the top channel needs no mask.
        const auto v = static_cast<std::uint32_t>(-t - 1);
        EXPECT_EQ(v & 0xFF, (v >> 8) & 0xFF);
        EXPECT_EQ(v & 0xFF, v >> 16);
    }
}

}  // namespace
}  // namespace quorvane::paint
