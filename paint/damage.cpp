/*
 * Works out which pixels of a frame differ from the last one, so that only those need painting.
 * DamageTracker::update runs the whole path: summarise stores the new meshes as entries and
 * triangles beside the last frame's, entries and then their triangles are paired, and what finds
 * no partner becomes pixel boxes, which merge_boxes reduces. For a scroll, plan_move and
 * moved_damage redo the comparison inside the scrolled area as if the last frame had already been
 * moved. At its end update swaps the two frames' buffers, so each call compares with the call
 * before it.
 */
#include "paint/damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "paint/viewport.h"

namespace quorvane::paint {

namespace {

// The whole pixel at or below v, or at or above it when `up` (without a call to the library's floor).
std::int32_t whole_pixel(float v, bool up) {
    if (std::isnan(v)) return 0;
    constexpr float kLimit = 1.0e9f;
    v = std::clamp(v, -kLimit, kLimit);
    // The cast cuts towards zero, so a negative value may need a step down: -1.5 becomes -1 and
    // then -2 going down, while going up it stays -1.
    const auto i = static_cast<std::int32_t>(v);
    if (up) return static_cast<float>(i) < v ? i + 1 : i;
    return static_cast<float>(i) > v ? i - 1 : i;
}

Rect bounds_union(const Rect& a, const Rect& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

std::uint64_t triangle_digest(const Vertex& a, const Vertex& b, const Vertex& c) {
    // The three vertices must fit in these 64 bytes. Zeroing them gives the bytes left over the
    // same value each time; otherwise equal triangles could get different digests.
    std::uint64_t words[8] = {};
    std::memcpy(words, &a, sizeof a);
    std::memcpy(reinterpret_cast<unsigned char*>(words) + sizeof a, &b, sizeof b);
    std::memcpy(reinterpret_cast<unsigned char*>(words) + 2 * sizeof a, &c, sizeof c);
    std::uint64_t h = 0x9e3779b97f4a7c15ull;
    for (std::uint64_t w : words) {
        h ^= w;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    return h;
}

// A triangle's corners with their rows counted from `top`.
std::uint64_t relative_digest(const Vertex& a, const Vertex& b, const Vertex& c, float top) {
    Vertex corners[3] = {a, b, c};
    // Only the copies are moved. A digest without the absolute row lets a scrolled triangle be
    // recognised; same_triangle and key_triangles bring the row back in.
    for (Vertex& v : corners) v.pos.y -= top;
    return triangle_digest(corners[0], corners[1], corners[2]);
}

std::uint64_t float_bits(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
    return h ^ (h >> 32);
}

// The casts to unsigned keep a negative coordinate in its own half of the word: y0 = -1 fills the
// lower 32 bits and leaves x0 intact.
std::uint64_t mix_box(std::uint64_t h, const PixelBox& b) {
    return mix(mix(h, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(b.x0)) << 32) |
                          static_cast<std::uint32_t>(b.y0)),
               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(b.x1)) << 32) | static_cast<std::uint32_t>(b.y1));
}

// Moved down by dy rows, edges at the ends of the range staying there.
PixelBox shifted(const PixelBox& b, std::int32_t dy) {
    const auto move = [dy](std::int32_t y) {
        constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
        // Added in 64 bits, as an edge at the end of the 32-bit range would overflow.
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{y} + dy, kLow, kHigh));
    };
    return {b.x0, move(b.y0), b.x1, move(b.y1)};
}

// The pieces of `b` outside `hole`.
void subtract(const PixelBox& b, const PixelBox& hole, std::vector<PixelBox>& out) {
    const PixelBox h = b.intersection(hole);
    if (h.is_empty()) {
        if (!b.is_empty()) out.push_back(b);
        return;
    }
    // Above and below over the full width, then left and right beside the hole, so the pieces
    // don't overlap. A box of 10 by 10 less a hole from 2 to 6 on both axes leaves 20, 40, 8 and
    // 16 pixels, 84 in all.
    for (const PixelBox& piece : {PixelBox{b.x0, b.y0, b.x1, h.y0}, PixelBox{b.x0, h.y1, b.x1, b.y1},
                                  PixelBox{b.x0, h.y0, h.x0, h.y1}, PixelBox{h.x1, h.y0, b.x1, h.y1}})
        if (!piece.is_empty()) out.push_back(piece);
}

