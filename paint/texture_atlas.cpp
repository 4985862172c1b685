#include "paint/texture_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "paint/log.h"
#include "paint/mesh.h"

namespace quorvane::paint {

namespace {

// Coverage of a disc of radius r at distance d from its centre, one texel of falloff.
float disc_coverage(float d, float r) {
    if (d <= r - 0.5f) return 1.0f;
    if (d >= r + 0.5f) return 0.0f;
    return r + 0.5f - d;
}

}  // namespace

TextureSampling TextureAtlas::sampling() {
    return {FilterMode::Linear, FilterMode::Linear, WrapMode::ClampToEdge, std::nullopt};
}

TextureAtlas::TextureAtlas(std::size_t width, std::size_t height) {
    if (width < 1024) paint_fatal("Tiny texture atlas");
    image_ = CoverageImage(width, height);

    // The white texel that untextured geometry samples at uv (0, 0).
    const auto white = allocate(1, 1);
    image_.at(white[0], white[1]) = 1.0f;

    // Radii 0.5, then 2^(k/2 - 1) up to 8.
    std::vector<float> radii{0.5f};
    for (int k = 1;; ++k) {
        const float r = std::pow(2.0f, static_cast<float>(k) / 2.0f - 1.0f);
        if (r > 8.0f) break;
        radii.push_back(r);
    }
    for (float r : radii) {
        const auto m = static_cast<std::ptrdiff_t>(std::ceil(r + 0.5f));
        const auto side = static_cast<std::size_t>(2 * m + 1);
        const auto [x0, y0] = allocate(side, side);
        for (std::ptrdiff_t dy = -m; dy <= m; ++dy) {
            for (std::ptrdiff_t dx = -m; dx <= m; ++dx) {
                const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                image_.at(x0 + static_cast<std::size_t>(m + dx), y0 + static_cast<std::size_t>(m + dy)) =
                    disc_coverage(d, r);
            }
        }
        discs_.push_back({{x0, y0}, {x0 + side, y0 + side}, r});
    }
}

std::array<std::size_t, 2> TextureAtlas::allocate(std::size_t w, std::size_t h) {
    const std::size_t width = image_.width();
    if (w > width) {
        char message[160];
        std::snprintf(message, sizeof message, "Tried to allocate a %zu wide glyph in a %zu wide texture atlas", w,
                      width);
        paint_fatal(message);
    }
    if (cursor_[0] + w > width) {
        cursor_ = {0, cursor_[1] + row_height_ + 1};
        row_height_ = h;
    } else {
        row_height_ = std::max(row_height_, h);
    }

    const std::size_t bottom = cursor_[1] + row_height_;
    const std::size_t max_height = std::max(image_.height(), width);
    if (bottom > max_height) {
        // Start reusing room below the top third, which holds the most used glyphs. The
        // cursor restarts at the left too, so that the rectangles that follow this one
        // never overlap it. The store is rebuilt at the next pass.
        log_message(LogLevel::Warn, "Vellix::texture_atlas", "Vellix texture atlas overflowed!");
        cursor_ = {0, image_.height() / 3};
        overflowed_ = true;
    } else if (bottom >= image_.height()) {
        grow_beyond(bottom);
    }

    const std::array<std::size_t, 2> pos = cursor_;
    // After an overflow a rectangle taller than the room below the restart row would be
    // written past the image's end: the image grows to hold it.
    if (pos[1] + h > image_.height()) grow_beyond(pos[1] + h - 1);
    cursor_[0] += w + 1;
    dirty_.min = {std::min(dirty_.min[0], pos[0]), std::min(dirty_.min[1], pos[1])};
    dirty_.max = {std::max(dirty_.max[0], pos[0] + w), std::max(dirty_.max[1], pos[1] + h)};
    return pos;
}

void TextureAtlas::grow_beyond(std::size_t row) {
    std::size_t height = std::max<std::size_t>(image_.height(), 1);
    while (height <= row) height *= 2;
    if (height == image_.height()) return;
    image_.texels.resize(image_.width() * height, 0.0f);
    image_.size[1] = height;
    dirty_ = DirtyRegion::full();
}

std::optional<TextureUpdate> TextureAtlas::take_delta() {
    const DirtyRegion dirty = std::exchange(dirty_, DirtyRegion::empty());
    if (dirty == DirtyRegion::empty()) return std::nullopt;
    if (dirty.max[0] == DirtyRegion::largest || dirty.max[1] == DirtyRegion::largest) {
        return TextureUpdate{image_, sampling(), std::nullopt};
    }
    const std::array<std::size_t, 2> size{dirty.max[0] - dirty.min[0], dirty.max[1] - dirty.min[1]};
    return TextureUpdate{image_.region(dirty.min, size), sampling(), dirty.min};
}

std::vector<PreparedDisc> TextureAtlas::prepared_discs() const {
    const float width = static_cast<float>(image_.width());
    const float height = static_cast<float>(image_.height());
    std::vector<PreparedDisc> out;
    out.reserve(discs_.size());
    for (const Disc& d : discs_) {
        const Rect uv{{static_cast<float>(d.min[0]) / width, static_cast<float>(d.min[1]) / height},
                      {static_cast<float>(d.max[0]) / width, static_cast<float>(d.max[1]) / height}};
        out.push_back({uv, d.r, static_cast<float>(d.max[0] - d.min[0])});
    }
    return out;
}

}  // namespace quorvane::paint
