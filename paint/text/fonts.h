#pragma once
// Font definitions (which font files exist and which names make up each family), the font store of
// one pixels-per-point value with its glyph atlas, and the shared Fonts handle that caches laid-out
// texts per pass.
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "paint/text/font.h"
#include "paint/texture_manager.h"
#include "paint/types.h"

namespace quorvane::paint {

struct TextJob;
struct LaidOutText;

struct FontFamily {
    enum class Kind : std::uint8_t { Proportional = 0, Monospace = 1, Name = 2 };
    Kind kind = Kind::Proportional;
    std::string name;  // only for Name

    static FontFamily proportional() { return {Kind::Proportional, {}}; }
    static FontFamily monospace() { return {Kind::Monospace, {}}; }
    static FontFamily named(std::string name) { return {Kind::Name, std::move(name)}; }

    friend bool operator==(const FontFamily&, const FontFamily&) = default;
    friend auto operator<=>(const FontFamily&, const FontFamily&) = default;
};

// "Proportional", "Monospace" or Name("bold").
std::string format_font_family(const FontFamily& family);

// The font of a text section.
struct FontSpec {
    float size = 14.0f;  // points
    FontFamily family;

    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// The bytes of one TrueType/OpenType file: static (part of the program) or owned.
struct FontData {
    std::span<const std::uint8_t> bytes;
    std::shared_ptr<const std::vector<std::uint8_t>> owned;  // set when the bytes are owned
    std::uint32_t index = 0;                                 // face index within the file
    FontTweak tweak;

    static FontData from_static(std::span<const std::uint8_t> bytes, FontTweak tweak = {});
    static FontData from_owned(std::vector<std::uint8_t> bytes, FontTweak tweak = {});
};

struct FontDefinitions {
    std::map<std::string, std::shared_ptr<const FontData>, std::less<>> font_data;
    std::map<FontFamily, std::vector<std::string>> families;
};

// The built-in fonts (part of the program): a proportional, a monospace, a symbol/emoji and an icon
// font, and the Proportional and Monospace families over them.
FontDefinitions default_font_definitions();

// Parses one font file; a file the reader refuses stops the program.
std::shared_ptr<OutlineFont> load_font(std::string_view name, const FontData& data);

class FontInstanceCache {
public:
    FontInstanceCache(std::shared_ptr<SharedAtlas> atlas, float pixels_per_point);

    void add_font(const std::string& name, FontTweak tweak, std::shared_ptr<OutlineFont> font);
    // The shared instance for a size in points; one per whole-pixel scale and name.
    std::shared_ptr<FontInstance> font_instance(float size, const std::string& name);

private:
    struct Key {
        std::uint32_t scale;
        std::string name;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            return std::hash<std::string>{}(k.name) * 31 + k.scale;
        }
    };
    std::shared_ptr<SharedAtlas> atlas_;
    float pixels_per_point_;
    std::map<std::string, std::pair<FontTweak, std::shared_ptr<OutlineFont>>, std::less<>> fonts_;
    std::unordered_map<Key, std::shared_ptr<FontInstance>, KeyHash> instances_;
};

class FontStore {
public:
    // pixels_per_point must lie in (0, 100); the atlas is min(max_texture_side, 16384) wide.
    FontStore(float pixels_per_point, std::size_t max_texture_side, FontDefinitions definitions);

    // The chain for a spec, made on first use; the size is clamped to 0.1 .. 2048 points.
    FontChain& font(const FontSpec& spec);
    float row_height(const FontSpec& spec) { return font(spec).row_height(); }

