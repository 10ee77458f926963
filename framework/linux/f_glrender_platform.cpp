/*
 * Thin wrappers over fixed-function OpenGL calls that act on whichever context is current. Each
 * state change is applied straight away, with no caching. Texture binds and draw calls are counted
 * in one process-wide statistics block that counters exposes and reset_statistics zeroes.
 */
#include "f_glrender_platform.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// One block shared by every context and thread that draws.
f_glrender_platform::statistics current_statistics;

} // namespace

void f_glrender_platform::set_clear_colour(float r, float g, float b, float a)
{
    glClearColor(r, g, b, a);
}

void f_glrender_platform::set_viewport(int x, int y, int width, int height)
{
    glViewport(x, y, width, height);
}

void f_glrender_platform::set_perspective(double field_of_view, double aspect, double near_plane, double far_plane)
{
    // Ends back in model-view mode, so later look_at, rotate and translate calls do not touch the
    // projection.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(field_of_view, aspect, near_plane, far_plane);
    glMatrixMode(GL_MODELVIEW);
}

void f_glrender_platform::set_light(const float ambient[4], const float diffuse[4], const float position[4])
{
    glMatrixMode(GL_MODELVIEW);
    // OpenGL transforms a light position by the model-view matrix current at the call. With the
    // identity loaded, the light stays fixed relative to the eye. This also discards any earlier
    // look_at.
    glLoadIdentity();
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    // A w of 0 in position makes a directional light, and a w of 1 a positional one.
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);
}

void f_glrender_platform::set_material(const float ambient[4], const float diffuse[4])
{
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
}

void f_glrender_platform::set_fixed_state()
{
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // With these three arrays enabled, set_arrays must supply all three pointers before any
    // draw_triangles call.
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void f_glrender_platform::clear()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void f_glrender_platform::look_at(const float eye[3], const float centre[3], const float up[3])
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], up[0], up[1], up[2]);
}

void f_glrender_platform::set_clip_plane(bool enabled, const double equation[4])
{
    if (enabled) {
        // OpenGL turns the equation into eye coordinates using the model-view matrix current at
        // this call, so the order relative to look_at and the transforms matters.
        glClipPlane(GL_CLIP_PLANE0, equation);
        glEnable(GL_CLIP_PLANE0);
    } else {
        glDisable(GL_CLIP_PLANE0);
    }
}

void f_glrender_platform::rotate(float degrees, float x, float y, float z)
{
    glRotatef(degrees, x, y, z);
}

void f_glrender_platform::translate(float x, float y, float z)
{
    glTranslatef(x, y, z);
}

void f_glrender_platform::enable_texturing()
{
    glEnable(GL_TEXTURE_2D);
}

void f_glrender_platform::set_arrays(const float* positions, const float* normals, const float* texture_coordinates)
{
    // A stride of 0 means tightly packed arrays: 16 bytes per position, 12 per normal and 8 per
    // texture coordinate.
    glVertexPointer(4, GL_FLOAT, 0, positions);
    glNormalPointer(GL_FLOAT, 0, normals);
    glTexCoordPointer(2, GL_FLOAT, 0, texture_coordinates);
}

void f_glrender_platform::bind_texture(int name)
{
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
    // Only the first 16 names are recorded, while the count goes on. For example, after 20 binds
    // texture_binds is 20 and bound_names holds the first 16.
    if (current_statistics.texture_binds < 16)
        current_statistics.bound_names[current_statistics.texture_binds] = name;
    ++current_statistics.texture_binds;
}

void f_glrender_platform::draw_triangles(const std::uint16_t* indices, int triangle_count)
{
    // Each triangle takes three 16-bit indices, so vertex indices are limited to 65535.
    glDrawElements(GL_TRIANGLES, triangle_count * 3, GL_UNSIGNED_SHORT, indices);
    ++current_statistics.draw_calls;
}

void f_glrender_platform::flush()
{
    glFlush();
}

void f_glrender_platform::upload_texture(int name, int width, int height, const std::uint8_t* rgb)
{
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // RGB rows are width × 3 bytes and need not be multiples of 4. For example, a width of 5 gives
    // 15-byte rows, which the default alignment of 4 would misread.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    // gluBuild2DMipmaps specifies level 0 again along with every smaller level, which the
    // minification filter needs. It scales an image whose sides are not powers of two first.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

f_glrender_platform::statistics& f_glrender_platform::counters()
{
    return current_statistics;
}

void f_glrender_platform::reset_statistics()
{
    // Assigning a value-initialised block zeroes both counts and all 16 names.
    current_statistics = statistics();
}
