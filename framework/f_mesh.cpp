/*
 * Derives normals and the index array of a triangle mesh. A counting-sort table lists the faces of
 * each vertex. compute_normals uses it first to count how many vertex copies the smoothing groups
 * need, then to split vertices so no vertex joins faces of different smoothing values, and,
 * rebuilt afterwards, to sum face normals into vertex normals.
 */
#include "f_mesh.h"

namespace {

// Faces of every vertex as one flat table: faces of vertex v at [start[v], start[v + 1]).
struct vertex_faces {
    std::vector<int> start;
    std::vector<int> face;

    // A counting sort. Faces (0,1,2) and (0,2,3) over 4 vertices count [0,2,1,2,1], and the prefix
    // sums give start [0,2,3,5,6], so vertex 2's faces are face[3..5): 0 and 1. A face naming a
    // vertex twice is listed twice for it.
    void build(const std::vector<f_face>& faces, int vertex_count)
    {
        start.assign(static_cast<std::size_t>(vertex_count) + 1, 0);
        for (const f_face& f : faces) {
            ++start[f.a + 1u];
            ++start[f.b + 1u];
            ++start[f.c + 1u];
        }
        for (int v = 0; v < vertex_count; ++v)
            start[v + 1u] += start[v];
        face.assign(static_cast<std::size_t>(start[vertex_count]), 0);
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int j = 0; j < static_cast<int>(faces.size()); ++j) {
            const f_face& f = faces[j];
            face[fill[f.a]++] = j;
            face[fill[f.b]++] = j;
            face[fill[f.c]++] = j;
        }
    }
};

// Replaces every corner equal to from, so a face naming that vertex twice gets both corners moved.
void replace_corner(f_face& f, std::uint16_t from, std::uint16_t to)
{
    if (f.a == from)
        f.a = to;
    if (f.b == from)
        f.b = to;
    if (f.c == from)
        f.c = to;
}

} // namespace

f_mesh::~f_mesh() = default;

void f_mesh::resize_vertices(int count)
{
    positions.resize(static_cast<std::size_t>(count) * 4, 0.0f);
    normals.resize(static_cast<std::size_t>(count));
    texture_coordinates.resize(static_cast<std::size_t>(count) * 2, 0.0f);
}

f_vec3 f_mesh::position(int vertex) const
{
    const float* p = &positions[static_cast<std::size_t>(vertex) * 4];
    return {p[0], p[1], p[2]};
}

bool f_mesh::compute_normals()
{
    int original = vertex_count();
    for (const f_face& f : faces) {
        // Checked before build, which indexes start by the corners; returning here leaves the mesh
        // untouched.
        if (f.a >= original || f.b >= original || f.c >= original)
            return false;
    }

    vertex_faces lists;
    lists.build(faces, original);

    // Count the new vertices first, so that a mesh that cannot be indexed stays as it was.
    int added = 0;
    std::vector<std::uint32_t> groups;
    // Each vertex needs one copy for every distinct smoothing value among its faces beyond the
    // first. Faces with values 1, 1, 2 and 4 give groups {1, 2, 4} and 2 copies.
    for (int v = 0; v < original; ++v) {
        groups.clear();
        for (int k = lists.start[v]; k < lists.start[v + 1]; ++k) {
            std::uint32_t s = faces[lists.face[k]].smoothing;
            bool known = false;
            for (std::uint32_t g : groups)
                known = known || g == s;
            if (!known)
                groups.push_back(s);
        }
        if (groups.size() > 1)
            added += static_cast<int>(groups.size()) - 1;
        // Checked inside the loop so counting stops at the first overflow, before any array is
        // changed.
        if (original + added > max_vertices)
            return false;
    }

    for (f_face& f : faces) {
        f_vec3 pa = position(f.a), pb = position(f.b), pc = position(f.c);
        // The cross product of the two edges leaving corner b, normalised.
        f.normal = normalise(cross(difference(pb, pc), difference(pb, pa)));
    }

    // Smoothing split: the first group of a vertex keeps it, each further group gets a copy.
    resize_vertices(original + added);
    int next_vertex = original;
    struct group {
        std::uint32_t smoothing;
        std::uint16_t vertex;
    };
    std::vector<group> split;
    for (int v = 0; v < original; ++v) {
        split.clear();
        for (int k = lists.start[v]; k < lists.start[v + 1]; ++k) {
            f_face& f = faces[lists.face[k]];
            std::size_t g = 0;
            while (g < split.size() && split[g].smoothing != f.smoothing)
                ++g;
            if (g == split.size()) {
                int target = v;
                // The first smoothing value met keeps the vertex; each later one takes the next
                // new index and copies position, normal and texture coordinates.
                if (g > 0) {
                    target = next_vertex++;
                    std::size_t n = static_cast<std::size_t>(target), o = static_cast<std::size_t>(v);
                    for (int i = 0; i < 4; ++i)
                        positions[n * 4 + i] = positions[o * 4 + i];
                    normals[n] = normals[o];
                    texture_coordinates[n * 2] = texture_coordinates[o * 2];
                    texture_coordinates[n * 2 + 1] = texture_coordinates[o * 2 + 1];
                }
                split.push_back({f.smoothing, static_cast<std::uint16_t>(target)});
            }
            // Faces of the first group keep v; the others are moved to their group's copy.
            if (g > 0)
                replace_corner(f, static_cast<std::uint16_t>(v), split[g].vertex);
        }
    }

    // Rebuilt because the split changed corners, so each vertex now gathers only faces of one
    // smoothing value.
    lists.build(faces, vertex_count());
    for (int v = 0; v < vertex_count(); ++v) {
        f_vec3 sum;
        for (int k = lists.start[v]; k < lists.start[v + 1]; ++k) {
            const f_vec3& n = faces[lists.face[k]].normal;
            sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
        }
        // The normalised sum of the face normals, so larger and smaller faces weigh the same.
        normals[v] = normalise(sum);
    }

    // Three corners per face, in face order, after the split.
    triangles.resize(faces.size() * 3);
    for (std::size_t j = 0; j < faces.size(); ++j) {
        triangles[j * 3] = faces[j].a;
        triangles[j * 3 + 1] = faces[j].b;
        triangles[j * 3 + 2] = faces[j].c;
    }
    return true;
}
