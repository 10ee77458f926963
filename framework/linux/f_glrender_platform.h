#pragma once

#include <cstdint>

// The few fixed-function OpenGL operations the 3D sprites use, on the current context
// (f_glcontext_platform), so that no OpenGL header reaches the portable code. Vectors of four
// are (x, y, z, w) or (r, g, b, a).
class f_glrender_platform {
public:
    // Drawing statistics since the last reset_statistics, for tests and benchmarks.
    struct statistics {
        int texture_binds = 0;
        int draw_calls = 0;
        int bound_names[16] = {};
    };

    static void set_clear_colour(float r, float g, float b, float a);
    static void set_viewport(int x, int y, int width, int height);
    // Identity, then a perspective of field_of_view degrees vertically.
    static void set_perspective(double field_of_view, double aspect, double near_plane, double far_plane);
    // Light 1, its position given while the model-view matrix is the identity (fixed to the
    // eye); enables the light and lighting.
    static void set_light(const float ambient[4], const float diffuse[4], const float position[4]);
    // Front faces' ambient and diffuse colour.
    static void set_material(const float ambient[4], const float diffuse[4]);
    // Smooth shading, best perspective correction, 2D textures, back faces culled with
    // counter-clockwise front faces, depth test, filled polygons, vertex, normal and
    // texture-coordinate arrays.
    static void set_fixed_state();

    static void clear();
    // Model-view: identity, then the look-at transform.
    static void look_at(const float eye[3], const float centre[3], const float up[3]);
    // Clip plane 0 with the equation (a, b, c, d) in the current model-view frame, or none.
    static void set_clip_plane(bool enabled, const double equation[4]);
    static void rotate(float degrees, float x, float y, float z);
    static void translate(float x, float y, float z);
    static void enable_texturing();
    // Positions of four floats, normals of three, texture coordinates of two per vertex.
    static void set_arrays(const float* positions, const float* normals, const float* texture_coordinates);
    static void bind_texture(int name);
    static void draw_triangles(const std::uint16_t* indices, int triangle_count);
    static void flush();

    // An RGB texture (rows from the bottom up, tightly packed) under name, with repeat
    // wrapping, linear magnification, linear-mipmap-nearest minification, modulation, and its
    // whole mipmap chain.
    static void upload_texture(int name, int width, int height, const std::uint8_t* rgb);

    static statistics& counters();
    static void reset_statistics();
};
