/*
 * Turns characters into glyph metrics and coverage held in a shared atlas. A FontChain asks its
 * FontInstance objects in order; the first that has the character maps it to a glyph index through
 * its OutlineFont, renders it with GDI or, when that gives no result, from the FreeType outline,
 * and copies the coverage into the atlas. Both layers cache what they find, so a character is
 * normally rendered once per instance. The atlas, each instance's cache and each font's FreeType
 * glyph slot have separate locks. Font units become pixels in render and then points in the stored
 * glyph.
 */
#include "paint/text/font.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include "paint/log.h"
#include "paint/mesh.h"
#include "paint/text/gdi.h"

namespace quorvane::paint {

// ---------------------------------------------------------------------------------------------
// OutlineFont

struct OutlineFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::mutex mutex;  // guards the glyph slot
};

// The face goes first, because FT_Done_FreeType also destroys the library's remaining faces and
// the reverse order would free it twice. Members are destroyed after this body, so keep_alive_
// still holds the font bytes while the face closes.
OutlineFont::~OutlineFont() {
    if (impl_) {
        if (impl_->face) FT_Done_Face(impl_->face);
        if (impl_->library) FT_Done_FreeType(impl_->library);
    }
}

// Returns null, with error set if given, when FreeType cannot open the data. The bytes are not
// copied: FreeType reads from them until the face is closed, so keep_alive must own them or they
// must outlive the font.
std::shared_ptr<OutlineFont> OutlineFont::load(std::span<const std::uint8_t> bytes,
                                               std::uint32_t face_index,
                                               std::shared_ptr<const void> keep_alive,
                                               std::string* error) {
    std::shared_ptr<OutlineFont> font(new OutlineFont());
    font->impl_ = std::make_unique<Impl>();
    font->bytes_ = bytes;
    font->face_index_ = face_index;
    font->keep_alive_ = std::move(keep_alive);
    Impl& impl = *font->impl_;
    if (FT_Init_FreeType(&impl.library) != 0) {
        impl.library = nullptr;
        if (error) *error = "InvalidFont";
        return nullptr;
    }
    // A bitmap-only face is refused as well, because rasterize works on outlines.
    if (bytes.empty() ||
        FT_New_Memory_Face(impl.library, bytes.data(), static_cast<FT_Long>(bytes.size()),
                           static_cast<FT_Long>(face_index), &impl.face) != 0 ||
        !FT_IS_SCALABLE(impl.face)) {
        if (impl.face) FT_Done_Face(impl.face);
        // Cleared so that the destructor, which runs when font is dropped on return, does not
        // close the face again.
        impl.face = nullptr;
        if (error) *error = "InvalidFont";
        return nullptr;
    }
    FT_Face face = impl.face;
    // Only a value within 16 to 16384 is taken over; render tries GDI only when units_per_em()
    // holds one.
    if (face->units_per_EM >= 16 && face->units_per_EM <= 16384)
        font->units_per_em_ = static_cast<std::uint16_t>(face->units_per_EM);
    font->ascent_ = static_cast<float>(face->ascender);
    font->descent_ = static_cast<float>(face->descender);
    // The descender is normally negative, so adding it subtracts its depth: height 2500, ascender
    // 1900 and descender -500 leave a gap of 100.
    font->line_gap_ = static_cast<float>(face->height - face->ascender + face->descender);
    font->has_kerning_ = FT_HAS_KERNING(face);
    return font;
}

std::uint16_t OutlineFont::glyph_index(char32_t c) const {
    FT_UInt index = FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(c));
    // Index 0 means the font lacks the character. An index beyond 16 bits is reported the same
    // way, since truncating it would select another glyph.
    return index > 0xFFFF ? 0 : static_cast<std::uint16_t>(index);
}

float OutlineFont::advance(std::uint16_t glyph) const {
    FT_Fixed value = 0;
    // FreeType may load the glyph into the face's slot to find the advance, hence the lock. The
    // result is in font units.
    std::lock_guard lock(impl_->mutex);
    if (FT_Get_Advance(impl_->face, glyph, FT_LOAD_NO_SCALE, &value) != 0) return 0.0f;
    return static_cast<float>(value);
}

float OutlineFont::kerning(std::uint16_t left, std::uint16_t right) const {
    if (!has_kerning_) return 0.0f;
    FT_Vector v{0, 0};
    if (FT_Get_Kerning(impl_->face, left, right, FT_KERNING_UNSCALED, &v) != 0) return 0.0f;
    return static_cast<float>(v.x);
}

