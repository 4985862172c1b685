/*
 * Renders glyphs with FreeType from font files registered by name, and asks fontconfig whether
 * smoothing is per channel. Registering only records the bytes; the first rasterisation of a name
 * opens the library and the face, so a name must be registered before it can be drawn. Library and
 * faces share one registry and one mutex, while the smoothing answer has a mutex of its own. Each
 * bitmap is presented to collect_ink as if drawn into a box of 4s by 3s pixels.
 */
#include "paint/text/gdi.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H

#include "paint/text/gdi_ink.h"

namespace quorvane::paint {

bool system_smoothing_is_subpixel() {
    // Asking fontconfig costs about a tenth of a millisecond, so its answer is kept for as long as
    // its current configuration stays the same. The kept configuration is referenced: a later one
    // cannot take its address while the answer is kept.
    static std::mutex mutex;
    static FcConfig* kept = nullptr;
    static bool kept_answer = false;
    // This takes a reference on the current configuration, so every path below must either destroy
    // it or hand it over to `kept`.
    FcConfig* current = FcConfigReference(nullptr);
    if (!current) return false;
    std::lock_guard lock(mutex);
    if (current == kept) {
        FcConfigDestroy(current);
        return kept_answer;
    }
    bool subpixel = false;
    if (FcPattern* pattern = FcPatternCreate()) {
        FcConfigSubstitute(current, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        int rgba = FC_RGBA_UNKNOWN;
        // A missing, unknown or "none" value means grey smoothing, and so does a pattern that
        // could not be created.
        subpixel = FcPatternGetInteger(pattern, FC_RGBA, 0, &rgba) == FcResultMatch && rgba != FC_RGBA_UNKNOWN &&
                   rgba != FC_RGBA_NONE;
        FcPatternDestroy(pattern);
    }
    if (kept) FcConfigDestroy(kept);
    kept = current;
    kept_answer = subpixel;
    return subpixel;
}

namespace {

struct RegisteredFace {
    std::string name;
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::uint32_t face_index = 0;
    // FT_New_Memory_Face reads the bytes in place without copying them, so their owner must
    // outlive the face.
    std::shared_ptr<const void> keep_alive;
    FT_Face face = nullptr;
    std::uint32_t pixel_size = 0;  // the face's size now; setting it again runs the font's set-up program
};

// FreeType faces are not thread-safe: every use of the library and the faces is under this lock.
struct FaceRegistry {
    std::mutex mutex;
    FT_Library library = nullptr;
    std::vector<RegisteredFace> faces;

    ~FaceRegistry() {
        // Faces go before the library, because FT_Done_FreeType destroys the faces still open and
        // would leave these pointers dangling.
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
    // The old face still points into the old bytes, so it is closed before keep_alive is replaced,
    // which may free them.
    if (it->face) FT_Done_Face(it->face);
    it->face = nullptr;
    it->pixel_size = 0;
    it->bytes = bytes.data();
    it->size = bytes.size();
    it->face_index = face_index;
    it->keep_alive = std::move(keep_alive);
}

std::optional<GdiGlyph> rasterize_gdi_glyph(std::string_view font_name, std::uint32_t s,
                                            std::uint16_t glyph_index) {
    if (!is_gdi_font(font_name) || s < 4 || s > 200) return std::nullopt;
    // Asked before the registry is locked, so the two mutexes are never held together.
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
    if (it->pixel_size != s) {
        // Zero matches no accepted size, so after a failed size change the next call sets the size
        // again instead of trusting the old value.
        it->pixel_size = 0;
        if (FT_Set_Pixel_Sizes(face, 0, s) != 0) return std::nullopt;
        it->pixel_size = s;
    }
    if (FT_Load_Glyph(face, glyph_index, subpixel ? FT_LOAD_TARGET_LCD : FT_LOAD_TARGET_NORMAL) != 0)
        return std::nullopt;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, subpixel ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_NORMAL) != 0)
        return std::nullopt;
    const FT_Bitmap& bm = slot->bitmap;
    const bool lcd = bm.pixel_mode == FT_PIXEL_MODE_LCD;
    // The pixel mode matters only when there are rows to read; a glyph without ink passes and
    // still returns its advance.
    if (bm.rows > 0 && !lcd && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return std::nullopt;
    // An LCD bitmap counts its width in subpixels, three to a pixel: a width of 30 is 10 pixels.
    const long bm_w = lcd ? bm.width / 3 : bm.width;
    // The pen origin sits s pixels from the left edge of the box, the baseline 2s from its top.
    const long origin_x = static_cast<long>(s) + slot->bitmap_left;
    const long origin_y = 2 * static_cast<long>(s) - slot->bitmap_top;
    // The advance is in 64ths of a pixel, and adding 32 rounds it to the nearest pixel: 7.5 pixels
    // is 480, and (480 + 32) >> 6 gives 8.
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

}  // namespace quorvane::paint
