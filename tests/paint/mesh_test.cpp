/*
 * Checks how a Mesh grows: by merging another mesh and by adding a textured rectangle. In both
 * cases new indices must be shifted by the number of vertices already there. A mesh has one
 * texture, which an empty mesh takes from the first mesh merged into it.
 */
#include "paint/mesh.h"

#include <gtest/gtest.h>

#include "paint/shape.h"

namespace quorvane::paint {
namespace {

Mesh triangle(TextureId texture) {
    Mesh m;
    m.texture = texture;
    m.add_vertex({0, 0}, Srgba8::white());
    m.add_vertex({1, 0}, Srgba8::white());
    m.add_vertex({0, 1}, Srgba8::white());
    m.add_triangle(0, 1, 2);
    return m;
}

TEST(Mesh, MergeTakesTextureOfFirstAndOffsetsIndices) {
    Mesh m;
    const Mesh t = triangle(TextureId::user(7));
    m.merge(t);
    EXPECT_EQ(m.texture, TextureId::user(7));
    // Three vertices are already present, so the second triangle's 0, 1, 2 become 3, 4, 5.
    m.merge(t);
    ASSERT_EQ(m.vertices.size(), 6u);
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));

    const Mesh before = m;
    Mesh empty;
    empty.texture = TextureId::user(7);
    m.merge(empty);
    EXPECT_EQ(m.indices, before.indices);
    EXPECT_EQ(m.vertices, before.vertices);
}

TEST(MeshDeathTest, MergeAcrossTexturesStops) {
    // Both meshes hold geometry, so neither texture can give way.
    Mesh m = triangle(TextureId::managed(0));
    const Mesh other = triangle(TextureId::user(1));
    EXPECT_DEATH(m.merge(other), "Can't merge Mesh using different textures");
}

TEST(Mesh, TexturedRectAfterFiveVertices) {
    Mesh m;
    for (int i = 0; i < 5; ++i) m.add_vertex({0, 0}, Srgba8::white());
    m.add_textured_rect({{1, 2}, {3, 4}}, {{0.25f, 0.5f}, {0.75f, 1.0f}}, Srgba8{1, 2, 3, 4});
    // Five vertices come first, so the corners are 5 to 8 and the two triangles share the edge
    // from 6 to 7.
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{5, 6, 7, 7, 6, 8}));
    ASSERT_EQ(m.vertices.size(), 9u);
    EXPECT_EQ(m.vertices[5], (Vertex{{1, 2}, {0.25f, 0.5f}, {1, 2, 3, 4}}));
    EXPECT_EQ(m.vertices[6], (Vertex{{3, 2}, {0.75f, 0.5f}, {1, 2, 3, 4}}));
    EXPECT_EQ(m.vertices[7], (Vertex{{1, 4}, {0.25f, 1.0f}, {1, 2, 3, 4}}));
    EXPECT_EQ(m.vertices[8], (Vertex{{3, 4}, {0.75f, 1.0f}, {1, 2, 3, 4}}));
}

}  // namespace
}  // namespace quorvane::paint
