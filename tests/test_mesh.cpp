#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "f_mesh.h"

namespace {

// A mesh from corner positions and faces (a, b, c, smoothing).
void make_mesh(f_mesh& mesh, const std::vector<f_vec3>& corners,
               const std::vector<std::array<std::uint32_t, 4>>& faces)
{
    mesh.resize_vertices(static_cast<int>(corners.size()));
    for (std::size_t i = 0; i < corners.size(); ++i) {
        mesh.positions[i * 4] = corners[i].x;
        mesh.positions[i * 4 + 1] = corners[i].y;
        mesh.positions[i * 4 + 2] = corners[i].z;
        mesh.positions[i * 4 + 3] = 1.0f;
        mesh.texture_coordinates[i * 2] = static_cast<float>(i);
    }
    for (const auto& f : faces) {
        f_face face;
        face.a = static_cast<std::uint16_t>(f[0]);
        face.b = static_cast<std::uint16_t>(f[1]);
        face.c = static_cast<std::uint16_t>(f[2]);
        face.smoothing = f[3];
        mesh.faces.push_back(face);
    }
}

void expect_vec(const f_vec3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
}

} // namespace

TEST(mesh, counter_clockwise_faces_face_the_viewer_and_equal_groups_share_vertices)
{
    // A square in the z = 0 plane, two triangles, smoothing group 1.
    f_mesh mesh;
    make_mesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 1}, {0, 2, 3, 1}});
    ASSERT_TRUE(mesh.compute_normals());
    EXPECT_EQ(mesh.vertex_count(), 4);
    for (int v = 0; v < 4; ++v)
        expect_vec(mesh.normals[v], 0, 0, 1);
    EXPECT_EQ(mesh.triangles, (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST(mesh, smoothing_values_that_share_bits_still_split)
{
    // Two faces folded along the edge 0-1: one in the plane z = 0, one in the plane y = 0.
    f_mesh mesh;
    make_mesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}}, {{0, 1, 2, 1}, {0, 3, 1, 3}});
    ASSERT_TRUE(mesh.compute_normals());
    ASSERT_EQ(mesh.vertex_count(), 6);
    // The second face gets copies of corners 0 and 1, in vertex order.
    EXPECT_EQ(mesh.triangles, (std::vector<std::uint16_t>{0, 1, 2, 4, 3, 5}));
    expect_vec(mesh.normals[0], 0, 0, 1);
    expect_vec(mesh.normals[1], 0, 0, 1);
    expect_vec(mesh.normals[4], 0, 1, 0);
    expect_vec(mesh.normals[5], 0, 1, 0);
    expect_vec(mesh.faces[1].normal, 0, 1, 0);
    // Copies keep position and texture coordinate of their original.
    EXPECT_EQ(mesh.positions[5 * 4], 1.0f);
    EXPECT_EQ(mesh.positions[5 * 4 + 3], 1.0f);
    EXPECT_EQ(mesh.texture_coordinates[4 * 2], 0.0f);
    EXPECT_EQ(mesh.texture_coordinates[5 * 2], 1.0f);
}

TEST(mesh, degenerate_faces_add_nothing)
{
    // Face 1 has two equal corners; vertex 3 is used by it alone.
    f_mesh mesh;
    make_mesh(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2, 1}, {1, 3, 3, 1}});
    ASSERT_TRUE(mesh.compute_normals());
    EXPECT_EQ(mesh.vertex_count(), 4);
    expect_vec(mesh.faces[1].normal, 0, 0, 0);
    expect_vec(mesh.normals[1], 0, 0, 1);
    expect_vec(mesh.normals[3], 0, 0, 0);
}

TEST(mesh, rejects_faces_beyond_the_vertices_and_splits_beyond_16_bits)
{
    f_mesh outside;
    make_mesh(outside, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 3, 1}});
    EXPECT_FALSE(outside.compute_normals());
    EXPECT_EQ(outside.vertex_count(), 3);

    // 65535 vertices; two faces on vertex 0 and vertex 1 with other groups need 65537.
    std::vector<f_vec3> corners(65535);
    for (std::size_t i = 0; i < corners.size(); ++i)
        corners[i] = {static_cast<float>(i), static_cast<float>(i % 7), 0};
    f_mesh wide;
    make_mesh(wide, corners, {{0, 1, 2, 1}, {0, 1, 3, 2}});
    EXPECT_FALSE(wide.compute_normals());
    EXPECT_EQ(wide.vertex_count(), 65535);
    // One new vertex reaches exactly 65536: still indexable.
    f_mesh full;
    make_mesh(full, corners, {{0, 1, 2, 1}, {0, 2, 3, 2}});
    full.faces[1].b = 4;
    ASSERT_TRUE(full.compute_normals());
    EXPECT_EQ(full.vertex_count(), 65536);
    EXPECT_EQ(full.faces[1].a, 65535);
}
