#include "paint/text/gdi.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // keeps std::min and std::max usable below
#endif
#include <windows.h>
#else
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H
#endif

namespace quorvane::paint {

namespace {

struct GdiFace {
    std::string_view name;
    const wchar_t* face;
    int weight;
};

constexpr GdiFace gdi_faces[] = {
    {"ui", L"Segoe UI", 400},
    {"ui-bold", L"Segoe UI", 700},
    {"code", L"Consolas", 400},
};

const GdiFace* find_gdi_face(std::string_view name) {
    for (const GdiFace& f : gdi_faces)
        if (f.name == name) return &f;
    return nullptr;
}

// Finds the ink box of a 4s × 3s white-background render and turns it into a glyph.
// `pixel(x, y)` gives the (r, g, b) coverage, 0 = none.
template <class Pixel>
GdiGlyph collect_ink(std::uint32_t s, std::int32_t advance, Pixel pixel) {
    const std::size_t box_w = 4 * s, box_h = 3 * s;
    std::size_t min_x = box_w, min_y = box_h, max_x = 0, max_y = 0;
    for (std::size_t y = 0; y < box_h; ++y)
        for (std::size_t x = 0; x < box_w; ++x) {
            auto c = pixel(x, y);
            if (c[0] | c[1] | c[2]) {
                min_x = std::min(min_x, x);
                min_y = std::min(min_y, y);
                max_x = std::max(max_x, x + 1);
                max_y = std::max(max_y, y + 1);
            }
        }
    GdiGlyph glyph;
    glyph.advance = advance;
    if (max_x > min_x && max_y > min_y) {
        glyph.width = max_x - min_x;
        glyph.height = max_y - min_y;
        glyph.coverage.reserve(glyph.width * glyph.height);
        for (std::size_t y = min_y; y < max_y; ++y)
            for (std::size_t x = min_x; x < max_x; ++x) glyph.coverage.push_back(pixel(x, y));
        glyph.left = static_cast<std::int32_t>(min_x) - static_cast<std::int32_t>(s);
        glyph.top = static_cast<std::int32_t>(min_y) - static_cast<std::int32_t>(2 * s);
    }
    return glyph;
}

}  // namespace

bool is_gdi_font(std::string_view name) { return find_gdi_face(name) != nullptr; }

#ifdef _WIN32

bool system_smoothing_is_subpixel() {
    UINT type = 0;
    return SystemParametersInfoW(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0) &&
           type == FE_FONTSMOOTHINGCLEARTYPE;
}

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
    info.bmiHeader.biHeight = -static_cast<LONG>(3 * s);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);

    DWORD quality = system_smoothing_is_subpixel() ? CLEARTYPE_QUALITY : ANTIALIASED_QUALITY;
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
    auto release = [&] {
        SelectObject(dc, old_font);
        SelectObject(dc, old_bitmap);
        DeleteObject(font);
        DeleteObject(bitmap);
        DeleteDC(dc);
    };

    auto* pixels = static_cast<std::uint32_t*>(bits);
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
    GdiFlush();
    if (!width_ok) {
        release();
        return std::nullopt;
    }
    GdiGlyph glyph = collect_ink(s, advance, [&](std::size_t x, std::size_t y) {
        std::uint32_t p = pixels[y * 4 * s + x];
        return std::array<std::uint8_t, 3>{static_cast<std::uint8_t>(255 - ((p >> 16) & 0xFF)),
                                           static_cast<std::uint8_t>(255 - ((p >> 8) & 0xFF)),
                                           static_cast<std::uint8_t>(255 - (p & 0xFF))};
    });
    release();
    return glyph;
}

#else

bool system_smoothing_is_subpixel() {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    int rgba = FC_RGBA_UNKNOWN;
    bool subpixel = FcPatternGetInteger(pattern, FC_RGBA, 0, &rgba) == FcResultMatch &&
                    rgba != FC_RGBA_UNKNOWN && rgba != FC_RGBA_NONE;
    FcPatternDestroy(pattern);
    return subpixel;
}