// A scroll by whole pixels, within the screen.
std::optional<PixelMove> plan_move(const ScrollHint& s, float p, const PixelBox& screen) {
    const float moved = s.dy * p;
    if (!std::isfinite(moved) || std::abs(moved) > 1.0e6f) return std::nullopt;
    // Pixels are moved by whole rows only. At p = 1.5 a scroll by 4 points is 6 rows and is taken;
    // one by 1 point is 1.5 rows and is refused, as it lies 0.5 from a whole row and 0.001 is
    // allowed for rounding.
    const float rows = std::round(moved);
    if (rows == 0 || std::abs(moved - rows) > 1.0e-3f) return std::nullopt;
    PixelMove m{clip_pixel_box(s.area, p).intersection(screen), static_cast<std::int32_t>(rows), s.dy};
    const PixelBox to = m.to();
    if (to.is_empty() || m.copies() > PixelMove::kMostCopies) return std::nullopt;
    return m;
}

}  // namespace

PixelBox pixel_box_around(const Rect& rect, float p) {
    // Written as a negation so that NaN gives an empty box too. Otherwise the edges are widened
    // outwards: 10.2 to 20.1 at p = 1 becomes 10 to 21.
    if (!(rect.max.x > rect.min.x && rect.max.y > rect.min.y)) return {};
    return {whole_pixel(rect.min.x * p, false), whole_pixel(rect.min.y * p, false), whole_pixel(rect.max.x * p, true),
            whole_pixel(rect.max.y * p, true)};
}

// The edges go through round_to_pixel instead of being widened as in pixel_box_around, so two
// clips that share an edge get the same pixel edge.
PixelBox clip_pixel_box(const Rect& clip, float p) {
    return {round_to_pixel(p, clip.min.x), round_to_pixel(p, clip.min.y), round_to_pixel(p, clip.max.x),
            round_to_pixel(p, clip.max.y)};
}

// The boxes left cover at least the pixels of those given. The joining at the end looks at every
// pair again for each join, so long lists are first thinned out and then put on a grid.
void merge_boxes(std::vector<PixelBox>& boxes, std::size_t limit) {
    std::erase_if(boxes, [](const PixelBox& b) { return b.is_empty(); });
    // Many boxes: the tiles of a coarse grid that they reach, joined into rows and the rows into
    // blocks.
    constexpr std::size_t kMany = 16;
    if (boxes.size() > kMany) {
        // Those inside another first (a frame's and the last frame's are often the same).
        std::sort(boxes.begin(), boxes.end(), [](const PixelBox& a, const PixelBox& b) { return a.area() > b.area(); });
        // With the largest first, a box has to be checked only against those kept before it, and
        // of equal boxes one stays. kept never runs ahead of i, so writing in place loses no box
        // still to be read.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const PixelBox& b = boxes[i];
            bool inside = false;
            for (std::size_t k = 0; k < kept && !inside; ++k) inside = boxes[k].intersection(b) == b;
            if (!inside) boxes[kept++] = b;
        }
        boxes.resize(kept);
    }
    if (boxes.size() > kMany) {
        PixelBox all;
        for (const PixelBox& b : boxes) all = all.united(b);
        constexpr std::int32_t kCells = 160;
        // Tiles are at least 4 pixels wide, and wide enough for at most 160 along the longer side.
        // For 1920 by 1080 side is 12, giving 160 columns and 90 rows.
        const std::int32_t side =
            std::max<std::int32_t>(4, (std::max(all.x1 - all.x0, all.y1 - all.y0) + kCells - 1) / kCells);
        const std::int32_t columns = (all.x1 - all.x0 + side - 1) / side, rows = (all.y1 - all.y0 + side - 1) / side;
        std::vector<bool> reached(static_cast<std::size_t>(columns * rows), false);
        for (const PixelBox& b : boxes)
            for (std::int32_t r = (b.y0 - all.y0) / side; r <= (b.y1 - 1 - all.y0) / side; ++r)
                for (std::int32_t c = (b.x0 - all.x0) / side; c <= (b.x1 - 1 - all.x0) / side; ++c)
                    reached[static_cast<std::size_t>(r * columns + c)] = true;
        boxes.clear();
        std::vector<PixelBox> open, still_open;  // blocks that the last row's runs continue
        // The extra round at r == rows finds no runs, so it moves the blocks still open into
        // boxes.
        for (std::int32_t r = 0; r <= rows; ++r) {
            still_open.clear();
            for (std::int32_t c = 0; r < rows && c < columns;) {
                if (!reached[static_cast<std::size_t>(r * columns + c)]) {
                    ++c;
                    continue;
                }
                std::int32_t end = c;
                while (end < columns && reached[static_cast<std::size_t>(r * columns + end)]) ++end;
                const PixelBox run{all.x0 + c * side, all.y0 + r * side, std::min(all.x1, all.x0 + end * side),
                                   std::min(all.y1, all.y0 + (r + 1) * side)};
                // A run extends a block only when it has the same columns and lies directly below;
                // a wider or narrower one starts a new block, so blocks stay rectangles.
                const auto same = std::find_if(open.begin(), open.end(), [&](const PixelBox& o) {
                    return o.x0 == run.x0 && o.x1 == run.x1 && o.y1 == run.y0;
                });
                if (same != open.end()) {
                    // The old block is emptied once its longer version is stored; otherwise the
                    // loop below would add it as finished.
                    still_open.push_back({same->x0, same->y0, same->x1, run.y1});
                    *same = {};
                } else {
                    still_open.push_back(run);
                }
                c = end;
            }
            for (const PixelBox& o : open)
                if (!o.is_empty()) boxes.push_back(o);
            open.swap(still_open);
        }
    }
    while (boxes.size() > 1) {
        std::size_t best_i = 0, best_j = 1;
        std::int64_t best_waste = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const PixelBox& a = boxes[i];
                const PixelBox& b = boxes[j];
                // Waste is what the joined box would paint that neither box needs. Two 10 by 10
                // boxes in one row with a gap of 80 cover 200 pixels and their union 1000, so
                // waste is 800 and they may be joined.
                const std::int64_t covered = a.area() + b.area() - a.intersection(b).area();
                const std::int64_t waste = a.united(b).area() - covered;
                if (waste < best_waste) {
                    best_waste = waste;
                    best_i = i;
                    best_j = j;
                }
            }
        }
        // Joined when the one box paints few pixels more than the two; a box of its own costs
        // about as much as painting this many.
        constexpr std::int64_t kBoxCost = 2048;
        // The limit wins over the cost: above it the cheapest pair is joined whatever it wastes.
        if (best_waste > kBoxCost && boxes.size() <= limit) break;
        boxes[best_i] = boxes[best_i].united(boxes[best_j]);
        // best_j is greater than best_i, so erasing it leaves the joined box in its place.
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(best_j));
    }
}