// f is pixels per font unit. The result is coverage from 0 to 1, top row first, with left and top
// measured from the glyph origin, y down. A glyph without an outline, such as a space, gives
// nullopt, and the caller still keeps its advance. The lock is held throughout because the outline
// is edited inside the slot.
std::optional<OutlineFont::Raster> OutlineFont::rasterize(std::uint16_t glyph, float f) const {
    std::lock_guard lock(impl_->mutex);
    FT_Face face = impl_->face;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return std::nullopt;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return std::nullopt;
    FT_Outline& outline = slot->outline;
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);  // font units: the glyph was loaded unscaled
    Raster r;
    // Rounding outward keeps partly covered edge pixels. With f = 0.01, x from 150 to 1120 gives
    // left 1, right 12 and width 11; y from -220 to 1450 gives top -15, bottom 3 and height 18.
    r.left = static_cast<int>(std::floor(static_cast<float>(box.xMin) * f));
    r.top = static_cast<int>(std::floor(-static_cast<float>(box.yMax) * f));
    int right = static_cast<int>(std::ceil(static_cast<float>(box.xMax) * f));
    int bottom = static_cast<int>(std::ceil(-static_cast<float>(box.yMin) * f));
    if (right <= r.left || bottom <= r.top) return std::nullopt;
    r.width = static_cast<std::size_t>(right - r.left);
    r.height = static_cast<std::size_t>(bottom - r.top);
    // Into the canvas: x right from its left edge, y up from its bottom edge, in 1/64 pixel.
    for (short i = 0; i < outline.n_points; ++i) {
        FT_Vector& p = outline.points[i];
        double x = static_cast<double>(p.x) * f - r.left;
        // Adding bottom lifts the lowest point to zero or above: y = -220 at f = 0.01 with bottom
        // 3 lands at 0.8, and y = 1450 at 17.5 of 18 rows.
        double y = static_cast<double>(p.y) * f + bottom;
        p.x = static_cast<FT_Pos>(std::lround(x * 64.0));
        p.y = static_cast<FT_Pos>(std::lround(y * 64.0));
    }
    // Starts at zero because rendering writes only where the outline covers.
    std::vector<unsigned char> buffer(r.width * r.height, 0);
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(r.height);
    bitmap.width = static_cast<unsigned>(r.width);
    // Rows are packed without padding, which lets render find a pixel's column and row as i % w
    // and i / w.
    bitmap.pitch = static_cast<int>(r.width);
    bitmap.buffer = buffer.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    if (FT_Outline_Get_Bitmap(impl_->library, &outline, &bitmap) != 0) return std::nullopt;
    r.coverage.resize(buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i) r.coverage[i] = buffer[i] / 255.0f;
    return r;
}

// ---------------------------------------------------------------------------------------------
// FontInstance

