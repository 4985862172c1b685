#pragma once
// The glyph atlas: one coverage image packed in rows, with a white texel at (0, 0)
// for untextured geometry and pre-rendered discs for small circles.

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "paint/image.h"
#include "paint/texture_manager.h"
#include "paint/types.h"

namespace quorvane::paint {

// A pre-rendered disc: uv of its square, radius r and side w in texels.
struct PreparedDisc {
    Rect uv{};
    float r = 0.0f;
    float w = 0.0f;
};

// Texels changed since the last delta; max exclusive.
struct DirtyRegion {
    static constexpr std::size_t largest = std::numeric_limits<std::size_t>::max();
    std::array<std::size_t, 2> min{largest, largest};
    std::array<std::size_t, 2> max{0, 0};

    static constexpr DirtyRegion empty() { return {}; }
    static constexpr DirtyRegion full() { return {{0, 0}, {largest, largest}}; }
    friend constexpr bool operator==(const DirtyRegion&, const DirtyRegion&) = default;
};

class TextureAtlas {
public:
    // A disc as recorded, in texels.
    struct Disc {
        std::array<std::size_t, 2> min{};
        std::array<std::size_t, 2> max{};  // exclusive
        float r = 0.0f;
    };

    // width must be at least 1024 (else the program stops).
    TextureAtlas(std::size_t width, std::size_t height);

    // Reserves a w x h rectangle, marks it dirty and returns its top-left texel;
    // the caller writes the texels through image() while it holds the atlas.
    std::array<std::size_t, 2> allocate(std::size_t w, std::size_t h);
    // The changed region since the last call (whole image after growth), or none.
    std::optional<TextureUpdate> take_delta();
    std::vector<PreparedDisc> prepared_discs() const;

    CoverageImage& image() { return image_; }
    const CoverageImage& image() const { return image_; }
    std::array<std::size_t, 2> size() const { return image_.size; }
    std::array<std::size_t, 2> cursor() const { return cursor_; }
    std::size_t row_height() const { return row_height_; }
    bool overflowed() const { return overflowed_; }
    const DirtyRegion& dirty() const { return dirty_; }
    const std::vector<Disc>& discs() const { return discs_; }

    // Linear both ways, clamped, no mipmaps.
    static TextureSampling sampling();

private:
    // Doubles the height until the image holds texel row `row`; the next delta is then whole.
    void grow_beyond(std::size_t row);

    CoverageImage image_{};
    DirtyRegion dirty_ = DirtyRegion::full();
    std::vector<Disc> discs_{};
    std::array<std::size_t, 2> cursor_{0, 0};
    std::size_t row_height_ = 0;
    bool overflowed_ = false;
};

}  // namespace quorvane::paint