// Takes two triangles of three corners each and accepts only a quad with upright left and right
// sides, whose top and bottom may slant. Sides from 2 to 20 and from 4 to 22 give top_first 2,
// top_last 4, bottom_first 20 and bottom_last 22. Coordinates are compared exactly, so a corner
// slightly off gives nullopt.
std::optional<QuadBand> quad_band(const std::array<const Vertex*, 6>& corners) {
    const auto same = [](const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; };
    // The quad's four corners: those of the first triangle and the one the second adds.
    std::array<Point2, 4> points{corners[0]->pos, corners[1]->pos, corners[2]->pos, {}};
    bool added = false;
    for (std::size_t k = 3; k < 6; ++k) {
        const Point2 c = corners[k]->pos;
        if (same(c, points[0]) || same(c, points[1]) || same(c, points[2])) continue;
        if (added) return std::nullopt;
        added = true;
        points[3] = c;
    }
    if (!added) return std::nullopt;
    // The corner of the first that the second leaves out; it must be opposite the added one, so
    // that the two share a diagonal.
    std::optional<Point2> left_out;
    for (std::size_t k = 0; k < 3; ++k) {
        bool used = false;
        for (std::size_t j = 3; j < 6; ++j) used = used || same(corners[j]->pos, points[k]);
        if (used) continue;
        if (left_out) return std::nullopt;
        left_out = points[k];
    }
    if (!left_out) return std::nullopt;
    const float left = std::min({points[0].x, points[1].x, points[2].x, points[3].x});
    const float right = std::max({points[0].x, points[1].x, points[2].x, points[3].x});
    if (!(left < right)) return std::nullopt;
    // Two corners on each upright side, top first.
    float ys[2][2];
    int count[2] = {0, 0};
    for (const Point2& c : points) {
        const int side = c.x == left ? 0 : c.x == right ? 1 : -1;
        if (side < 0 || count[side] == 2) return std::nullopt;
        ys[side][count[side]++] = c.y;
    }
    for (auto& side : ys)
        if (side[0] > side[1]) std::swap(side[0], side[1]);
    if (!(ys[0][0] < ys[0][1] && ys[1][0] < ys[1][1])) return std::nullopt;
    const auto side_of = [&](const Point2& c) { return c.x == left ? 0 : 1; };
    const auto end_of = [&](const Point2& c) { return c.y == ys[side_of(c)][0] ? 0 : 1; };
    // Sharing an edge is not enough: unless the two unshared corners differ in both side and end,
    // the triangles overlap and leave part of the quad unpainted. In a quad of 10 by 5 with (0, 0)
    // left out, the added corner must be (10, 5).
    if (side_of(*left_out) == side_of(points[3]) || end_of(*left_out) == end_of(points[3])) return std::nullopt;
    QuadBand band{left, right, std::min(ys[0][0], ys[1][0]), std::max(ys[0][0], ys[1][0]),
                  std::min(ys[0][1], ys[1][1]), std::max(ys[0][1], ys[1][1])};
    // The sides must have rows in common between the slanted ends, where the quad spans its full
    // width.
    if (!(band.top_last < band.bottom_first)) return std::nullopt;
    return band;
}

