#pragma once

#include <string>
#include <vector>

#include "model3ds_writer.h"

// A point or direction in model space (z up).
struct vec3 {
    double x = 0, y = 0, z = 0;
};
vec3 operator+(vec3 a, vec3 b);
vec3 operator-(vec3 a, vec3 b);
vec3 operator*(vec3 a, double s);
double dot(vec3 a, vec3 b);
vec3 cross(vec3 a, vec3 b);
vec3 normalised(vec3 a);

// A rectangle of the model's texture, in texture coordinates (v grows upwards, as OpenGL
// reads the picture after the sprite turns it over).
struct uv_region {
    double u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    // The rectangle of pixels (x, y from the top-left) of a picture of size w x h.
    static uv_region pixels(double x, double y, double w, double h, int width, int height);
};

// Builds a low-poly model part by part into one mesh for the 3DS writer. Every part has
// its own vertices and smoothing group, so round parts shade smoothly and the seams between
// parts stay sharp; texture coordinates map each part into its region of one texture.
// Faces are counter-clockwise seen from outside.
class mesh_builder {
public:
    // An ellipsoid around centre with the given radii along its axes (x, y, z of the model
    // unless turned): u runs once around from the +x axis towards +y, v from the bottom pole
    // up. rings >= 2 bands, segments >= 3.
    void ellipsoid(vec3 centre, vec3 radii, int rings, int segments, uv_region region, vec3 axis_x = {1, 0, 0},
                   vec3 axis_y = {0, 1, 0});
    // A tube from a to b whose cross-sections are ellipses (radii along side and the
    // perpendicular of side and the axis), closed at each end with a flat cap when asked.
    void tube(vec3 a, vec3 b, double ra_side, double ra_other, double rb_side, double rb_other, int sides,
              uv_region region, bool cap_a, bool cap_b, vec3 side = {1, 0, 0});
    // A box between two corners along the model's axes, every side flat.
    void box(vec3 lo, vec3 hi, uv_region region);
    // A convex outline (x, y pairs, counter-clockwise seen from above) raised from z0 to z1:
    // the top takes texture coordinates from where it lies within [x0, x1] x [y0, y1] of
    // top_region, the sides take side_region; no bottom (it lies on the ground).
    void slab(const std::vector<double>& outline, double z0, double z1, double x0, double y0, double x1, double y1,
              uv_region top_region, uv_region side_region);

    // Moves every vertex made so far.
    void translate(vec3 by);
    // The bounding box of every vertex made so far.
    void bounds(vec3& lo, vec3& hi) const;
    int triangle_count() const { return mesh_.face_count(); }

    // The mesh under name, with every face in the one material.
    model3ds::mesh finish(const std::string& name, const std::string& material);

private:
    std::uint16_t vertex(vec3 p, double u, double v);
    void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c);

    model3ds::mesh mesh_;
    std::uint32_t group_ = 0;
};
