#include "model3ds_shapes.h"

#include <cmath>

namespace model3ds {

mesh sphere(const std::string& name, float radius, int rings, int segments)
{
    mesh m;
    m.name = name;
    const double pi = 3.14159265358979323846;
    // Rows of segments + 1 vertices (the seam is doubled for the texture), poles included.
    for (int r = 0; r <= rings; ++r) {
        double theta = pi * r / rings; // 0 at the top pole
        for (int s = 0; s <= segments; ++s) {
            double phi = 2 * pi * s / segments;
            m.vertices.push_back(static_cast<float>(radius * std::sin(theta) * std::cos(phi)));
            m.vertices.push_back(static_cast<float>(radius * std::sin(theta) * std::sin(phi)));
            m.vertices.push_back(static_cast<float>(radius * std::cos(theta)));
            m.texture_coordinates.push_back(static_cast<float>(s) / segments);
            m.texture_coordinates.push_back(1.0f - static_cast<float>(r) / rings);
        }
    }
    auto at = [segments](int r, int s) { return static_cast<std::uint16_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            std::uint16_t a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            if (r > 0)
                m.faces.insert(m.faces.end(), {a, b, d});
            if (r < rings - 1)
                m.faces.insert(m.faces.end(), {d, b, c});
        }
    }
    return m;
}

mesh box(const std::string& name, float x0, float y0, float z0, float x1, float y1, float z1)
{
    mesh m;
    m.name = name;
    for (int i = 0; i < 8; ++i) {
        m.vertices.push_back(i & 1 ? x1 : x0);
        m.vertices.push_back(i & 2 ? y1 : y0);
        m.vertices.push_back(i & 4 ? z1 : z0);
    }
    // Corner i has x from bit 0, y from bit 1, z from bit 2; each side as two triangles.
    const std::uint16_t sides[6][4] = {
        {0, 2, 3, 1}, // bottom, z0
        {4, 5, 7, 6}, // top, z1
        {0, 1, 5, 4}, // y0
        {2, 6, 7, 3}, // y1
        {0, 4, 6, 2}, // x0
        {1, 3, 7, 5}, // x1
    };
    for (int side = 0; side < 6; ++side) {
        const std::uint16_t* q = sides[side];
        m.faces.insert(m.faces.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        m.smoothing.push_back(1u << side);
        m.smoothing.push_back(1u << side);
    }
    return m;
}

} // namespace model3ds