std::optional<Rect> quad_rectangle(const std::array<const Vertex*, 6>& corners) {
    const std::optional<QuadBand> band = quad_band(corners);
    if (!band || band->top_first != band->top_last || band->bottom_first != band->bottom_last) return std::nullopt;
    return Rect{{band->left, band->top_first}, {band->right, band->bottom_last}};
}

bool DamageTracker::same_mesh(const Entry& old, const ClippedMesh& m) const {
    const auto* mesh = std::get_if<Mesh>(&m.content);
    if (old.callback || !mesh || !(old.clip == m.clip) || old.texture != mesh->texture ||
        old.vertex_count != mesh->vertices.size() || old.index_count != mesh->indices.size())
        return false;
    // Comparing bytes is stricter than comparing values; at worst an equal mesh takes the longer
    // way over its triangles. The counts were checked first, so both memcmp calls stay within the
    // mesh. Indices count from the mesh's own first vertex, so its place in the shared buffer
    // doesn't matter.
    return std::memcmp(vertices_.data() + old.vertex, mesh->vertices.data(), old.vertex_count * sizeof(Vertex)) == 0 &&
           std::memcmp(indices_.data() + old.index, mesh->indices.data(), old.index_count * sizeof(std::uint32_t)) == 0;
}

// Fills the next_ buffers and leaves the last frame's alone, since the reuse below and the later
// comparison read them. All meshes share one vertex and one index buffer, in which each entry
// holds its offsets.
void DamageTracker::summarise(std::span<const ClippedMesh> meshes, float p) {
    std::vector<Entry>& entries = next_entries_;
    std::vector<Triangle>& triangles = next_triangles_;
    entries.clear();
    triangles.clear();
    next_vertices_.clear();
    next_indices_.clear();
    const std::size_t old_n = entries_.size(), new_n = meshes.size();
    for (std::size_t i = 0; i < new_n; ++i) {
        const ClippedMesh& m = meshes[i];
        Entry entry;
        entry.clip = m.clip;
        entry.first = triangles.size();
        if (const auto* mesh = std::get_if<Mesh>(&m.content)) {
            entry.texture = mesh->texture;
            const auto& v = mesh->vertices;
            const auto& ix = mesh->indices;
            entry.vertex = next_vertices_.size();
            entry.vertex_count = v.size();
            entry.index = next_indices_.size();
            entry.index_count = ix.size();
            next_vertices_.insert(next_vertices_.end(), v.begin(), v.end());
            next_indices_.insert(next_indices_.end(), ix.begin(), ix.end());
            const Entry* same = nullptr;
            // The last frame's pixel boxes hold at its own scale only.
            if (pixels_per_point_ == p) {
                // Tried at the same place from the front, then from the back, so a mesh inserted
                // in the middle doesn't hide those after it. With 10 old and 11 new meshes, new
                // mesh 10 is compared with old mesh 9. The test of old_n keeps the unsigned
                // subtraction from wrapping.
                if (i < old_n && same_mesh(entries_[i], m))
                    same = &entries_[i];
                else if (old_n >= new_n - i && same_mesh(entries_[old_n - (new_n - i)], m))
                    same = &entries_[old_n - (new_n - i)];
            }
            entry.same = same;
            if (same) {
                // The copied triangles bring along their pixel boxes and the digests already
                // worked out.
                triangles.insert(triangles.end(), triangles_.begin() + static_cast<std::ptrdiff_t>(same->first),
                                 triangles_.begin() + static_cast<std::ptrdiff_t>(same->end));
            } else {
                for (std::size_t k = 0; k + 2 < ix.size(); k += 3) {
                    const Vertex& a = v[ix[k]];
                    const Vertex& b = v[ix[k + 1]];
                    const Vertex& c = v[ix[k + 2]];
                    Rect bounds{{std::min({a.pos.x, b.pos.x, c.pos.x}), std::min({a.pos.y, b.pos.y, c.pos.y})},
                                {std::max({a.pos.x, b.pos.x, c.pos.x}), std::max({a.pos.y, b.pos.y, c.pos.y})}};
                    triangles.push_back({0, bounds, pixel_box_around(bounds, p), false});
                }
            }
        } else {
            entry.callback = true;
        }
        entry.end = triangles.size();
        entries.push_back(entry);
    }
}

