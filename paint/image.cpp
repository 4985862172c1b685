#include "paint/image.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

std::uint32_t saturating_u32(float v) {
    if (!(v > 0.0f)) return 0;  // negative and NaN
    if (v >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

}  // namespace

void font_image_to_srgba(std::span<const float> texels, float exponent, std::vector<std::uint8_t>& out) {
    out.resize(texels.size() * 4);
    std::uint8_t* dst = out.data();
    for (float v : texels) {
        if (v < 0.0f) {
            const std::uint32_t u = saturating_u32(-v) - 1u;  // wraps for -1 < v < 0
            const std::uint32_t r = u & 255u, g = (u >> 8) & 255u, b = (u >> 16) & 255u;
            dst[0] = static_cast<std::uint8_t>(r);
            dst[1] = static_cast<std::uint8_t>(g);
            dst[2] = static_cast<std::uint8_t>(b);
            dst[3] = static_cast<std::uint8_t>((r + g + b + 1) / 3);
        } else if (v == 0.0f || v >= 1.0f) {
            // Most of an atlas is empty or fully covered: no power for those.
            const std::uint8_t a = v == 0.0f ? 0 : 255;
            dst[0] = dst[1] = dst[2] = dst[3] = a;
        } else {
            const float scaled = std::pow(v, exponent) * 255.0f + 0.5f;
            const float c = std::isnan(scaled) ? 0.0f : std::clamp(scaled, 0.0f, 255.0f);
            const auto a = static_cast<std::uint8_t>(std::floor(c));
            dst[0] = dst[1] = dst[2] = dst[3] = a;
        }
        dst += 4;
    }
}

std::vector<std::uint8_t> font_image_to_srgba(std::span<const float> texels, float exponent) {
    std::vector<std::uint8_t> out;
    font_image_to_srgba(texels, exponent, out);
    return out;
}

}  // namespace quorvane::paint
