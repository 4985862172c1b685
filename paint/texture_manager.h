#pragma once
// Managed texture ids and one frame's texture work, from the painting layer to the painter.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "paint/image.h"
#include "paint/mesh.h"

namespace quorvane::paint {

enum class FilterMode : std::uint8_t { Nearest = 0, Linear = 1 };
enum class WrapMode : std::uint8_t { ClampToEdge = 0, Repeat = 1, MirroredRepeat = 2 };

struct TextureSampling {
    FilterMode magnification = FilterMode::Linear;
    FilterMode minification = FilterMode::Linear;
    WrapMode wrap = WrapMode::ClampToEdge;
    std::optional<FilterMode> mipmap{};  // none: no mipmaps

    friend bool operator==(const TextureSampling&, const TextureSampling&) = default;
};

// Color (shared RGBA pixels) or Coverage (glyph-atlas texels); 4 bytes per pixel either way.
using TextureImage = std::variant<std::shared_ptr<const RgbaImage>, CoverageImage>;

// [width, height] of the image.
std::array<std::size_t, 2> texture_image_size(const TextureImage& image);

struct TextureUpdate {
    TextureImage image{};
    TextureSampling options{};
    // none: replaces the whole texture (its size may change); some: top-left texel of a partial write.
    std::optional<std::array<std::size_t, 2>> position{};
};

// One frame's texture work, applied in list order: updates, then (after drawing) frees.
struct TextureChanges {
    std::vector<std::pair<TextureId, TextureUpdate>> updates{};
    std::vector<TextureId> frees{};

    bool is_empty() const { return updates.empty() && frees.empty(); }
    // Appends other's updates and frees, both in order.
    void append(TextureChanges&& other);
};

struct TextureRecord {
    std::string name{};
    std::array<std::size_t, 2> size{0, 0};
    std::size_t bytes_per_pixel = 4;
    std::size_t retain_count = 1;
    TextureSampling options{};
};

// Hands out Managed ids (never reused) and queues the updates and frees of the next frame.
// The toolkit allocates the glyph atlas first, so that it is Managed(0).
class TextureManager {
public:
    TextureId allocate(std::string name, TextureImage image, TextureSampling options);
    // Dropped for an unknown id; a whole image discards the earlier queued updates of its id.
    void queue_update(TextureId id, TextureUpdate update);
    // Decreases the retain count; at 0 the record goes and the id is queued to be freed.
    void release(TextureId id);
    std::optional<TextureRecord> lookup(TextureId id) const;
    const std::map<TextureId, TextureRecord>& records() const { return records_; }
    // Moves the pending changes out, leaving none.
    TextureChanges take_changes();
    const TextureChanges& pending() const { return pending_; }

private:
    std::uint64_t next_id_ = 0;
    std::map<TextureId, TextureRecord> records_{};
    TextureChanges pending_{};
};

// The manager as the toolkit shares it, behind a read-write lock.
struct SharedTextureManager {
    mutable std::shared_mutex lock{};
    TextureManager manager{};
};

struct TextureHandle {
    std::shared_ptr<SharedTextureManager> manager{};
    TextureId id{};
};

// [width, height] of the handle's record, or [0, 0]; read under the read lock.
std::array<std::size_t, 2> texture_handle_size(const TextureHandle& handle);
// width x height x bytes per pixel of the record, or 0.
std::size_t texture_handle_byte_size(const TextureHandle& handle);

}  // namespace quorvane::paint
