#pragma once
// What the system sources of the glyph rasteriser share: the three faces and the ink box of a
// rendered glyph.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "paint/text/gdi.h"

namespace quorvane::paint {

struct GdiFace {
    std::string_view name;
    const wchar_t* face;
    int weight;
};

// The face of a GDI font name; none for other names.
const GdiFace* find_gdi_face(std::string_view name);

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

}  // namespace quorvane::paint
