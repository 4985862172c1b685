#include "paint/image.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "paint/mesh.h"

namespace quorvane::paint {

CoverageImage CoverageImage::region(std::array<std::size_t, 2> position,
                                    std::array<std::size_t, 2> region_size) const {
    const auto [x, y] = position;
    const auto [w, h] = region_size;
    if (x + w > width()) paint_fatal("assertion failed: x + w <= self.width()");
    if (y + h > height()) paint_fatal("assertion failed: y + h <= self.height()");
    CoverageImage out;
    out.size = {w, h};
    out.texels.reserve(w * h);
    for (std::size_t row = y; row < y + h; ++row) {
        const float* start = texels.data() + row * width() + x;
        out.texels.insert(out.texels.end(), start, start + w);
    }
    return out;
}

namespace {

// A packed texel's bytes (R, G, B, their mean) in memory order; zero, NaN and anything above zero
// give none. Worked on the bits without a branch: an atlas mixes empty and packed texels at every
// glyph's edge, where branches would mostly be guessed wrong.
std::uint32_t packed_texel_bytes(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    // Below zero: the sign set, neither -0 nor a NaN.
    const std::uint32_t keep = 0u - static_cast<std::uint32_t>(bits - 0x80000001u < 0x7f800000u);
    const float magnitude = std::min(std::bit_cast<float>(bits & 0x7fffffffu & keep), 4294967296.0f);
    const auto whole = std::min<std::int64_t>(static_cast<std::int64_t>(magnitude), 0xffffffff);
    const std::uint32_t u = static_cast<std::uint32_t>(whole) - 1u;  // wraps for -1 < v < 0
    const std::uint32_t r = u & 255u, g = (u >> 8) & 255u, b = (u >> 16) & 255u;
    return (r | g << 8 | b << 16 | ((r + g + b + 1) / 3) << 24) & keep;
}

}  // namespace

void font_image_to_srgba(std::span<const float> texels, float exponent, std::vector<std::uint8_t>& out) {
    out.resize(texels.size() * 4);
    std::uint8_t* dst = out.data();
    for (float v : texels) {
        std::uint32_t bytes = 0;
        if (v > 0.0f) {
            // Grey coverage: four bytes of c^exponent; full coverage needs no power.
            std::uint32_t a = 255;
            if (v < 1.0f) {
                const float scaled = std::pow(v, exponent) * 255.0f + 0.5f;
                a = static_cast<std::uint32_t>(std::floor(std::clamp(scaled, 0.0f, 255.0f)));
            }
            bytes = a * 0x01010101u;
        } else {
            bytes = packed_texel_bytes(v);
        }
        std::memcpy(dst, &bytes, 4);
        dst += 4;
    }
}

std::vector<std::uint8_t> font_image_to_srgba(std::span<const float> texels, float exponent) {
    std::vector<std::uint8_t> out;
    font_image_to_srgba(texels, exponent, out);
    return out;
}

}  // namespace quorvane::paint
