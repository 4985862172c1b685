// Font definitions, the font store and the Fonts handle with its laid-out-text cache.
#include "paint/text/fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "paint/text/text_layout_types.h"
#include "text_test_support.h"

namespace quorvane::paint {
namespace {

using testing::interface_definitions;

const float nan = std::numeric_limits<float>::quiet_NaN();
// An infinite wrap width means that lines are not wrapped, and it passes through the rounding to
// whole points unchanged.
const float inf = std::numeric_limits<float>::infinity();

FontSpec proportional(float size) { return FontSpec{size, FontFamily::proportional()}; }

TEST(FontDefinitions, BuiltInFontsAndFamilies) {
    const FontDefinitions d = default_font_definitions();
    EXPECT_EQ(d.font_data.size(), 4u);
    // The order matters as much as the names, since a chain asks its fonts from first to last.
    // Monospace text therefore tries the proportional font before the symbol fonts.
    const std::vector<std::string> mono = {"DejaVuSansMono", "DejaVuSans", "Symbola", "FontAwesome"};
    const std::vector<std::string> prop = {"DejaVuSans", "Symbola", "FontAwesome"};
    EXPECT_EQ(d.families.at(FontFamily::monospace()), mono);
    EXPECT_EQ(d.families.at(FontFamily::proportional()), prop);
    EXPECT_FLOAT_EQ(d.font_data.at("Symbola")->tweak.scale, 0.81f);
    EXPECT_FLOAT_EQ(d.font_data.at("FontAwesome")->tweak.scale, 0.9f);
    // A size floor catches an embedded font that is empty or cut short, without tying the test to
    // exact file sizes.
    for (const auto& [name, data] : d.font_data) EXPECT_GT(data->bytes.size(), 100000u) << name;
}

TEST(FontDefinitions, FamilyTextForms) {
    EXPECT_EQ(format_font_family(FontFamily::proportional()), "Proportional");
    EXPECT_EQ(format_font_family(FontFamily::monospace()), "Monospace");
    // The quoted form also turns up in the message that stops the program when a family has no
    // fonts.
    EXPECT_EQ(format_font_family(FontFamily::named("bold")), "Name(\"bold\")");
}

// Both ends are excluded. NaN compares false with everything, so the range check has to be phrased
// as what is accepted for NaN to be refused.
TEST(FontStore, PixelsPerPointMustLieBetweenZeroAndHundred) {
    const std::pair<float, const char*> refused[] = {{0.0f, "0"}, {100.0f, "100"}, {nan, "NaN"}, {-1.5f, "-1.5"}};
    // The newline closes the pattern right after the number, so "0" does not also match a message
    // that prints "0.5".
    for (const auto& [ppp, text] : refused)
        EXPECT_DEATH(FontStore(ppp, 4096, default_font_definitions()),
                     std::string("pixels_per_point out of range: ") + text + "\n");
    for (float ppp : {0.01f, 99.9f}) EXPECT_EQ(FontStore(ppp, 4096, default_font_definitions()).pixels_per_point(), ppp);
}

// The atlas is as wide as the largest texture side up to 16384, so a side of 32768 is cut to that.
// A side of 512 stops the program instead of being raised.
TEST(FontStore, AtlasWidthFollowsTheTextureSide) {
    EXPECT_EQ(FontStore(1.0f, 8192, default_font_definitions()).atlas()->atlas.size()[0], 8192u);
    EXPECT_EQ(FontStore(1.0f, 32768, default_font_definitions()).atlas()->atlas.size()[0], 16384u);
    EXPECT_DEATH(FontStore(1.0f, 512, default_font_definitions()), "Tiny texture atlas");
}

TEST(FontStore, SizesAreClampedAndKeyedByTheirBits) {
    FontStore store(1.0f, 4096, default_font_definitions());
    // Chains are compared by address: the same address means the same cached chain. This relies on
    // a chain staying where it is while further sizes are added to the store.
    FontChain* smallest = &store.font(proportional(0.1f));
    // Zero, negative sizes and NaN all end up at the lower limit. NaN needs this most, because as
    // a key it would not equal itself.
    for (float size : {0.0f, -3.0f, nan}) EXPECT_EQ(&store.font(proportional(size)), smallest) << size;
    EXPECT_EQ(&store.font(proportional(5000.0f)), &store.font(proportional(2048.0f)));
    FontChain& a = store.font(proportional(12.4f));
    // The two sizes differ by a few steps of float precision, enough for separate chains. Both
    // come to about 14.43 pixels and so share the font instance of scale 14, while 24 points needs
    // scale 28.
    FontChain& b = store.font(proportional(12.40001f));
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.instances()[0], b.instances()[0]);  // the same whole-pixel scale
    EXPECT_NE(a.instances()[0], store.font(proportional(24.0f)).instances()[0]);
}

TEST(FontStore, ConfigurationErrorsStopTheProgram) {
    // An unbound family is noticed when it is asked for and not when the store is made. The
    // parentheses in the pattern are escaped because death tests match regular expressions.
    FontStore store(1.0f, 4096, default_font_definitions());
    EXPECT_DEATH(store.font({12.0f, FontFamily::named("bold")}), "FontFamily::Name\\(\"bold\"\\) is not bound to any fonts");

    FontDefinitions missing = default_font_definitions();
    missing.families[FontFamily::named("x")] = {"nowhere"};
    // A family that lists an unknown font does not stop the construction either; the program ends
    // at the first request for that family.
    FontStore with_missing(1.0f, 4096, missing);
    EXPECT_DEATH(with_missing.font({12.0f, FontFamily::named("x")}), "No font data found for \"nowhere\"");

    FontDefinitions junk = default_font_definitions();
    // Unreadable font data stops the program while the store is being made, even though no family
    // uses it.
    junk.font_data["junk"] = std::make_shared<const FontData>(FontData::from_owned({1, 2, 3, 4}));
    EXPECT_DEATH(FontStore(1.0f, 4096, junk), "Error parsing \"junk\" TTF/OTF font file: InvalidFont");
}

TEST(FontStore, OwnedFontBytesAreKeptByTheStore) {
    FontDefinitions d = default_font_definitions();
    auto bytes = embedded::dejavu_sans();
    d.font_data["copy"] =
        std::make_shared<const FontData>(FontData::from_owned(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
    d.families[FontFamily::named("copy")] = {"copy"};
    FontStore store(1.0f, 4096, d);
    // Drops the test's own references to the font bytes. The glyph is looked up only afterwards,
    // so it can be read only if the store keeps the bytes alive.
    d = FontDefinitions{};
    EXPECT_GT(store.font({14.0f, FontFamily::named("copy")}).glyph_info(U'a').glyph.advance_width, 0.0f);
}

// --- Fonts and the laid-out-text cache ------------------------------------------------------

TextJob plain_job(std::string text, float wrap = inf) {
    return TextJob::simple(std::move(text), proportional(12.4f), Srgba8{0, 0, 0, 255}, wrap);
}

TEST(FontsCache, SameJobIsSharedWithinAndAcrossOnePass) {
    Fonts fonts(1.0f, 4096, interface_definitions());
    fonts.begin_pass(1.0f, 4096);
    // Layouts are compared as shared pointers, so equality means the very same object came back
    // from the cache and not merely equal contents.
    auto first = fonts.layout_job(plain_job("Histórico"));
    EXPECT_EQ(fonts.layout_job(plain_job("Histórico")), first);
    fonts.begin_pass(1.0f, 4096);
    EXPECT_EQ(fonts.layout_job(plain_job("Histórico")), first);  // used in the pass just ended
    // This call ends a pass in which the text was used, so the entry survives it. The next call
    // ends a pass without any use and drops it.
    fonts.begin_pass(1.0f, 4096);
    fonts.begin_pass(1.0f, 4096);  // a whole pass without it
    // Because first is still held, its address cannot be given to the new layout, which makes the
    // comparison of pointers reliable.
    auto again = fonts.layout_job(plain_job("Histórico"));
    EXPECT_NE(again, first);
    EXPECT_EQ(again->rect, first->rect);
}

// 199.6 and 200.4 both become 200 and share one entry, while 200.5 rounds up to 201. The job kept
// in the result holds the rounded width, not the one asked for.
TEST(FontsCache, WrapWidthIsRoundedToWholePoints) {
    Fonts fonts(1.0f, 4096, interface_definitions());
    auto a = fonts.layout_job(plain_job("abc", 199.6f));
    EXPECT_EQ(fonts.layout_job(plain_job("abc", 200.4f)), a);
    EXPECT_EQ(a->job->wrap_width, 200.0f);
    EXPECT_EQ(fonts.layout_job(plain_job("abc", 200.5f))->job->wrap_width, 201.0f);
    EXPECT_EQ(fonts.layout_job(plain_job("abc", inf))->job->wrap_width, inf);
}

TEST(FontsCache, HashTreatsSignedZerosAlikeAndSeesEveryField) {
    TextJob a = plain_job("abc");
    TextJob b = plain_job("abc");
    // Zero and minus zero compare equal but have different bits, so hashing the raw bits would
    // give two equal jobs different hashes.
    b.sections[0].indent = -0.0f;
    b.min_first_row_height = -0.0f;
    EXPECT_EQ(hash_text_job(a), hash_text_job(b));
    const auto base = hash_text_job(a);
    // Each copy gets exactly one change, so a failure prints the index of the field that the hash
    // overlooks. A new field in the job needs its own entry here.
    std::vector<TextJob> changed(12, a);
    changed[0].text = "abd";
    changed[1].sections[0].format.font.size = 12.5f;
    changed[2].sections[0].format.font.family = FontFamily::named("bold");
    changed[3].sections[0].format.color = Srgba8{1, 0, 0, 255};
    changed[4].sections[0].format.line_height = 0.0f;  // present, though zero
    changed[5].sections[0].format.underline = StrokeSpec{1.0f, Srgba8{0, 0, 0, 255}};
    changed[6].row_limit = 1;
    changed[7].overflow_char.reset();
    changed[8].newline_breaks = false;
    changed[9].row_align = AxisAlign::Center;
    changed[10].round_output = false;
    changed[11].sections[0].span.end = 2;
    // The cache table is searched by a 64-bit number and not by the job itself, so a field missing
    // from the hash could hand back text laid out for another job.
    for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_NE(hash_text_job(changed[i]), base) << i;
    TextJob with_nan = a, other_nan = a;
    with_nan.sections[0].indent = std::numeric_limits<float>::quiet_NaN();
    // A NaN with the other sign bit. The hash must treat all NaNs as one value, or such jobs would
    // miss the cache.
    other_nan.sections[0].indent = -std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(hash_text_job(with_nan), hash_text_job(other_nan));
}

TEST(FontsCache, NewScaleStartsOverWithANewAtlas) {
    Fonts fonts(1.0f, 4096, interface_definitions());
    auto text = fonts.layout_job(plain_job("Alterações"));
    // Each call takes the pending changes away, so the loop empties them. What is reported after
    // the change of scale then belongs to the new atlas alone.
    while (fonts.font_image_delta()) {
    }
    const AtlasState before = fonts.atlas_state();
    fonts.begin_pass(2.0f, 4096);
    EXPECT_NE(fonts.atlas_state(), before);
    EXPECT_EQ(fonts.pixels_per_point(), 2.0f);
    auto delta = fonts.font_image_delta();
    ASSERT_TRUE(delta);
    // A delta without a position replaces the texture as a whole, which a new atlas needs because
    // the old contents no longer apply.
    EXPECT_FALSE(delta->position);  // the whole image
    EXPECT_FALSE(fonts.font_image_delta());
    auto relaid = fonts.layout_job(plain_job("Alterações"));
    EXPECT_NE(relaid, text);
    EXPECT_EQ(relaid->pixels_per_point, 2.0f);
    EXPECT_EQ(text->pixels_per_point, 1.0f);  // still valid where it is held
}

TEST(FontsCache, FullAtlasIsRebuiltAtTheNextPass) {
    Fonts fonts(1.0f, 1024, interface_definitions());
    const AtlasState start = fonts.atlas_state();
    // A pass with the same scale and room left in the atlas must change nothing; this rules out a
    // rebuild at every pass.
    fonts.begin_pass(1.0f, 1024);
    EXPECT_EQ(fonts.atlas_state(), start);
    std::string big;
    for (char32_t c = 0x21; c < 0x17F; ++c) {
        std::size_t i = 0;
        char buf[4];
        if (c < 0x80) buf[i++] = static_cast<char>(c);
        else {
            // Two-byte UTF-8, enough for every character below U+0800. U+00E9 gives 0xC0 | 3 =
            // 0xC3 and then 0x80 | 0x29 = 0xA9.
            buf[i++] = static_cast<char>(0xC0 | (c >> 6));
            buf[i++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        big.append(buf, i);
    }
    // 350 characters at 100 points are far more than the narrow atlas is meant to hold. The result
    // is not kept, as only the filling matters.
    fonts.layout_job(TextJob::simple(big, proportional(100.0f), Srgba8{0, 0, 0, 255}, inf));
    fonts.begin_pass(1.0f, 1024);
    // Exactly one higher: the full atlas leads to a single rebuild.
    EXPECT_EQ(fonts.atlas_state().store_generation, start.store_generation + 1);
}

TEST(FontsCache, EmptyTextHasOneEmptySection) {
    Fonts fonts(1.0f, 4096, interface_definitions());
    auto text = fonts.layout("", proportional(12.4f), Srgba8{0, 0, 0, 255}, inf);
    // The section covers no bytes but still carries the font, so the one row has a height and an
    // empty text keeps its place in a layout.
    ASSERT_EQ(text->job->sections.size(), 1u);
    EXPECT_EQ(text->job->sections[0].span, (ByteRange{0, 0}));
    ASSERT_EQ(text->rows.size(), 1u);
    EXPECT_GT(text->rect.height(), 0.0f);
}

TEST(FontsCache, SimpleJobHasTheProgramsPlainFormat) {
    const TextJob job = TextJob::simple("x", proportional(11.0f), Srgba8{1, 2, 3, 255}, 50.0f);
    const SectionFormat& f = job.sections[0].format;
    EXPECT_EQ(f.font, proportional(11.0f));
    EXPECT_EQ(f.color, (Srgba8{1, 2, 3, 255}));
    EXPECT_TRUE(f.background.is_transparent());
    EXPECT_FALSE(f.line_height);
    // Max is the bottom edge, as y grows downwards.
    EXPECT_EQ(f.vertical_align, AxisAlign::Max);
    EXPECT_EQ(job.wrap_width, 50.0f);
    EXPECT_EQ(job.overflow_char, std::optional<char32_t>(U'\u2026'));
    EXPECT_TRUE(job.newline_breaks);
    EXPECT_TRUE(job.round_output);
}

TEST(FontsCache, TextsHeldAcrossPassesKeepTheirContents) {
    Fonts fonts(1.0f, 4096, interface_definitions());
    std::vector<std::shared_ptr<const LaidOutText>> held;
    for (int pass = 0; pass < 4; ++pass) {
        // Passes 0 and 1 run at scale 1, passes 2 and 3 at scale 2. The held texts thus live
        // through ordinary clearing of the cache as well as a complete restart.
        fonts.begin_pass(pass < 2 ? 1.0f : 2.0f, 4096);
        for (int i = 0; i < 300; ++i) {
            auto text = fonts.layout_job(plain_job("linha " + std::to_string(pass * 1000 + i)));
            // Every seventh text is held, 43 in a pass and 172 in all. The others are left to the
            // cache, so their memory can be freed and reused while the held ones must stay intact.
            if (i % 7 == 0) held.push_back(text);
        }
    }
    std::size_t k = 0;
    for (int pass = 0; pass < 4; ++pass)
        for (int i = 0; i < 300; i += 7, ++k) {
            EXPECT_EQ(held[k]->job->text, "linha " + std::to_string(pass * 1000 + i));
            EXPECT_EQ(held[k]->pixels_per_point, pass < 2 ? 1.0f : 2.0f);
        }
}

TEST(FontsCache, TableKeepsExactlyTheEntriesOfThePass) {
    TextCache cache;
    auto text = std::make_shared<const LaidOutText>();
    // The low 16 bits of all these keys are zero, so keys collide if slots are chosen by low bits.
    // Zero is itself a key here and cannot double as the mark of an empty slot.
    for (std::uint64_t k = 0; k < 1000; ++k) cache.insert(k * 0x10000, {text, 0});  // keys crowding few slots
    EXPECT_EQ(cache.size(), 1000u);
    cache.generation = 1;
    // Marks the keys 0, 3, 6 up to 999 as used in generation 1, which makes 999 / 3 + 1 = 334
    // entries. The rest keep generation 0 and are dropped.
    for (std::uint64_t k = 0; k < 1000; k += 3) cache.find(k * 0x10000)->last_used = 1;
    cache.drop_unused();
    EXPECT_EQ(cache.size(), 334u);
    // Every key is looked up again, since removing one entry must not hide another that had
    // collided with it.
    for (std::uint64_t k = 0; k < 1000; ++k) EXPECT_EQ(cache.find(k * 0x10000) != nullptr, k % 3 == 0) << k;
    cache.generation = 2;
    cache.drop_unused();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.find(0), nullptr);
}

TEST(FontsToolkit, PreloadPutsCommonGlyphsIntoTheAtlas) {
    Fonts fonts(1.0f, 4096, interface_definitions());
    // Clears the changes that creating the fonts left pending, so the delta below can come only
    // from the preloading.
    while (fonts.font_image_delta()) {
    }
    fonts.preload_common_characters(proportional(12.4f));
    auto delta = fonts.font_image_delta();
    ASSERT_TRUE(delta);
    EXPECT_GT(texture_image_size(delta->image)[0], 100u);
}

TEST(FontsToolkit, GlyphsForTheToolkitBridge) {
    Fonts fonts(1.0f, 4096, interface_definitions());
    const FontSpec spec = proportional(12.4f);
    const GlyphForToolkit m = fonts.glyph_for_toolkit(spec, U'M');
    EXPECT_GT(m.advance, 0.0f);
    EXPECT_NE(m.texel_min, m.texel_max);
    // The box is in points and the texels are in pixels; the widths agree only because this test
    // uses one pixel per point.
    EXPECT_EQ(m.box.width(), static_cast<float>(m.texel_max[0] - m.texel_min[0]));
    EXPECT_GT(m.box.min.y, 0.0f);  // below the row's top
    EXPECT_LT(m.box.max.y, fonts.row_height(spec));
    const GlyphForToolkit space = fonts.glyph_for_toolkit(spec, U' ');
    EXPECT_EQ(space.texel_min, space.texel_max);
    EXPECT_GT(space.advance, 0.0f);
    // The same glyph as text layout places it.
    auto text = fonts.layout_no_wrap("M", spec, Srgba8{0, 0, 0, 255});
    // The first vertex of a glyph is its top left corner. The comparison is exact, because text
    // drawn through the toolkit must sit on the same pixels as text from the layout.
    const Vertex& top_left = text->rows[0].mesh.vertices[0];
    EXPECT_EQ(top_left.pos.y, m.box.min.y);
    EXPECT_EQ(top_left.pos.x, m.box.min.x);
}

}  // namespace
}  // namespace quorvane::paint
