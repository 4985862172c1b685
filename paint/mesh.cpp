/*
 * Joins meshes and adds quads, keeping indices valid as the vertex list grows, and stops the
 * program on a broken precondition.
 */
#include "paint/mesh.h"

#include <cstdio>
#include <cstdlib>

namespace quorvane::paint {

void paint_fatal(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    std::abort();
}

void Mesh::merge(const Mesh& other) {
    if (is_empty()) {
        texture = other.texture;
    } else if (texture != other.texture) {
        paint_fatal("Can't merge Mesh using different textures");
    }
    // Taken before anything is appended: with 4 vertices already here, index 2 of other becomes 6.
    const std::uint32_t base = vertex_count_u32();
    reserve_more(other.vertices.size(), other.indices.size());
    for (std::uint32_t i : other.indices) indices.push_back(base + i);
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
}

void Mesh::add_textured_rect(const Rect& rect, const Rect& uv, Srgba8 colour) {
    const std::uint32_t i = vertex_count_u32();
    // Corners are stored top-left, top-right, bottom-left, bottom-right, so the two triangles
    // share the diagonal from i + 1 to i + 2.
    indices.insert(indices.end(), {i, i + 1, i + 2, i + 2, i + 1, i + 3});
    vertices.push_back({{rect.min.x, rect.min.y}, {uv.min.x, uv.min.y}, colour});
    vertices.push_back({{rect.max.x, rect.min.y}, {uv.max.x, uv.min.y}, colour});
    vertices.push_back({{rect.min.x, rect.max.y}, {uv.min.x, uv.max.y}, colour});
    vertices.push_back({{rect.max.x, rect.max.y}, {uv.max.x, uv.max.y}, colour});
}

}  // namespace quorvane::paint
