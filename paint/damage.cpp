#include "paint/damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "paint/viewport.h"

namespace quorvane::paint {

namespace {

std::int32_t to_pixel(float v) {
    if (std::isnan(v)) return 0;
    constexpr float kLimit = 1.0e9f;
    return static_cast<std::int32_t>(std::clamp(v, -kLimit, kLimit));
}

Rect bounds_union(const Rect& a, const Rect& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

std::uint64_t triangle_digest(const Vertex& a, const Vertex& b, const Vertex& c) {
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

}  // namespace

PixelBox PixelBox::intersection(const PixelBox& o) const {
    PixelBox r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.is_empty()) return {};
    return r;
}

PixelBox PixelBox::united(const PixelBox& o) const {
    if (is_empty()) return o;
    if (o.is_empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelBox pixel_box_around(const Rect& rect, float p) {
    if (!(rect.max.x > rect.min.x && rect.max.y > rect.min.y)) return {};
    return {to_pixel(std::floor(rect.min.x * p)), to_pixel(std::floor(rect.min.y * p)),
            to_pixel(std::ceil(rect.max.x * p)), to_pixel(std::ceil(rect.max.y * p))};
}

PixelBox clip_pixel_box(const Rect& clip, float p) {
    return {round_to_pixel(p, clip.min.x), round_to_pixel(p, clip.min.y), round_to_pixel(p, clip.max.x),
            round_to_pixel(p, clip.max.y)};
}

void merge_boxes(std::vector<PixelBox>& boxes, std::size_t limit) {
    std::erase_if(boxes, [](const PixelBox& b) { return b.is_empty(); });
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < boxes.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const PixelBox& a = boxes[i];
                const PixelBox& b = boxes[j];
                if (a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1) {
                    boxes[i] = a.united(b);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
        }
    }
    if (boxes.size() > limit) {
        PixelBox all;
        for (const PixelBox& b : boxes) all = all.united(b);
        boxes.assign(1, all);
    }
}

bool DamageTracker::same_mesh(const Entry& old, const ClippedMesh& m) const {
    const auto* mesh = std::get_if<Mesh>(&m.content);
    if (old.callback || !mesh || !(old.clip == m.clip) || old.texture != mesh->texture ||
        old.vertex_count != mesh->vertices.size() || old.index_count != mesh->indices.size())
        return false;
    return std::memcmp(vertices_.data() + old.vertex, mesh->vertices.data(), old.vertex_count * sizeof(Vertex)) == 0 &&
           std::memcmp(indices_.data() + old.index, mesh->indices.data(), old.index_count * sizeof(std::uint32_t)) == 0;
}

void DamageTracker::summarise(std::span<const ClippedMesh> meshes) {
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
            if (i < old_n && same_mesh(entries_[i], m))
                same = &entries_[i];
            else if (old_n >= new_n - i && same_mesh(entries_[old_n - (new_n - i)], m))
                same = &entries_[old_n - (new_n - i)];
            if (same) {
                triangles.insert(triangles.end(), triangles_.begin() + static_cast<std::ptrdiff_t>(same->first),
                                 triangles_.begin() + static_cast<std::ptrdiff_t>(same->end));
            } else {
                for (std::size_t k = 0; k + 2 < ix.size(); k += 3) {
                    const Vertex& a = v[ix[k]];
                    const Vertex& b = v[ix[k + 1]];
                    const Vertex& c = v[ix[k + 2]];
                    Rect bounds{{std::min({a.pos.x, b.pos.x, c.pos.x}), std::min({a.pos.y, b.pos.y, c.pos.y})},
                                {std::max({a.pos.x, b.pos.x, c.pos.x}), std::max({a.pos.y, b.pos.y, c.pos.y})}};
                    triangles.push_back({triangle_digest(a, b, c), bounds});
                }
            }
        } else {
            entry.callback = true;
        }
        entry.end = triangles.size();
        entries.push_back(entry);
    }
}

std::optional<std::vector<PixelBox>> DamageTracker::update(std::span<const ClippedMesh> meshes,
                                                           std::array<std::uint32_t, 2> screen, float p,
                                                           bool textures_changed) {
    summarise(meshes);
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
        while (back < old_n - front && back < new_n - front &&
               same_key(entries_[old_n - 1 - back], next_entries_[new_n - 1 - back]))
            ++back;
        const auto compare_pair = [&](const Entry& a, const Entry& b) {
            const std::size_t na = a.end - a.first, nb = b.end - b.first;
            std::size_t head = 0;
            while (head < na && head < nb &&
                   triangles_[a.first + head].digest == next_triangles_[b.first + head].digest)
                ++head;
            if (head == na && head == nb) return;
            std::size_t tail = 0;
            while (tail < na - head && tail < nb - head &&
                   triangles_[a.end - 1 - tail].digest == next_triangles_[b.end - 1 - tail].digest)
                ++tail;
            damage(a, triangles_, a.first + head, a.end - tail);
            damage(b, next_triangles_, b.first + head, b.end - tail);
        };
        for (std::size_t i = 0; i < front; ++i) compare_pair(entries_[i], next_entries_[i]);
        for (std::size_t i = 0; i < back; ++i) compare_pair(entries_[old_n - 1 - i], next_entries_[new_n - 1 - i]);
        // Entries of one frame only: all of their triangles.
        for (std::size_t i = front; i < old_n - back; ++i)
            damage(entries_[i], triangles_, entries_[i].first, entries_[i].end);
        for (std::size_t i = front; i < new_n - back; ++i)
            damage(next_entries_[i], next_triangles_, next_entries_[i].first, next_entries_[i].end);
        for (PixelBox& b : boxes) b = b.intersection(screen_box);
        merge_boxes(boxes, kMaxBoxes);
        result = std::move(boxes);
    }
    entries_.swap(next_entries_);
    triangles_.swap(next_triangles_);
    vertices_.swap(next_vertices_);
    indices_.swap(next_indices_);
    screen_ = screen;
    pixels_per_point_ = p;
    known_ = !any_callback;
    return result;
}

}  // namespace quorvane::paint
