/*
 * Renders one glyph with GDI as black text on a white bitmap in memory and turns the darkened
 * channels into coverage for collect_ink. The pen sits s pixels from the left and 2s from the top
 * of a 4s by 3s bitmap, the same place collect_ink subtracts again. Every call creates and frees
 * its own device context, bitmap and font, so nothing is kept between calls.
 */
#include "paint/text/gdi.h"

#include <string>

#include <windows.h>

#include "paint/text/gdi_ink.h"

namespace quorvane::paint {

bool system_smoothing_is_subpixel() {
    UINT type = 0;
    return SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0) &&
           type == FE_FONTSMOOTHINGCLEARTYPE;
}

// Does nothing, because GDI finds the installed face by its name.
void register_gdi_font_file(std::string_view, std::span<const std::uint8_t>, std::uint32_t,
                            std::shared_ptr<const void>) {}

std::optional<GdiGlyph> rasterize_gdi_glyph(std::string_view font_name, std::uint32_t s,
                                            std::uint16_t glyph_index) {
    const GdiFace* face = find_gdi_face(font_name);
    if (!face || s < 4 || s > 200) return std::nullopt;
    std::wstring face_name(face->face);

    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return std::nullopt;

    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = static_cast<LONG>(4 * s);
    // A negative height makes the bitmap top-down, so row y starts at pixel y * 4 * s.
    info.bmiHeader.biHeight = -static_cast<LONG>(3 * s);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);

    DWORD quality = system_smoothing_is_subpixel() ? CLEARTYPE_QUALITY : ANTIALIASED_QUALITY;
    // A negative height asks for the em height; a positive one would mean the cell height.
    HFONT font = CreateFontW(-static_cast<int>(s), 0, 0, 0, face->weight, 0, 0, 0, DEFAULT_CHARSET,
                             OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, quality, 0, face_name.c_str());
    if (!bitmap || !font || !bits) {
        if (font) DeleteObject(font);
        if (bitmap) DeleteObject(bitmap);
        DeleteDC(dc);
        return std::nullopt;
    }
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    HGDIOBJ old_font = SelectObject(dc, font);
    // The old objects are selected back first, since GDI objects should not be deleted while a
    // device context holds them.
    auto release = [&] {
        SelectObject(dc, old_font);
        SelectObject(dc, old_bitmap);
        DeleteObject(font);
        DeleteObject(bitmap);
        DeleteDC(dc);
    };

    auto* pixels = static_cast<std::uint32_t*>(bits);
    // 4s by 3s is 12 * s * s pixels: 1200 for s = 10.
    std::fill(pixels, pixels + 12 * s * s, 0xFFFFFFu);
    SetTextColor(dc, 0);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE);
    WCHAR index = glyph_index;
    if (!ExtTextOutW(dc, static_cast<int>(s), static_cast<int>(2 * s), ETO_GLYPH_INDEX, nullptr,
                     &index, 1, nullptr)) {
        GdiFlush();
        release();
        return std::nullopt;
    }
    INT advance = 0;
    WORD indices[1] = {glyph_index};
    BOOL width_ok = GetCharWidthI(dc, 0, 1, indices, &advance);
    // GDI may batch drawing, so it is flushed before the bitmap memory is read directly.
    GdiFlush();
    if (!width_ok) {
        release();
        return std::nullopt;
    }
    GdiGlyph glyph = collect_ink(s, advance, [&](std::size_t x, std::size_t y) {
        // Untouched white, 0xFFFFFF, gives coverage 0 in each channel, and full black gives 255.
        std::uint32_t p = pixels[y * 4 * s + x];
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(255 - ((p >> 16) & 0xFF)),
                                           static_cast<std::uint8_t>(255 - ((p >> 8) & 0xFF)),
                                           static_cast<std::uint8_t>(255 - (p & 0xFF))};
    });
    release();
    return glyph;
}

}  // namespace quorvane::paint
