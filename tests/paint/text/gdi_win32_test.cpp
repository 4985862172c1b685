/*
 * Rasterizes glyphs through rasterize_gdi_glyph and checks their size, placement and coverage
 * against what Windows itself reports. A character first becomes a glyph index by way of a
 * throwaway device context, and that index is then passed to the rasterizer with a face name and a
 * size. The smoothing tests change a system-wide setting, so they hold a guard object that must
 * outlive the calls it is meant to affect.
 */
#include "paint/text/gdi.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <optional>

namespace quorvane::paint {
namespace {

// The glyph index of a character in the font the system gives for the interface's face.
std::uint16_t index_of(const wchar_t* face, int weight, wchar_t c) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontW(-16, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, 0, face);
    HGDIOBJ old = SelectObject(dc, font);
    WORD index = 0;
    // With this flag a character the font lacks yields 0xFFFF instead of the default glyph's
    // index, which is what the ASSERT_NE on the index relies on.
    GetGlyphIndicesW(dc, &c, 1, &index, GGI_MARK_NONEXISTING_GLYPHS);
    // The font has to leave the device context before DeleteObject, since GDI does not delete an
    // object that is still selected.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return index;
}

// Sets the system's font smoothing for the scope, as the user would in the display settings.
class Smoothing {
public:
    explicit Smoothing(bool cleartype) {
        // Read before the first set, so that the destructor has the earlier type to put back.
        SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &old_, 0);
        set(cleartype ? FE_FONTSMOOTHINGCLEARTYPE : FE_FONTSMOOTHINGSTANDARD);
    }
    ~Smoothing() { set(old_); }
    Smoothing(const Smoothing&) = delete;
    Smoothing& operator=(const Smoothing&) = delete;

private:
    static void set(UINT type) {
        SystemParametersInfoW(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0);
        // This action takes the value itself in the pointer argument, not an address, hence the
        // cast. The final 0 keeps the change out of the user's stored profile.
        SystemParametersInfoW(SPI_SETFONTSMOOTHINGTYPE, 0, reinterpret_cast<void*>(static_cast<UINT_PTR>(type)), 0);
    }
    UINT old_ = FE_FONTSMOOTHINGSTANDARD;
};

bool channels_differ(const GdiGlyph& g) {
    for (const auto& c : g.coverage)
        if (c[0] != c[1] || c[1] != c[2]) return true;
    return false;
}

TEST(WindowsGdi, DrawsGlyphsOfTheInterfaceFacesWithTheirInkBox) {
    struct Case {
        const char* name;
        const wchar_t* face;
        int weight;
    };
    for (Case c : {Case{"ui", L"Segoe UI", 400}, Case{"ui-bold", L"Segoe UI", 700}, Case{"code", L"Consolas", 400}}) {
        SCOPED_TRACE(c.name);
        const std::uint16_t x = index_of(c.face, c.weight, L'x');
        ASSERT_NE(x, 0xFFFF);
        auto glyph = rasterize_gdi_glyph(c.name, 20, x);
        ASSERT_TRUE(glyph);
        EXPECT_GT(glyph->width, 0u);
        EXPECT_EQ(glyph->coverage.size(), glyph->width * glyph->height);
        EXPECT_GT(glyph->advance, 0);
        EXPECT_LT(glyph->top, 0);                                // ink above the baseline
        // Rows count downwards from the baseline, so top + height is the bottom edge: a top of -9
        // with a height of 10 gives 1, the most allowed here.
        EXPECT_LE(glyph->top + static_cast<int>(glyph->height), 1);  // no descender
        auto p = rasterize_gdi_glyph(c.name, 20, index_of(c.face, c.weight, L'p'));
        ASSERT_TRUE(p);
        EXPECT_GT(p->top + static_cast<int>(p->height), 0);      // the descender
        auto space = rasterize_gdi_glyph(c.name, 20, index_of(c.face, c.weight, L' '));
        ASSERT_TRUE(space);
        EXPECT_EQ(space->width, 0u);
        EXPECT_TRUE(space->coverage.empty());
        EXPECT_GT(space->advance, 0);
    }
    // Sizes 3 and 201 are refused although the face and index are good. The third call has a
    // usable size but the name in capitals, so names are matched by case.
    EXPECT_FALSE(rasterize_gdi_glyph("ui", 3, index_of(L"Segoe UI", 400, L'x')));
    EXPECT_FALSE(rasterize_gdi_glyph("ui", 201, index_of(L"Segoe UI", 400, L'x')));
    EXPECT_FALSE(rasterize_gdi_glyph("UI", 16, index_of(L"Segoe UI", 400, L'x')));
}

TEST(WindowsGdi, SmoothingSettingIsReadAtEveryCall) {
    // Going there and back makes a value remembered from the first call fail on the second pass.
    for (bool cleartype : {true, false, true}) {
        Smoothing smoothing(cleartype);
        EXPECT_EQ(system_smoothing_is_subpixel(), cleartype);
    }
}

TEST(WindowsGdi, StandardSmoothingGivesGreyCoverage) {
    Smoothing smoothing(false);
    auto glyph = rasterize_gdi_glyph("ui", 16, index_of(L"Segoe UI", 400, L'o'));
    ASSERT_TRUE(glyph);
    EXPECT_GT(glyph->width, 0u);
    EXPECT_FALSE(channels_differ(*glyph));
}

TEST(WindowsGdi, ClearTypeGivesPerChannelCoverage) {
    Smoothing smoothing(true);
    auto glyph = rasterize_gdi_glyph("ui", 16, index_of(L"Segoe UI", 400, L'o'));
    ASSERT_TRUE(glyph);
    EXPECT_GT(glyph->width, 0u);
    EXPECT_TRUE(channels_differ(*glyph));
}

}  // namespace
}  // namespace quorvane::paint
