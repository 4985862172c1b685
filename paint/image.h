#pragma once
// Images of the painting layer: RGBA pixels and the glyph atlas's coverage texels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "paint/types.h"

namespace quorvane::paint {

// width x height premultiplied pixels, rows from the top, each from the left.
struct RgbaImage {
    std::array<std::size_t, 2> size{0, 0};
    std::vector<Srgba8> pixels{};

    std::size_t width() const { return size[0]; }
    std::size_t height() const { return size[1]; }
};

// width x height float texels, row-major from the top-left. A texel >= 0 is grey
// coverage (1.0 full); a negative texel v packs per-channel coverage as
// v = -(R + 256 G + 65536 B) - 1 (see pack_subpixel_texel).
struct CoverageImage {
    std::array<std::size_t, 2> size{0, 0};
    std::vector<float> texels{};

    CoverageImage() = default;
    // Every texel 0.
    CoverageImage(std::size_t width, std::size_t height)
        : size{width, height}, texels(width * height, 0.0f) {}

    std::size_t width() const { return size[0]; }
    std::size_t height() const { return size[1]; }
    float& at(std::size_t x, std::size_t y) { return texels[y * size[0] + x]; }
    float at(std::size_t x, std::size_t y) const { return texels[y * size[0] + x]; }

    // A copy of the w x h texels at (x, y); the rectangle must lie inside (else the program stops).
    CoverageImage region(std::array<std::size_t, 2> position, std::array<std::size_t, 2> region_size) const;
};

// The negative texel that holds per-channel coverage r, g, b.
constexpr float pack_subpixel_texel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return -static_cast<float>(static_cast<std::uint32_t>(r) + static_cast<std::uint32_t>(g) * 256u +
                               static_cast<std::uint32_t>(b) * 65536u) -
           1.0f;
}

// The exponent applied to grey coverage on upload.
inline constexpr float coverage_gamma_exponent = 0.55f;

// Four bytes per texel: packed texels give back R, G, B and their mean as alpha;
// grey coverage c gives four bytes of c^exponent (white, premultiplied).
std::vector<std::uint8_t> font_image_to_srgba(std::span<const float> texels, float exponent);
// The same into out (resized to 4 bytes per texel), so that a caller can reuse its buffer.
void font_image_to_srgba(std::span<const float> texels, float exponent, std::vector<std::uint8_t>& out);

}  // namespace quorvane::paint
