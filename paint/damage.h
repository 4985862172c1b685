#pragma once
// Where a frame's picture can differ from the last frame's, told from their meshes alone: entries
// paired by clip rect and texture, and inside a pair the triangles that differ. A pixel outside
// every damaged box is painted by the same triangles in the same order in both frames.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "paint/shape.h"

namespace quorvane::paint {

// Whole pixels, rows counted from the top; x1 and y1 are past the end.
struct PixelBox {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    friend constexpr bool operator==(const PixelBox&, const PixelBox&) = default;
    bool is_empty() const { return x1 <= x0 || y1 <= y0; }
    std::int64_t area() const { return is_empty() ? 0 : std::int64_t{x1 - x0} * (y1 - y0); }
    bool intersects(const PixelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    PixelBox intersection(const PixelBox& o) const;
    PixelBox united(const PixelBox& o) const;
};

// The pixels a rect in points may touch: its edges rounded outwards.
PixelBox pixel_box_around(const Rect& rect, float pixels_per_point);
// The pixels of a clip rect, as the scissor takes them (edges rounded to the nearest pixel).
PixelBox clip_pixel_box(const Rect& clip, float pixels_per_point);

class DamageTracker {
public:
    // At most this many boxes come out; more are joined into their bounding box.
    static constexpr std::size_t kMaxBoxes = 6;

    // The boxes where this frame differs from the last one given, cut to the screen; none when the
    // picture is the same. Nothing known (the first frame, another size or scale, a paint
    // callback, changed textures) gives std::nullopt: all of it may differ.
    std::optional<std::vector<PixelBox>> update(std::span<const ClippedMesh> meshes,
                                                std::array<std::uint32_t, 2> screen, float pixels_per_point,
                                                bool textures_changed);
    // The next update reports everything.
    void forget() { known_ = false; }
    // After update: each entry's triangles within its clip, in pixels (empty for a callback).
    const std::vector<PixelBox>& entry_boxes() const { return entry_boxes_; }

    struct Triangle {
        std::uint64_t digest = 0;
        Rect bounds{};  // of its corners, points
    };
    // After update: the triangles of the frame's entry `entry`, in their order.
    std::span<const Triangle> triangles_of(std::size_t entry) const {
        if (entry >= entries_.size()) return {};
        return std::span<const Triangle>(triangles_).subspan(entries_[entry].first,
                                                            entries_[entry].end - entries_[entry].first);
    }
    std::size_t entry_count() const { return entries_.size(); }

private:
    struct Entry {
        Rect clip{};
        TextureId texture{};
        bool callback = false;
        std::size_t first = 0, end = 0;  // its triangles in triangles_
        std::size_t vertex = 0, vertex_count = 0, index = 0, index_count = 0;  // its mesh in vertices_, indices_
    };
    // Each entry's triangles into next_entries_ and next_triangles_; those of a mesh the same to
    // the byte as one of the last frame's at the same place, from the front or the back, are
    // copied from it.
    void summarise(std::span<const ClippedMesh> meshes);
    bool same_mesh(const Entry& old, const ClippedMesh& m) const;

    bool known_ = false;
    std::array<std::uint32_t, 2> screen_{};
    float pixels_per_point_ = 0;
    std::vector<Entry> entries_, next_entries_;
    std::vector<Triangle> triangles_, next_triangles_;
    std::vector<Vertex> vertices_, next_vertices_;  // each frame's meshes, kept to compare
    std::vector<std::uint32_t> indices_, next_indices_;
    std::vector<PixelBox> entry_boxes_;
};

// Joins boxes that overlap or touch until none do; more than `limit` left become one.
void merge_boxes(std::vector<PixelBox>& boxes, std::size_t limit);

}  // namespace quorvane::paint