namespace {

// Rounds to the nearest 1/32, so 10.3 becomes 10.3125.
float r32(float x) { return std::round(32.0f * x) / 32.0f; }

// Out-of-range float to integer conversion is undefined, so the limits are handled first. The
// negated test sends NaN to 0 along with negatives.
std::uint32_t saturating_u32(double v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

std::int32_t saturating_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

bool is_zero_width(char32_t c) {
    return c == 0x000D || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF;
}

// Characters the built-in fonts are not asked for.
bool excluded_from_builtin(std::string_view name, char32_t c) {
    switch (c) {
        case 0x534D: case 0x5350: case 0xE0FF: case 0xEFFD: case 0xF0FF: case 0xF200: return true;
        default: break;
    }
    // The code points in the switch are refused for every built-in font, this range for the icon
    // font alone. A refusal lets the chain go on to its next font.
    return name == builtin_icon_font && c >= 0xFF33 && c <= 0xFF39;
}

bool is_builtin_name(std::string_view name) {
    return name == builtin_monospace_font || name == builtin_proportional_font ||
           name == builtin_emoji_font || name == builtin_icon_font;
}

}  // namespace

FontInstance::FontInstance(std::shared_ptr<SharedAtlas> atlas, float pixels_per_point, std::string name,
                           std::shared_ptr<OutlineFont> font, float scale_in_pixels, FontTweak tweak)
    : name_(std::move(name)), font_(std::move(font)), atlas_(std::move(atlas)) {
    // Written as a negation so that NaN fails too.
    if (!(scale_in_pixels > 0.0f)) paint_fatal("assertion failed: scale_in_pixels > 0.0");
    if (!(pixels_per_point > 0.0f)) paint_fatal("assertion failed: pixels_per_point > 0.0");
    pixels_per_point_ = pixels_per_point;
    is_gdi_ = is_gdi_font(name_);
    builtin_ = is_builtin_name(name_);
    const float a = font_->ascent(), d = font_->descent(), g = font_->line_gap();
    // Points per font unit when ascent minus descent fills scale_in_pixels. With ascent 1900,
    // descent -500, 24 pixels and 2 pixels per point, k is 0.005, A is 9.5 and D is -2.5.
    const float k = scale_in_pixels / (a - d) / pixels_per_point;
    const float A = r32(a * k), D = r32(d * k), G = r32(g * k);
    const float t = scale_in_pixels * tweak.scale / pixels_per_point;
    // Built from untweaked metrics, so tweak.scale resizes the glyphs without changing the row
    // height.
    height_in_points_ = A - D + G;
    ascent_ = A + r32(tweak.baseline_offset_factor * t);
    // Shifts a rescaled glyph to stay centred in the row, then rounds to whole physical pixels.
    // Continuing the example with scale 0.5 and no other offsets: -0.5 * 0.5 * 7 = -1.75 points,
    // -3.5 pixels, rounded to -4, or -2 points. Negative moves up.
    y_offset_in_points_ =
        std::round(pixels_per_point *
                   (r32(tweak.y_offset_factor * t + tweak.y_offset) - 0.5f * (1.0f - tweak.scale) * (A + D))) /
        pixels_per_point;
    scale_in_pixels_ = saturating_u32(std::round(static_cast<double>(scale_in_pixels) * tweak.scale));
    // Uses the rounded, tweaked pixel size, so it matches the factor render applies to advances.
    units_to_points_ = static_cast<float>(scale_in_pixels_) / (a - d) / pixels_per_point;
}

void FontInstance::remember(char32_t c, const CachedGlyph& glyph) {
    std::unique_lock lock(cache_lock_);
    glyph_cache_[c] = glyph;
}

// Returns nullopt when this font cannot supply the character; such misses are not cached here.
std::optional<CachedGlyph> FontInstance::glyph_info(char32_t c) {
    {
        // Released at the end of this block, because remember takes the same lock exclusively and
        // would otherwise deadlock.
        std::shared_lock lock(cache_lock_);
        auto it = glyph_cache_.find(c);
        if (it != glyph_cache_.end()) return it->second;
    }
    if (builtin_ && excluded_from_builtin(name_, c)) return std::nullopt;
    // Answered before the font is asked, so these characters get an empty glyph even if the font
    // lacks them or draws something for them.
    if (is_zero_width(c)) {
        CachedGlyph empty;
        remember(c, empty);
        return empty;
    }
    // Both reuse the space glyph with a new advance. For a 4 point space in a 15 point row, a tab
    // is 16 and U+2009 is min(2, 2.5) = 2. Without a space glyph, the font's own character is
    // tried below.
    if (c == U'\t' || c == 0x2009) {
        if (std::optional<CachedGlyph> space = glyph_info(U' ')) {
            CachedGlyph glyph = *space;
            glyph.advance_width = c == U'\t' ? space->advance_width * 4.0f
                                             : std::min(space->advance_width / 2.0f, height_in_points_ / 6.0f);
            remember(c, glyph);
            return glyph;
        }
    }
    std::uint16_t index = font_->glyph_index(c);
    if (index == 0) return std::nullopt;
    std::optional<CachedGlyph> glyph = render(c, index);
    if (glyph) remember(c, *glyph);
    return glyph;
}

std::optional<CachedGlyph> FontInstance::render(char32_t, std::uint16_t index) {
    const float ppp = pixels_per_point_;
    const float span = font_->ascent() - font_->descent();
    CachedGlyph glyph;
    glyph.id = index;

    if (std::optional<std::uint16_t> u = font_->units_per_em()) {
        // Converts the ascent-to-descent size to an em size: 2048 units per em at 24 pixels over a
        // span of 2400 gives 20.48, so 20.
        std::int32_t s = saturating_i32(std::round(static_cast<double>(*u) * scale_in_pixels_ / span));
        std::optional<GdiGlyph> gdi =
            rasterize_gdi_glyph(name_, s < 0 ? 0u : static_cast<std::uint32_t>(s), index);
        if (gdi) {
            glyph.advance_width = static_cast<float>(gdi->advance) / ppp;
            // A blank glyph keeps its advance and takes no atlas space.
            if (gdi->width > 0) {
                const std::size_t w = gdi->width, h = gdi->height;
                std::array<std::size_t, 2> at;
                {
                    // One lock covers both the allocation and the writes, since other instances
                    // may share the atlas.
                    std::lock_guard lock(atlas_->mutex);
                    at = atlas_->atlas.allocate(w, h);
                    CoverageImage& image = atlas_->atlas.image();
                    for (std::size_t i = 0; i < gdi->coverage.size(); ++i) {
                        const auto& c = gdi->coverage[i];
                        if (c[0] | c[1] | c[2])
                            image.at(at[0] + i % w, at[1] + i / w) = pack_subpixel_texel(c[0], c[1], c[2]);
                    }
                }
                glyph.uv_rect.offset = {static_cast<float>(gdi->left) / ppp,
                                        static_cast<float>(gdi->top) / ppp + y_offset_in_points_};
                glyph.uv_rect.size = {static_cast<float>(w) / ppp, static_cast<float>(h) / ppp};
                // Corners are in texels, with max exclusive, and are stored in 16 bits, so atlas
                // coordinates must fit that range.
                glyph.uv_rect.min = {static_cast<std::uint16_t>(at[0]), static_cast<std::uint16_t>(at[1])};
                glyph.uv_rect.max = {static_cast<std::uint16_t>(at[0] + w), static_cast<std::uint16_t>(at[1] + h)};
            }
            return glyph;
        }
    }

    // Pixels per font unit: 24 over a span of 2400 is 0.01, so an advance of 1200 units is 12
    // pixels, or 6 points at 2 pixels per point.
    const float f = static_cast<float>(scale_in_pixels_) / span;
    glyph.advance_width = font_->advance(index) * f / ppp;
    if (std::optional<OutlineFont::Raster> raster = font_->rasterize(index, f)) {
        const std::size_t w = raster->width, h = raster->height;
        std::array<std::size_t, 2> at;
        {
            std::lock_guard lock(atlas_->mutex);
            at = atlas_->atlas.allocate(w, h);
            CoverageImage& image = atlas_->atlas.image();
            for (std::size_t i = 0; i < raster->coverage.size(); ++i) {
                float v = raster->coverage[i];
                if (v != 0.0f) image.at(at[0] + i % w, at[1] + i / w) = std::fabs(v);
            }
        }
        glyph.uv_rect.offset = {static_cast<float>(raster->left) / ppp,
                                static_cast<float>(raster->top) / ppp + y_offset_in_points_};
        glyph.uv_rect.size = {static_cast<float>(w) / ppp, static_cast<float>(h) / ppp};
        glyph.uv_rect.min = {static_cast<std::uint16_t>(at[0]), static_cast<std::uint16_t>(at[1])};
        glyph.uv_rect.max = {static_cast<std::uint16_t>(at[0] + w), static_cast<std::uint16_t>(at[1] + h)};
    }
    return glyph;
}

// ---------------------------------------------------------------------------------------------
// FontChain

FontChain::FontChain(std::vector<std::shared_ptr<FontInstance>> instances)
    : instances_(std::move(instances)) {
    // An empty chain keeps its default metrics and replacement.
    if (instances_.empty()) return;
    pixels_per_point_ = instances_.front()->pixels_per_point();
    row_height_ = instances_.front()->height_in_points();
    // The candidate loop is outside, so U+25FB in a later font is preferred to '?' in the first
    // one.
    for (char32_t candidate : {U'\u25FB', U'?'}) {
        for (std::uint32_t i = 0; i < instances_.size(); ++i) {
            if (std::optional<CachedGlyph> g = instances_[i]->glyph_info(candidate)) {
                replacement_ = {i, *g};
                glyph_cache_[candidate] = replacement_;
                return;
            }
        }
    }
    log_message(LogLevel::Warn, "Vellix::font",
                "Failed to find replacement characters '\u25FB' or '?'. Will use empty glyph.");
}

// The earliest font in the chain wins. The returned index says which instance owns the glyph.
ChainGlyph FontChain::lookup(char32_t c) {
    for (std::uint32_t i = 0; i < instances_.size(); ++i)
        if (std::optional<CachedGlyph> g = instances_[i]->glyph_info(c)) return {i, *g};
    return replacement_;
}

// Code points below 256 use a flat array, the rest a map. Replacements are stored too, so a
// missing character searches the chain only once.
ChainGlyph FontChain::glyph_info(char32_t c) {
    if (c < 256) {
        if (!low_known_[c]) {
            auto it = glyph_cache_.find(c);  // the replacement may already sit there
            low_[c] = it != glyph_cache_.end() ? it->second : lookup(c);
            low_known_[c] = true;
        }
        return low_[c];
    }
    auto it = glyph_cache_.find(c);
    if (it != glyph_cache_.end()) return it->second;
    ChainGlyph g = lookup(c);
    glyph_cache_.emplace(c, g);
    return g;
}

// Looks up printable ASCII, the degree sign and the bullet for the side effect of filling the
// caches and the atlas ahead of use.
void FontChain::preload_common_characters() {
    for (char32_t c = U' '; c <= U'~'; ++c) glyph_info(c);
    glyph_info(U'\u00B0');
    glyph_info(U'\u2022');
}

}  // namespace quorvane::paint