std::uint64_t DamageTracker::digest_of(bool last, const Entry& e, std::size_t k) const {
    Triangle& t = (last ? triangles_ : next_triangles_)[e.first + k];
    // Worked out on first use and kept, so this const method writes to the triangle. The digest
    // stays with the triangle when the buffers are swapped or an equal mesh copies it, so it can
    // serve later frames too.
    if (!t.digested) {
        const std::vector<Vertex>& v = last ? vertices_ : next_vertices_;
        const std::uint32_t* ix = (last ? indices_ : next_indices_).data() + e.index + 3 * k;
        t.digest = relative_digest(v[e.vertex + ix[0]], v[e.vertex + ix[1]], v[e.vertex + ix[2]], t.bounds.min.y);
        t.digested = true;
    }
    return t.digest;
}

bool DamageTracker::same_triangle(const Entry& last, std::size_t k, const Entry& next, std::size_t j) const {
    // The digest leaves out the absolute row, so the tops are compared as well. Clip and texture
    // aren't checked here: update pairs only entries that agree in them.
    return digest_of(true, last, k) == digest_of(false, next, j) &&
           triangles_[last.first + k].bounds.min.y == next_triangles_[next.first + j].bounds.min.y;
}

void DamageTracker::key_triangles(const PixelMove& m, float p, bool last, std::vector<Keyed>& out) const {
    out.clear();
    const std::vector<Entry>& entries = last ? entries_ : next_entries_;
    const std::vector<Triangle>& triangles = last ? triangles_ : next_triangles_;
    const std::vector<Vertex>& vertices = last ? vertices_ : next_vertices_;
    const std::vector<std::uint32_t>& indices = last ? indices_ : next_indices_;
    const PixelBox to = m.to();
    // The last frame's pixels, and its triangles, as the move leaves them.
    const std::int32_t shift = last ? m.dy : 0;
    const float shift_points = last ? m.dy_points : 0.0f;
    const float area_height = static_cast<float>(m.area.y1 - m.area.y0);
    for (const Entry& e : entries) {
        if (e.callback) continue;
        // What the clip lets through inside the moved area; the last frame's clip moves along with
        // its pixels. It goes into the key, so that triangles cut differently aren't paired.
        const PixelBox cut = shifted(clip_pixel_box(e.clip, p), shift).intersection(to);
        if (cut.is_empty()) continue;
        const std::uint64_t entry_key =
            mix_box(mix(mix(0, static_cast<std::uint64_t>(e.texture.kind)), e.texture.id), cut);
        const std::size_t n = e.end - e.first;
        const auto corner = [&](std::size_t triangle, std::size_t k) -> const Vertex& {
            return vertices[e.vertex + indices[e.index + 3 * triangle + k]];
        };
        for (std::size_t t = 0; t < n; ++t) {
            const Triangle& triangle = triangles[e.first + t];
            const Rect& b = triangle.bounds;
            const PixelBox box = shifted(triangle.pixels, shift).intersection(cut);
            // A quad alike in every row that stays where it is while what is in it scrolls (a
            // pane's background, a column's rule, their soft edges, slanted at their ends), keyed
            // without its rows.
            if (t + 1 < n && (b.max.y - b.min.y) * p * 2 >= area_height) {
                // Two triangles in a row, the first at least half as high as the area, are tried
                // as one quad: k / 3 picks the triangle and k % 3 its corner.
                std::array<const Vertex*, 6> corners;
                for (std::size_t k = 0; k < 6; ++k) corners[k] = &corner(t + k / 3, k % 3);
                // Corners at the same x alike: the same pixels in every row.
                bool flat = true;
                for (const Vertex* c : corners)
                    for (const Vertex* d : corners)
                        flat = flat && (c->pos.x != d->pos.x || (c->colour == d->colour && c->uv == d->uv));
                if (const std::optional<QuadBand> band = flat ? quad_band(corners) : std::nullopt) {
                    Vertex flattened[6];
                    for (std::size_t k = 0; k < 6; ++k) {
                        flattened[k] = *corners[k];
                        // Without y the key stays the same however far the ends moved. The ends
                        // are stored beside it, in pixels, for moved_damage to compare.
                        flattened[k].pos.y = 0;
                    }
                    const PixelBox second = shifted(triangles[e.first + t + 1].pixels, shift);
                    const PixelBox both = box.united(second.intersection(cut));
                    if (!both.is_empty()) {
                        const std::uint64_t digest = mix(triangle_digest(flattened[0], flattened[1], flattened[2]),
                                                         triangle_digest(flattened[3], flattened[4], flattened[5]));
                        const float moved = static_cast<float>(shift);
                        out.push_back({mix(entry_key, digest), both, cut, band->top_first * p + moved,
                                       band->top_last * p + moved, band->bottom_first * p + moved,
                                       band->bottom_last * p + moved});
                    }
                    // The second triangle was dealt with together with the first, so the loop
                    // passes over it.
                    ++t;
                    continue;
                }
            }
            if (box.is_empty()) continue;
            // Its shape and where its top is once moved.
            const std::uint64_t digest = mix(digest_of(last, e, t), float_bits(b.min.y + shift_points));
            out.push_back({mix(entry_key, digest), box});
        }
    }
}

