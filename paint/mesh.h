#pragma once
// Triangle meshes: what the tessellator produces and the painter draws.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "paint/types.h"

namespace quorvane::paint {

// One corner of a triangle; uploaded unchanged as the vertex buffer (20 bytes).
struct Vertex {
    Point2 pos{};     // points
    Point2 uv{};      // normalised texture coordinate
    Srgba8 colour{};  // premultiplied, multiplied with the texture sample

    friend constexpr bool operator==(const Vertex&, const Vertex&) = default;
};
static_assert(sizeof(Vertex) == 20, "the painter uploads vertices as they are");
static_assert(offsetof(Vertex, uv) == 8 && offsetof(Vertex, colour) == 16);

// Which texture a mesh samples. Managed(0) is the glyph atlas, whose texel (0, 0) is white.
struct TextureId {
    enum class Kind : std::uint8_t { Managed = 0, User = 1 };
    Kind kind = Kind::Managed;
    std::uint64_t id = 0;

    friend constexpr bool operator==(const TextureId&, const TextureId&) = default;
    friend constexpr auto operator<=>(const TextureId&, const TextureId&) = default;
    static constexpr TextureId managed(std::uint64_t n) { return {Kind::Managed, n}; }
    static constexpr TextureId user(std::uint64_t n) { return {Kind::User, n}; }
};

// An indexed triangle list over one texture.
struct Mesh {
    TextureId texture{};
    std::vector<std::uint32_t> indices{};  // three per triangle
    std::vector<Vertex> vertices{};

    bool is_empty() const { return indices.empty() && vertices.empty(); }
    // Appends other; a non-empty mesh must use the same texture (else the program stops).
    void merge(const Mesh& other);
    // One quad showing the uv part of the texture over rect, in one colour.
    void add_textured_rect(const Rect& rect, const Rect& uv, Srgba8 colour);
    // Empties both lists, keeping their capacity.
    void clear() {
        indices.clear();
        vertices.clear();
    }
    void add_vertex(Point2 pos, Srgba8 colour) { vertices.push_back({pos, {0.0f, 0.0f}, colour}); }
    void add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        indices.push_back(a);
        indices.push_back(b);
        indices.push_back(c);
    }
    // Room for that many more, growing geometrically so that many small shapes stay linear.
    void reserve_more(std::size_t vertex_count, std::size_t index_count) {
        grow(vertices, vertex_count);
        grow(indices, index_count);
    }
    std::uint32_t vertex_count_u32() const { return static_cast<std::uint32_t>(vertices.size()); }

private:
    template <typename T>
    static void grow(std::vector<T>& v, std::size_t more) {
        const std::size_t need = v.size() + more;
        if (need > v.capacity()) v.reserve(need > 2 * v.capacity() ? need : 2 * v.capacity());
    }
};

// Appends exactly vertex_count vertices and index_count indices to a mesh, written through
// pointers without a capacity check each; the caller writes every one of them.
class MeshAppender {
public:
    MeshAppender(Mesh& mesh, std::size_t vertex_count, std::size_t index_count) {
        mesh.reserve_more(vertex_count, index_count);
        const std::size_t v0 = mesh.vertices.size();
        const std::size_t i0 = mesh.indices.size();
        mesh.vertices.resize(v0 + vertex_count);
        mesh.indices.resize(i0 + index_count);
        base_ = static_cast<std::uint32_t>(v0);
        vertex_ = mesh.vertices.data() + v0;
        index_ = mesh.indices.data() + i0;
    }
    // The mesh's vertex count before the call; local vertex k is base() + k.
    std::uint32_t base() const { return base_; }
    void vertex(Point2 pos, Srgba8 colour) { *vertex_++ = Vertex{pos, {0.0f, 0.0f}, colour}; }
    void vertex(Point2 pos, Point2 uv, Srgba8 colour) { *vertex_++ = Vertex{pos, uv, colour}; }
    // Indices relative to base().
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        index_[0] = base_ + a;
        index_[1] = base_ + b;
        index_[2] = base_ + c;
        index_ += 3;
    }

private:
    std::uint32_t base_ = 0;
    Vertex* vertex_ = nullptr;
    std::uint32_t* index_ = nullptr;
};

// Stops the program with a message: a programming error of a caller.
[[noreturn]] void paint_fatal(const char* message);

}  // namespace quorvane::paint

template <>
struct std::hash<quorvane::paint::TextureId> {
    std::size_t operator()(const quorvane::paint::TextureId& t) const noexcept {
        return std::hash<std::uint64_t>{}(t.id * 2 + static_cast<std::uint64_t>(t.kind));
    }
};
