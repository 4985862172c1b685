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
    PixelBox intersection(const PixelBox& o) const {
        const PixelBox r{x0 > o.x0 ? x0 : o.x0, y0 > o.y0 ? y0 : o.y0, x1 < o.x1 ? x1 : o.x1, y1 < o.y1 ? y1 : o.y1};
        return r.is_empty() ? PixelBox{} : r;
    }
    PixelBox united(const PixelBox& o) const {
        if (is_empty()) return o;
        if (o.is_empty()) return *this;
        return {x0 < o.x0 ? x0 : o.x0, y0 < o.y0 ? y0 : o.y0, x1 > o.x1 ? x1 : o.x1, y1 > o.y1 ? y1 : o.y1};
    }
};

// A part of the screen whose content may have moved down by `dy` points since the last frame (up
// when negative), as a scrolled area's does: the tracker checks it against the meshes.
struct ScrollHint {
    Rect area{};  // points, the scrolled area's clip
    float dy = 0;
};

// Pixels of the last frame that this frame shows again `dy` rows lower (higher when negative),
// within `area`: those of `from()` are copied to `to()` before the damaged boxes are painted.
struct PixelMove {
    PixelBox area{};
    std::int32_t dy = 0;
    float dy_points = 0;

    PixelBox to() const { return area.intersection({area.x0, area.y0 + dy, area.x1, area.y1 + dy}); }
    PixelBox from() const {
        const PixelBox t = to();
        return {t.x0, t.y0 - dy, t.x1, t.y1 - dy};
    }
    // Copied in strips as tall as the move, so that no copy overlaps itself; a move that would
    // take more copies than kMostCopies is not made (painting the rows costs less).
    static constexpr std::int32_t kMostCopies = 24;
    std::int32_t copies() const {
        const std::int32_t step = dy < 0 ? -dy : dy;
        const PixelBox t = to();
        return step == 0 || t.is_empty() ? 0 : (t.y1 - t.y0 + step - 1) / step;
    }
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
    // callback, changed textures) gives std::nullopt: all of it may differ. With a scroll whose
    // rows moved by whole pixels, the boxes are where this frame differs from the last one with
    // that move made (see move()).
    std::optional<std::vector<PixelBox>> update(std::span<const ClippedMesh> meshes,
                                                std::array<std::uint32_t, 2> screen, float pixels_per_point,
                                                bool textures_changed,
                                                const std::optional<ScrollHint>& scroll = std::nullopt);
    // After an update that gave boxes: the move they were found with, to be made first.
    const std::optional<PixelMove>& move() const { return move_; }
    // The next update reports everything.
    void forget() { known_ = false; }
    // After update: each entry's triangles within its clip, in pixels (empty for a callback).
    const std::vector<PixelBox>& entry_boxes() const { return entry_boxes_; }

    struct Triangle {
        // Of its corners with their rows counted from its top, once asked for: the same for the
        // same triangle anywhere above or below (with its top it tells the triangle).
        std::uint64_t digest = 0;
        Rect bounds{};      // of its corners, points
        PixelBox pixels{};  // the pixels its bounds may touch
        bool digested = false;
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
        const Entry* same = nullptr;  // the last frame's entry with the same mesh, while that frame is the last
    };
    // Each entry's triangles into next_entries_ and next_triangles_; those of a mesh the same to
    // the byte as one of the last frame's at the same place, from the front or the back, are
    // copied from it.
    void summarise(std::span<const ClippedMesh> meshes, float pixels_per_point);
    bool same_mesh(const Entry& old, const ClippedMesh& m) const;
    // The digest of triangle `k` of an entry of the last frame or of this one, made when first
    // asked for (most triangles of a changed mesh are never compared one by one); a triangle of
    // the last frame keeps the digest it was given when that frame was new.
    std::uint64_t digest_of(bool last, const Entry& entry, std::size_t k) const;
    // Triangle `k` of the two entries is the same, corners and all.
    bool same_triangle(const Entry& last, std::size_t k, const Entry& next, std::size_t j) const;
    // Within the move's destination, the boxes where this frame differs from the last one moved;
    // whether at least half of this frame's triangles there were in the last one.
    bool moved_damage(const PixelMove& move, float pixels_per_point, std::vector<PixelBox>& boxes);
    // The triangles of one frame that reach into the move's destination, each with what decides
    // its pixels there (the last frame's moved); a quad alike in every row (a rectangle, or the
    // soft edge along a pane's side, slanted at its ends) and at least half as tall as the area
    // paints the same there moved or not but for its ends, and is keyed without its rows.
    struct Keyed {
        std::uint64_t key = 0;
        PixelBox box{};
        // A quad keyed without its rows: its clip there and the rows of its top and bottom ends,
        // pixels (from the first to the last row each end reaches).
        PixelBox cut{};
        float top_first = 0, top_last = 0, bottom_first = 0, bottom_last = 0;
    };
    void key_triangles(const PixelMove& move, float pixels_per_point, bool last, std::vector<Keyed>& out) const;

    bool known_ = false;
    std::array<std::uint32_t, 2> screen_{};
    float pixels_per_point_ = 0;
    std::vector<Entry> entries_, next_entries_;
    mutable std::vector<Triangle> triangles_, next_triangles_;
    std::vector<Vertex> vertices_, next_vertices_;  // each frame's meshes, kept to compare
    std::vector<std::uint32_t> indices_, next_indices_;
    std::vector<PixelBox> entry_boxes_;
    std::optional<PixelMove> move_;
    std::vector<Keyed> keyed_last_, keyed_next_;
    std::vector<std::size_t> slots_, chain_;  // the last frame's keys, looked up
    std::vector<bool> paired_last_, paired_next_;
};

// Joins boxes where one box costs few more pixels than the two, then, while more than `limit` are
// left, the pairs that cost fewest. The boxes left may overlap.
void merge_boxes(std::vector<PixelBox>& boxes, std::size_t limit);

// The rectangle that two triangles (their six corners) make, each with three of its corners and
// leaving out the corner opposite the other's; none when they make no such rectangle.
std::optional<Rect> quad_rectangle(const std::array<const Vertex*, 6>& corners);

// A quad with two upright sides, at x = left and x = right, whose top end runs from top_first to
// top_last and bottom end from bottom_first to bottom_last (a rectangle's ends are level): every
// row between top_last and bottom_first crosses it whole.
struct QuadBand {
    float left = 0, right = 0;
    float top_first = 0, top_last = 0, bottom_first = 0, bottom_last = 0;
};
// The quad that two triangles make, as quad_rectangle takes them, when its sides are upright and
// some rows cross it whole; none otherwise.
std::optional<QuadBand> quad_band(const std::array<const Vertex*, 6>& corners);

}  // namespace quorvane::paint