// Adds to boxes what still differs once the last frame's pixels are moved, and tells whether
// enough was paired to make the move. Boxes are added even when the result is false, so the caller
// has to drop them then.
bool DamageTracker::moved_damage(const PixelMove& m, float p, std::vector<PixelBox>& boxes) {
    key_triangles(m, p, true, keyed_last_);
    key_triangles(m, p, false, keyed_next_);
    // Paired in drawing order, each of this frame's triangles with the first one of the last
    // frame's after the one paired before; a pixel that only paired triangles reach is the same.
    // Most follow the one paired before; the others are looked up by key, each key's places in
    // order along a chain.
    const std::size_t none = keyed_last_.size();
    slots_.clear();
    // The table size is a power of two greater than twice the number of keys, so mask can stand in
    // for a division and a probe comes to a free slot in the end. For 5 keys it has 16 slots.
    std::size_t mask = 1;
    while (mask < 2 * none + 1) mask <<= 1;
    --mask;
    const auto find = [&](std::uint64_t key, std::size_t after) -> std::size_t {
        if (after < none && keyed_last_[after].key == key) return after;
        if (slots_.empty()) {
            slots_.assign(mask + 1, none);
            chain_.assign(none, none);
            // Going backwards puts the earliest place at the head of each chain and the later ones
            // after it, so the walk below stops at the first one not before `after`.
            for (std::size_t i = none; i-- > 0;) {
                const std::uint64_t k = keyed_last_[i].key;
                std::size_t slot = k & mask;
                while (slots_[slot] != none && keyed_last_[slots_[slot]].key != k) slot = (slot + 1) & mask;
                chain_[i] = slots_[slot];
                slots_[slot] = i;
            }
        }
        std::size_t slot = key & mask;
        while (slots_[slot] != none && keyed_last_[slots_[slot]].key != key) slot = (slot + 1) & mask;
        std::size_t at = slots_[slot];
        while (at != none && at < after) at = chain_[at];
        return at;
    };
    paired_last_.assign(keyed_last_.size(), false);
    paired_next_.assign(keyed_next_.size(), false);
    std::size_t after = 0;  // of the last frame's, the first that may still be paired
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < keyed_next_.size(); ++i) {
        const std::size_t at = find(keyed_next_[i].key, after);
        if (at == none) continue;
        paired_last_[at] = true;
        paired_next_[i] = true;
        // Pairs don't cross: those skipped before this one can no longer be paired. Overlapping
        // triangles painted in another order could give other pixels.
        after = at + 1;
        ++pairs;
        // Paired rectangles differ in the rows between their tops and between their bottoms.
        const Keyed& now = keyed_next_[i];
        const Keyed& then = keyed_last_[at];
        // Only quads keyed without their rows carry a cut; for the others the key already covers
        // the position.
        if (now.cut.is_empty()) continue;
        const std::array<float, 4> ends[2] = {{now.top_first, now.top_last, then.top_first, then.top_last},
                                              {now.bottom_first, now.bottom_last, then.bottom_first, then.bottom_last}};
        for (const auto& [first, last, then_first, then_last] : ends) {
            if (first == then_first && last == then_last) continue;
            // Covers both the old and the new slant, with one row more each way. Level tops at 96
            // then and at 100 now give rows 95 to 101.
            const auto low = static_cast<std::int32_t>(std::floor(std::min(first, then_first))) - 1;
            const auto high = static_cast<std::int32_t>(std::ceil(std::max(last, then_last))) + 1;
            boxes.push_back(PixelBox{now.box.x0, low, now.box.x1, high}.intersection(now.cut));
        }
    }
    // The unpaired, neighbours in drawing order joined while that stays tight.
    const auto add = [&](const std::vector<Keyed>& list, const std::vector<bool>& paired) {
        PixelBox run;
        std::size_t previous = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (paired[i]) continue;
            const PixelBox& box = list[i].box;
            if (!run.is_empty() && previous + 1 == i) {
                const PixelBox joined = run.united(box);
                // The joined box may have up to twice the two areas plus 256 pixels. For two 10 by
                // 10 boxes in one row that is 656: with a gap of 40 the union has 600 and is
                // taken, with 50 it has 700 and is not.
                if (joined.area() <= 2 * (run.area() + box.area()) + 256) {
                    run = joined;
                    previous = i;
                    continue;
                }
            }
            if (!run.is_empty()) boxes.push_back(run);
            run = box;
            previous = i;
        }
        if (!run.is_empty()) boxes.push_back(run);
    };
    add(keyed_last_, paired_last_);
    add(keyed_next_, paired_next_);
    // Of 7 triangles 4 have to be paired. With nothing keyed in this frame the test holds as well.
    return pairs * 2 >= keyed_next_.size();
}

