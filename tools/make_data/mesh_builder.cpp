/*
 * Vector arithmetic and mesh_builder, which appends primitives to one model3ds::mesh. Each
 * primitive first raises group_, so its faces carry a smoothing group of their own. vertex appends
 * a position and texture coordinate and returns its index, and triangle appends three indices plus
 * the current group. Parts never share vertices, and translate and bounds act on everything built
 * so far. finish copies the mesh and puts every face into a single material group.
 */
#include "mesh_builder.h"

#include <algorithm>
#include <cmath>

vec3 operator+(vec3 a, vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

vec3 operator-(vec3 a, vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

vec3 operator*(vec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}

double dot(vec3 a, vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

vec3 cross(vec3 a, vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero-length vector is returned unchanged rather than divided by zero.
vec3 normalised(vec3 a)
{
    double l = std::sqrt(dot(a, a));
    return l > 0 ? a * (1 / l) : a;
}

// Converts a top-left pixel rectangle to texture coordinates with v growing upwards. In a 256 x
// 256 picture, x 0, y 0, w 128, h 64 gives u from 0 to 0.5 and v from 0.75 to 1.
uv_region uv_region::pixels(double x, double y, double w, double h, int width, int height)
{
    return {x / width, 1 - (y + h) / height, (x + w) / width, 1 - y / height};
}

std::uint16_t mesh_builder::vertex(vec3 p, double u, double v)
{
    // The index is the vertex count before appending, stored in 16 bits as the face list holds it.
    auto index = static_cast<std::uint16_t>(mesh_.vertex_count());
    mesh_.vertices.insert(mesh_.vertices.end(),
                          {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    mesh_.texture_coordinates.insert(mesh_.texture_coordinates.end(), {static_cast<float>(u), static_cast<float>(v)});
    return index;
}

void mesh_builder::triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    mesh_.faces.insert(mesh_.faces.end(), {a, b, c});
    mesh_.smoothing.push_back(group_);
}

void mesh_builder::ellipsoid(vec3 centre, vec3 radii, int rings, int segments, uv_region region, vec3 axis_x,
                             vec3 axis_y)
{
    ++group_;
    vec3 ax = normalised(axis_x), ay = normalised(axis_y), az = cross(ax, ay);
    auto first = static_cast<std::uint16_t>(mesh_.vertex_count());
    // Rows of segments + 1 vertices from the top pole down (the seam is doubled for the texture).
    for (int r = 0; r <= rings; ++r) {
        // theta runs from 0 at the top pole (z = +radii.z) to pi at the bottom, and v falls from 1
        // to 0 with it.
        double theta = M_PI * r / rings;
        for (int s = 0; s <= segments; ++s) {
            double phi = 2 * M_PI * s / segments;
            vec3 p = centre + ax * (radii.x * std::sin(theta) * std::cos(phi)) +
                     ay * (radii.y * std::sin(theta) * std::sin(phi)) + az * (radii.z * std::cos(theta));
            double u = static_cast<double>(s) / segments, v = 1 - static_cast<double>(r) / rings;
            vertex(p, region.u0 + (region.u1 - region.u0) * u, region.v0 + (region.v1 - region.v0) * v);
        }
    }
    // Maps ring r and segment s to its vertex index within this ellipsoid's block.
    auto at = [&](int r, int s) { return static_cast<std::uint16_t>(first + r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // Rings 0 and rings are poles whose vertices all coincide, so the triangle that would
            // have two vertices on a pole is left out. The top band keeps only its second triangle
            // and the bottom band only its first. With rings 2 and segments 3 this gives 12
            // vertices and 6 triangles.
            if (r > 0)
                triangle(at(r, s), at(r + 1, s), at(r, s + 1));
            if (r < rings - 1)
                triangle(at(r, s + 1), at(r + 1, s), at(r + 1, s + 1));
        }
    }
}

void mesh_builder::tube(vec3 a, vec3 b, double ra_side, double ra_other, double rb_side, double rb_other, int sides,
                        uv_region region, bool cap_a, bool cap_b, vec3 side)
{
    ++group_;
    // side loses its component along the axis, so s and o = axis x s form a frame across the tube
    // in which the elliptic rings are laid out.
    vec3 axis = normalised(b - a);
    vec3 s = normalised(side - axis * dot(side, axis));
    vec3 o = cross(axis, s);
    auto first = static_cast<std::uint16_t>(mesh_.vertex_count());
    for (int end = 0; end < 2; ++end) {
        vec3 c = end ? b : a;
        double rs = end ? rb_side : ra_side, ro = end ? rb_other : ra_other;
        // Each end gets sides + 1 vertices. The last repeats the first position with u at the
        // region's right edge, so the texture wraps without a jump.
        for (int k = 0; k <= sides; ++k) {
            double phi = 2 * M_PI * k / sides;
            vertex(c + s * (rs * std::cos(phi)) + o * (ro * std::sin(phi)),
                   region.u0 + (region.u1 - region.u0) * k / sides, end ? region.v1 : region.v0);
        }
    }
    auto at = [&](int end, int k) { return static_cast<std::uint16_t>(first + end * (sides + 1) + k); };
    for (int k = 0; k < sides; ++k) {
        // Two triangles per side join the ring at a to the ring at b.
        triangle(at(0, k), at(0, k + 1), at(1, k + 1));
        triangle(at(0, k), at(1, k + 1), at(1, k));
    }
    double uc = (region.u0 + region.u1) / 2, vc = (region.v0 + region.v1) / 2;
    for (int end = 0; end < 2; ++end) {
        if (!(end ? cap_b : cap_a))
            continue;
        // Each cap is a new smoothing group with its own copies of the ring positions, so the rim
        // stays sharp. All of its vertices take the region's centre as texture coordinate.
        ++group_;
        std::uint16_t centre = vertex(end ? b : a, uc, vc);
        std::vector<std::uint16_t> ring;
        for (int k = 0; k <= sides; ++k) {
            const float* p = &mesh_.vertices[static_cast<std::size_t>(at(end, k)) * 3];
            ring.push_back(vertex({p[0], p[1], p[2]}, uc, vc));
        }
        for (int k = 0; k < sides; ++k) {
            // The winding is opposite at the two ends, because the caps face opposite ways along
            // the axis.
            if (end)
                triangle(centre, ring[k], ring[k + 1]);
            else
                triangle(centre, ring[k + 1], ring[k]);
        }
    }
}

void mesh_builder::box(vec3 lo, vec3 hi, uv_region region)
{
    // Corner i picks hi or lo per axis from its bits: corner 5 (binary 101) is (hi.x, lo.y, hi.z).
    auto corner = [&](int i) { return vec3{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}; };
    // Corner i takes x from bit 0, y from bit 1, z from bit 2; each side counter-clockwise
    // seen from outside.
    const int sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : sides) {
        // Each side has its own four vertices and its own group, giving 24 vertices and 12
        // triangles per box. Its edges stay sharp, and every side shows the whole region.
        ++group_;
        std::uint16_t v[4];
        const double us[4] = {region.u0, region.u1, region.u1, region.u0};
        const double vs[4] = {region.v0, region.v0, region.v1, region.v1};
        for (int k = 0; k < 4; ++k)
            v[k] = vertex(corner(q[k]), us[k], vs[k]);
        triangle(v[0], v[1], v[2]);
        triangle(v[0], v[2], v[3]);
    }
}

void mesh_builder::slab(const std::vector<double>& outline, double z0, double z1, double x0, double y0, double x1,
                        double y1, uv_region top_region, uv_region side_region)
{
    ++group_;
    std::size_t n = outline.size() / 2;
    std::vector<std::uint16_t> top;
    for (std::size_t k = 0; k < n; ++k) {
        double x = outline[2 * k], y = outline[2 * k + 1];
        double u = (x - x0) / (x1 - x0), v = (y - y0) / (y1 - y0);
        top.push_back(vertex({x, y, z1}, top_region.u0 + (top_region.u1 - top_region.u0) * u,
                             top_region.v0 + (top_region.v1 - top_region.v0) * v));
    }
    // The top is a fan from its first point, which covers the outline correctly only when it is
    // convex. A square outline gives 2 top triangles.
    for (std::size_t k = 1; k + 1 < n; ++k)
        triangle(top[0], top[k], top[k + 1]);
    // Side walls take a single u, the middle of side_region, with v running from v0 at z0 to v1 at
    // z1.
    double uc = (side_region.u0 + side_region.u1) / 2;
    for (std::size_t k = 0; k < n; ++k) {
        ++group_;
        // m wraps to 0 so the last wall joins the last point back to the first. A square outline
        // adds 4 walls of 2 triangles each.
        std::size_t m = (k + 1) % n;
        vec3 a{outline[2 * k], outline[2 * k + 1], z0}, b{outline[2 * m], outline[2 * m + 1], z0};
        vec3 c{b.x, b.y, z1}, d{a.x, a.y, z1};
        std::uint16_t va = vertex(a, uc, side_region.v0), vb = vertex(b, uc, side_region.v0);
        std::uint16_t vc = vertex(c, uc, side_region.v1), vd = vertex(d, uc, side_region.v1);
        triangle(va, vb, vc);
        triangle(va, vc, vd);
    }
}

void mesh_builder::translate(vec3 by)
{
    // Steps through x, y, z triples; texture coordinates and faces are left untouched.
    for (std::size_t i = 0; i + 2 < mesh_.vertices.size(); i += 3) {
        mesh_.vertices[i] += static_cast<float>(by.x);
        mesh_.vertices[i + 1] += static_cast<float>(by.y);
        mesh_.vertices[i + 2] += static_cast<float>(by.z);
    }
}

void mesh_builder::bounds(vec3& lo, vec3& hi) const
{
    // With no vertices, lo stays at 1e9 and hi at -1e9.
    lo = {1e9, 1e9, 1e9};
    hi = {-1e9, -1e9, -1e9};
    for (std::size_t i = 0; i + 2 < mesh_.vertices.size(); i += 3) {
        lo = {std::min<double>(lo.x, mesh_.vertices[i]), std::min<double>(lo.y, mesh_.vertices[i + 1]),
              std::min<double>(lo.z, mesh_.vertices[i + 2])};
        hi = {std::max<double>(hi.x, mesh_.vertices[i]), std::max<double>(hi.y, mesh_.vertices[i + 1]),
              std::max<double>(hi.z, mesh_.vertices[i + 2])};
    }
}

model3ds::mesh mesh_builder::finish(const std::string& name, const std::string& material)
{
    // The builder's mesh is copied, so the builder keeps its contents and finish may be called
    // again.
    model3ds::mesh m = mesh_;
    m.name = name;
    model3ds::material_group group;
    group.material = material;
    // The single group lists every face index from 0 to face_count() - 1.
    for (int f = 0; f < m.face_count(); ++f)
        group.faces.push_back(static_cast<std::uint16_t>(f));
    m.groups.push_back(group);
    return m;
}
