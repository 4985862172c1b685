#pragma once
// One font file at one whole-pixel scale with its glyph cache (FontInstance), and the fallback list
// of one family at one size (FontChain). Glyphs are rendered into the shared glyph atlas on first use.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "paint/texture_atlas.h"
#include "paint/types.h"

namespace quorvane::paint {

// The atlas of one font store, shared by the store and its instances behind one mutex.
struct SharedAtlas {
    explicit SharedAtlas(std::size_t width, std::size_t height) : atlas(width, height) {}
    std::mutex mutex;
    TextureAtlas atlas;
};

struct FontTweak {
    float scale = 1.0f;                   // multiplies the pixel scale of the glyphs
    float y_offset_factor = 0.0f;         // moves glyphs down by this fraction of the tweaked size
    float y_offset = 0.0f;                // moves glyphs down by this many points
    float baseline_offset_factor = 0.0f;  // added to the ascent, as a fraction of the tweaked size
};

// Where a glyph's coverage lies in the atlas and where it is drawn. All zero: nothing to draw.
struct GlyphUvRect {
    Vector2 offset;  // pen position on the baseline to the box's top-left corner, points, y down
    Vector2 size;    // points
    std::array<std::uint16_t, 2> min{0, 0};  // top-left texel
    std::array<std::uint16_t, 2> max{0, 0};  // one past the bottom-right texel

    bool is_nothing() const { return min[0] == max[0] && min[1] == max[1]; }
    friend bool operator==(const GlyphUvRect&, const GlyphUvRect&) = default;
};

struct CachedGlyph {
    std::uint16_t id = 0;  // glyph index in the font
    float advance_width = 0.0f;
    GlyphUvRect uv_rect;
    friend bool operator==(const CachedGlyph&, const CachedGlyph&) = default;
};

// A parsed TrueType/OpenType face: metrics, glyph indices, advances, pair kerning and outlines.
// Not safe for concurrent use except where noted; the font store is reached under one lock.
class OutlineFont {
public:
    ~OutlineFont();
    OutlineFont(const OutlineFont&) = delete;
    OutlineFont& operator=(const OutlineFont&) = delete;

    // The bytes must outlive the font unless `keep_alive` owns them. On refusal, the reader's error.
    static std::shared_ptr<OutlineFont> load(std::span<const std::uint8_t> bytes, std::uint32_t face_index,
                                             std::shared_ptr<const void> keep_alive, std::string* error);

    std::optional<std::uint16_t> units_per_em() const { return units_per_em_; }
    float ascent() const { return ascent_; }    // font units
    float descent() const { return descent_; }  // font units, negative below the baseline
    float line_gap() const { return line_gap_; }
    std::uint16_t glyph_index(char32_t c) const;  // 0 when missing
    float advance(std::uint16_t glyph) const;     // font units
    float kerning(std::uint16_t left, std::uint16_t right) const;  // font units
    bool has_kerning() const { return has_kerning_; }

    // The glyph rendered at `f` pixels per font unit: its pixel box (left and top from the pen
    // origin, y down) and w × h grey coverage. No box without an outline or ink.
    struct Raster {
        int left = 0, top = 0;
        std::size_t width = 0, height = 0;
        std::vector<float> coverage;
    };
    std::optional<Raster> rasterize(std::uint16_t glyph, float f) const;

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::uint32_t face_index() const { return face_index_; }
    const std::shared_ptr<const void>& keep_alive() const { return keep_alive_; }

private:
    OutlineFont() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::span<const std::uint8_t> bytes_;
    std::uint32_t face_index_ = 0;
    std::shared_ptr<const void> keep_alive_;
    std::optional<std::uint16_t> units_per_em_;
    float ascent_ = 0, descent_ = 0, line_gap_ = 0;
    bool has_kerning_ = false;
};

// Names of the built-in fonts (their data comes with the program).
inline constexpr std::string_view builtin_monospace_font = "DejaVuSansMono";
inline constexpr std::string_view builtin_proportional_font = "DejaVuSans";
inline constexpr std::string_view builtin_emoji_font = "Symbola";
inline constexpr std::string_view builtin_icon_font = "FontAwesome";

class FontInstance {
public:
    // scale_in_pixels: the exact height in pixels of the font's ascent-to-descent span.
    FontInstance(std::shared_ptr<SharedAtlas> atlas, float pixels_per_point, std::string name,
                 std::shared_ptr<OutlineFont> font, float scale_in_pixels, FontTweak tweak);

    // None when this instance cannot show c.
    std::optional<CachedGlyph> glyph_info(char32_t c);

    const std::string& name() const { return name_; }
    const OutlineFont& font() const { return *font_; }
    std::uint32_t scale_in_pixels() const { return scale_in_pixels_; }
    float height_in_points() const { return height_in_points_; }
    float y_offset_in_points() const { return y_offset_in_points_; }
    float ascent() const { return ascent_; }
    float pixels_per_point() const { return pixels_per_point_; }
    bool is_gdi() const { return is_gdi_; }
    // Pair kerning in points; 0 for the GDI fonts.
    float pair_kerning(std::uint16_t left, std::uint16_t right) const {
        if (is_gdi_ || !font_->has_kerning()) return 0.0f;
        return font_->kerning(left, right) * units_to_points_;
    }

private:
    std::optional<CachedGlyph> render(char32_t c, std::uint16_t index);
    void remember(char32_t c, const CachedGlyph& glyph);

    std::string name_;
    std::shared_ptr<OutlineFont> font_;
    std::shared_ptr<SharedAtlas> atlas_;
    std::shared_mutex cache_lock_;
    std::unordered_map<char32_t, CachedGlyph> glyph_cache_;
    std::uint32_t scale_in_pixels_ = 0;
    float height_in_points_ = 0;
    float y_offset_in_points_ = 0;
    float ascent_ = 0;
    float pixels_per_point_ = 1;
    float units_to_points_ = 0;  // unscaled font units to points, from the whole-pixel scale
    bool is_gdi_ = false;
    bool builtin_ = false;
};

// The instance that supplies a glyph (its index in the chain) and the glyph.
struct ChainGlyph {
    std::uint32_t instance = 0;
    CachedGlyph glyph;
};

class FontChain {
public:
    explicit FontChain(std::vector<std::shared_ptr<FontInstance>> instances);

    // Never fails: characters no instance has get the replacement glyph.
    ChainGlyph glyph_info(char32_t c);
    void preload_common_characters();

    float row_height() const { return row_height_; }
    float pixels_per_point() const { return pixels_per_point_; }
    const std::vector<std::shared_ptr<FontInstance>>& instances() const { return instances_; }
    FontInstance& instance(std::uint32_t index) const { return *instances_[index]; }
    const ChainGlyph& replacement() const { return replacement_; }

private:
    ChainGlyph lookup(char32_t c);

    std::vector<std::shared_ptr<FontInstance>> instances_;
    // Latin-1 is looked up by index, the rest by hash.
    std::array<ChainGlyph, 256> low_{};
    std::array<bool, 256> low_known_{};
    std::unordered_map<char32_t, ChainGlyph> glyph_cache_;
    ChainGlyph replacement_;
    float pixels_per_point_ = 1.0f;
    float row_height_ = 0.0f;
};

// round(v), halves away from zero, as the layout and metrics use it.
inline float round_half_away(float v) { return std::round(v); }

}  // namespace quorvane::paint