// nullopt means that the frames couldn't be compared and the whole screen has to be painted; an
// empty list means that nothing changed. When move_ is set, the boxes are enough only after the
// last frame's pixels have been moved that way.
std::optional<std::vector<PixelBox>> DamageTracker::update(std::span<const ClippedMesh> meshes,
                                                           std::array<std::uint32_t, 2> screen, float p,
                                                           bool textures_changed,
                                                           const std::optional<ScrollHint>& scroll) {
    move_.reset();
    summarise(meshes, p);
    const PixelBox screen_box{0, 0, static_cast<std::int32_t>(screen[0]), static_cast<std::int32_t>(screen[1])};

    // Each entry's pixels: its triangles' bounds within its clip.
    entry_boxes_.clear();
    bool any_callback = false;
    for (const Entry& e : next_entries_) {
        any_callback = any_callback || e.callback;
        Rect bounds = Rect::nothing();
        for (std::size_t t = e.first; t < e.end; ++t) bounds = bounds_union(bounds, next_triangles_[t].bounds);
        entry_boxes_.push_back(
            pixel_box_around(bounds, p).intersection(clip_pixel_box(e.clip, p)).intersection(screen_box));
    }

    // New texture contents or a callback can change pixels without changing a vertex, and another
    // scale makes the stored pixel boxes useless.
    const bool comparable = known_ && !textures_changed && !any_callback && screen_ == screen &&
                            pixels_per_point_ == p;
    std::optional<std::vector<PixelBox>> result;
    if (comparable) {
        std::vector<PixelBox> boxes;
        const auto same_key = [](const Entry& a, const Entry& b) {
            return a.clip == b.clip && a.texture == b.texture;
        };
        const auto damage = [&](const Entry& e, const std::vector<Triangle>& tris, std::size_t first,
                                std::size_t end) {
            Rect bounds = Rect::nothing();
            for (std::size_t t = first; t < end; ++t) bounds = bounds_union(bounds, tris[t].bounds);
            boxes.push_back(pixel_box_around(bounds, p).intersection(clip_pixel_box(e.clip, p)));
        };
        // Entries paired from the front and from the back while clip and texture agree.
        const std::size_t old_n = entries_.size(), new_n = next_entries_.size();
        std::size_t front = 0;
        while (front < old_n && front < new_n && same_key(entries_[front], next_entries_[front])) ++front;
        std::size_t back = 0;
        // Bounded by what front left over, so no entry is paired from both ends.
        while (back < old_n - front && back < new_n - front &&
               same_key(entries_[old_n - 1 - back], next_entries_[new_n - 1 - back]))
            ++back;
        const auto compare_pair = [&](const Entry& a, const Entry& b) {
            if (b.same == &a) return;
            const std::size_t na = a.end - a.first, nb = b.end - b.first;
            std::size_t head = 0;
            while (head < na && head < nb && same_triangle(a, head, b, head)) ++head;
            if (head == na && head == nb) return;
            std::size_t tail = 0;
            while (tail < na - head && tail < nb - head && same_triangle(a, na - 1 - tail, b, nb - 1 - tail)) ++tail;
            // What changed lies between the equal head and tail, and both frames' middles are
            // damaged: the old one to remove what was there, the new one to show what is. A new
            // triangle inserted at place 2 of 5 gives head 2 and tail 3, so the old middle is
            // empty and the new one holds just that triangle.
            damage(a, triangles_, a.first + head, a.end - tail);
            damage(b, next_triangles_, b.first + head, b.end - tail);
        };
        for (std::size_t i = 0; i < front; ++i) compare_pair(entries_[i], next_entries_[i]);
        for (std::size_t i = 0; i < back; ++i) compare_pair(entries_[old_n - 1 - i], next_entries_[new_n - 1 - i]);
        // Between them, each entry paired in order with the next of the last frame's with its
        // clip and texture not far on (a popup over them changes only its own); entries of
        // one frame only: all of their triangles.
        constexpr std::size_t kLookAhead = 64;
        std::size_t old_at = front;
        for (std::size_t i = front; i < new_n - back; ++i) {
            const Entry& e = next_entries_[i];
            std::size_t found = old_at;
            while (found < old_n - back && found < old_at + kLookAhead && !same_key(entries_[found], e)) ++found;
            if (found < old_n - back && same_key(entries_[found], e)) {
                // The entries passed over have no partner in this frame, so the pixels they left
                // have to be painted again.
                for (; old_at < found; ++old_at)
                    damage(entries_[old_at], triangles_, entries_[old_at].first, entries_[old_at].end);
                compare_pair(entries_[found], e);
                old_at = found + 1;
            } else {
                damage(e, next_triangles_, e.first, e.end);
            }
        }
        for (; old_at < old_n - back; ++old_at)
            damage(entries_[old_at], triangles_, entries_[old_at].first, entries_[old_at].end);
        for (PixelBox& b : boxes) b = b.intersection(screen_box);
        const std::optional<PixelMove> move = scroll ? plan_move(*scroll, p, screen_box) : std::nullopt;
        std::vector<PixelBox> moved;
        if (move) {
            // Outside the area as compared above; in it, the strip the move uncovers and where
            // this frame differs from the last one moved. Made when at least half of what is
            // in it now was there before.
            for (const PixelBox& b : boxes) subtract(b, move->area, moved);
            // No moved pixels land in this strip, so it is painted whole.
            subtract(move->area, move->to(), moved);
            // When too little is paired, boxes still holds the plain comparison and move_ stays
            // unset.
            if (moved_damage(*move, p, moved)) {
                boxes.swap(moved);
                move_ = move;
            }
        }
        merge_boxes(boxes, kMaxBoxes);
        result = std::move(boxes);
    }
    // Swapped even when nothing was compared, so that the next frame has this one to compare with.
    // Swapping also keeps the old buffers' memory for reuse.
    entries_.swap(next_entries_);
    triangles_.swap(next_triangles_);
    vertices_.swap(next_vertices_);
    indices_.swap(next_indices_);
    screen_ = screen;
    pixels_per_point_ = p;
    // A frame with a callback can't be the base of the next comparison, as its triangles don't
    // account for all its pixels.
    known_ = !any_callback;
    return result;
}

}  // namespace quorvane::paint