namespace {

struct RegisteredFace {
    std::string name;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::uint32_t face_index = 0;
    std::shared_ptr<const void> keep_alive;
    FT_Face face = nullptr;
};

// FreeType faces are not thread-safe: every use of the library and the faces is under this lock.
struct FaceRegistry {
    std::mutex mutex;
    FT_Library library = nullptr;
    std::vector<RegisteredFace> faces;

    ~FaceRegistry() {
        for (RegisteredFace& f : faces)
            if (f.face) FT_Done_Face(f.face);
        if (library) FT_Done_FreeType(library);
    }
};

FaceRegistry& registry() {
    static FaceRegistry r;
    return r;
}

}  // namespace

void register_gdi_font_file(std::string_view name, std::span<const std::uint8_t> bytes,
                            std::uint32_t face_index, std::shared_ptr<const void> keep_alive) {
    if (!is_gdi_font(name)) return;
    FaceRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = std::find_if(r.faces.begin(), r.faces.end(),
                           [&](const RegisteredFace& f) { return f.name == name; });
    if (it == r.faces.end()) {
        RegisteredFace entry;
        entry.name = std::string(name);
        r.faces.push_back(std::move(entry));
        it = r.faces.end() - 1;
    } else if (it->bytes == bytes.data() && it->size == bytes.size() &&
               it->face_index == face_index) {
        return;
    }
    if (it->face) FT_Done_Face(it->face);
    it->face = nullptr;
    it->bytes = bytes.data();
    it->size = bytes.size();
    it->face_index = face_index;
    it->keep_alive = std::move(keep_alive);
}

std::optional<GdiGlyph> rasterize_gdi_glyph(std::string_view font_name, std::uint32_t s,
                                            std::uint16_t glyph_index) {
    if (!is_gdi_font(font_name) || s < 4 || s > 200) return std::nullopt;
    const bool subpixel = system_smoothing_is_subpixel();

    FaceRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = std::find_if(r.faces.begin(), r.faces.end(),
                           [&](const RegisteredFace& f) { return f.name == font_name; });
    if (it == r.faces.end() || !it->bytes) return std::nullopt;
    if (!r.library) {
        if (FT_Init_FreeType(&r.library) != 0) {
            r.library = nullptr;
            return std::nullopt;
        }
        FT_Library_SetLcdFilter(r.library, FT_LCD_FILTER_DEFAULT);
    }
    if (!it->face &&
        FT_New_Memory_Face(r.library, it->bytes, static_cast<FT_Long>(it->size),
                           static_cast<FT_Long>(it->face_index), &it->face) != 0) {
        it->face = nullptr;
        return std::nullopt;
    }
    FT_Face face = it->face;
    if (FT_Set_Pixel_Sizes(face, 0, s) != 0) return std::nullopt;
    if (FT_Load_Glyph(face, glyph_index, subpixel ? FT_LOAD_TARGET_LCD : FT_LOAD_TARGET_NORMAL) != 0)
        return std::nullopt;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, subpixel ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_NORMAL) != 0)
        return std::nullopt;
    const FT_Bitmap& bm = slot->bitmap;
    const bool lcd = bm.pixel_mode == FT_PIXEL_MODE_LCD;
    if (bm.rows > 0 && !lcd && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return std::nullopt;
    const long bm_w = lcd ? bm.width / 3 : bm.width;
    // The pen origin sits s pixels from the left edge of the box, the baseline 2s from its top.
    const long origin_x = static_cast<long>(s) + slot->bitmap_left;
    const long origin_y = 2 * static_cast<long>(s) - slot->bitmap_top;
    const std::int32_t advance = static_cast<std::int32_t>((slot->advance.x + 32) >> 6);
    return collect_ink(s, advance, [&](std::size_t x, std::size_t y) {
        long bx = static_cast<long>(x) - origin_x, by = static_cast<long>(y) - origin_y;
        if (bx < 0 || by < 0 || bx >= bm_w || by >= static_cast<long>(bm.rows))
            return std::array<std::uint8_t, 3>{0, 0, 0};
        const unsigned char* row = bm.buffer + by * bm.pitch;
        if (lcd) return std::array<std::uint8_t, 3>{row[3 * bx], row[3 * bx + 1], row[3 * bx + 2]};
        return std::array<std::uint8_t, 3>{row[bx], row[bx], row[bx]};
    });
}

#endif

}  // namespace quorvane::paint