    float pixels_per_point() const { return pixels_per_point_; }
    std::size_t max_texture_side() const { return max_texture_side_; }
    const FontDefinitions& definitions() const { return definitions_; }
    const std::shared_ptr<SharedAtlas>& atlas() const { return atlas_; }

private:
    struct ChainKey {
        std::uint32_t size_bits;
        FontFamily family;
        friend bool operator==(const ChainKey&, const ChainKey&) = default;
    };
    struct ChainKeyHash {
        std::size_t operator()(const ChainKey& k) const noexcept {
            return (static_cast<std::size_t>(k.size_bits) * 3 + static_cast<std::size_t>(k.family.kind)) ^
                   (std::hash<std::string>{}(k.family.name) << 1);
        }
    };
    float pixels_per_point_;
    std::size_t max_texture_side_;
    FontDefinitions definitions_;
    std::shared_ptr<SharedAtlas> atlas_;
    FontInstanceCache instances_;
    std::unordered_map<ChainKey, std::unique_ptr<FontChain>, ChainKeyHash> chains_;
};

// One glyph as the toolkit bridge needs it to fill its own font tables.
struct GlyphForToolkit {
    float advance = 0.0f;  // points
    // The glyph box in points, from the pen position at the top of a row of the font's row height.
    Rect box;
    // The glyph's texels in the atlas; min == max when it has no ink.
    std::array<std::uint16_t, 2> texel_min{0, 0};
    std::array<std::uint16_t, 2> texel_max{0, 0};
};

// What the atlas is now: a change of either field means every texel position or normalised uv
// taken before is stale (the store was rebuilt, or the atlas grew).
struct AtlasState {
    std::uint64_t store_generation = 0;
    std::array<std::size_t, 2> size{0, 0};
    friend bool operator==(const AtlasState&, const AtlasState&) = default;
};

// Laid-out texts keyed by the 64-bit hash of their job, with the pass that last asked for each.
// Open addressing with linear probing, so that a lookup touches one slot in the common case.
class TextCache {
public:
    struct Entry {
        std::shared_ptr<const LaidOutText> text;
        std::uint32_t last_used = 0;
    };

    std::uint32_t generation = 0;

    Entry* find(std::uint64_t hash);
    void insert(std::uint64_t hash, Entry entry);
    // Keeps only the entries used in the current generation.
    void drop_unused();
    std::size_t size() const { return count_; }

private:
    struct Slot {
        std::uint64_t key = 0;  // 0: empty
        Entry entry;
    };
    static std::uint64_t key_of(std::uint64_t hash) { return hash == 0 ? 1 : hash; }
    void grow();
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// The 64-bit hash of a job, as the cache keys it (the job's wrap width taken as it is).
std::uint64_t hash_text_job(const TextJob& job);

// Shared handle to one locked font store and its laid-out-text cache; copies share the state.
class Fonts {
public:
    struct TextPool;  // storage of the laid-out texts (internal)

    Fonts(float pixels_per_point, std::size_t max_texture_side, FontDefinitions definitions);

    // At the start of every pass: rebuilds the store when the scale or texture side changed or the
    // atlas is full, and drops the texts not used in the pass just ended.
    void begin_pass(float pixels_per_point, std::size_t max_texture_side);

    std::shared_ptr<const LaidOutText> layout_job(TextJob&& job);
    // The same for a job the caller keeps: it is copied only when it is not in the cache.
    std::shared_ptr<const LaidOutText> layout_job(const TextJob& job);
    std::shared_ptr<const LaidOutText> layout(std::string text, FontSpec font, Srgba8 colour, float wrap_width);
    std::shared_ptr<const LaidOutText> layout_no_wrap(std::string text, FontSpec font, Srgba8 colour);

    // The atlas's changed region since the last call, as the update of the font texture.
    std::optional<TextureUpdate> font_image_delta();
    std::shared_ptr<SharedAtlas> texture_atlas();
    std::vector<PreparedDisc> prepared_discs();
    AtlasState atlas_state();

    float pixels_per_point();
    float row_height(const FontSpec& spec);
    // Renders the glyph into the atlas when it is not there yet.
    GlyphForToolkit glyph_for_toolkit(const FontSpec& spec, char32_t c);
    // Puts ' ' to '~', '°' and '•' of the font into the atlas.
    void preload_common_characters(const FontSpec& spec);
    // The row height of a job's tallest section font.
    float max_font_row_height(const TextJob& job);

    // Runs f(store) under the lock, for callers that need the store itself.
    template <class F>
    auto with_store(F&& f) {
        std::lock_guard lock(state_->mutex);
        return f(*state_->store);
    }

private:
    struct State {
        std::mutex mutex;
        std::unique_ptr<FontStore> store;
        TextCache cache;
        std::uint64_t store_generation = 0;
        std::shared_ptr<TextPool> pool;  // where laid-out texts live, side by side
    };
    std::shared_ptr<const LaidOutText> cached(std::uint64_t hash);
    std::shared_ptr<const LaidOutText> lay_out_and_keep(std::uint64_t hash, TextJob job);
    std::shared_ptr<State> state_;
};

}  // namespace quorvane::paint
