#pragma once

#include <cstdint>
#include <vector>

#include "f_matrix4.h"
#include "f_scene_object.h"
#include "f_vec3.h"

// One triangle: corners, smoothing group, face normal and material index.
struct f_face {
    std::uint16_t a = 0;
    std::uint16_t b = 0;
    std::uint16_t c = 0;
    std::uint32_t smoothing = 1;
    f_vec3 normal;
    int material = 0;
};

// A triangle mesh; every per-vertex array has the same length.
class f_mesh : public f_scene_object {
public:
    // Vertex indices are 16-bit.
    static constexpr int max_vertices = 65536;

    ~f_mesh() override;

    int vertex_count() const { return static_cast<int>(normals.size()); }
    int face_count() const { return static_cast<int>(faces.size()); }
    int face_material(int j) const { return faces[static_cast<std::size_t>(j)].material; }

    // Sizes every per-vertex array to count; new entries are zero.
    void resize_vertices(int count);

    // Face normals, the smoothing split (faces with different smoothing values never
    // share a vertex) and vertex normals; then the triangle array. False, leaving the
    // mesh unchanged, when a face names a vertex beyond the list or the split would
    // need more than max_vertices vertices.
    bool compute_normals();

    std::vector<float> positions;           // x, y, z, 1 per vertex
    std::vector<f_vec3> normals;            // one per vertex
    std::vector<float> texture_coordinates; // u, v per vertex
    std::vector<std::uint16_t> triangles;   // a, b, c per face
    std::vector<f_face> faces;
    f_matrix4 matrix;
    std::vector<int> used_materials;

private:
    f_vec3 position(int vertex) const;
};
