/*
 * Renders the listed scenes into an offscreen GL context of size by size pixels and leaves the
 * picture on the context's surface, which is colour-keyed with the magenta clear colour. The
 * constructor sets the fixed state once: clear colour, viewport, perspective, light and material.
 * Scenes are added and removed by pointer and stay owned by the caller. prepare uploads each
 * scene's textures under texture_base() plus the material index, and render binds the same names,
 * so prepare must have run for the scenes present before render draws them. Both make the context
 * current first, since gl calls act on the current context.
 */
#include "g_3dsprite.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "f_glcontext.h"
#include "f_glrender_platform.h"
#include "f_image_png.h"
#include "f_message.h"
#include "f_scene.h"
#include "f_surface.h"

namespace {

using gl = f_glrender_platform;

// The camera: 1212 units from the origin, 45 degrees around the vertical axis and 45 degrees
// above the ground.
const float eye[3] = {606.0f, 606.0f, 857.0f};
const float centre[3] = {0.0f, 0.0f, 0.0f};
const float up[3] = {0.0f, 0.0f, 1.0f};
const double clip_plane[4] = {0.0, 0.0, 1.0, -15.0};

} // namespace

g_3dsprite::g_3dsprite(f_display_platform* display) : display_(display)
{
    context_ = new f_glcontext(display, size, size);
    f_surface* surface = context_->surface();
    // The key matches the clear colour set next (red 1, green 0, blue 1), so every pixel that no
    // model covers is keyed out.
    surface->set_colour_key(map_colour_for_format(surface->format(), 0xFF00FF));

    gl::set_clear_colour(1.0f, 0.0f, 1.0f, 0.0f);
    gl::clear();
    gl::set_viewport(0, 0, size, size);
    // A 45 degree field with aspect 1 for the square picture; the camera is 1212 units out,
    // between the near and far limits of 10 and 2000.
    gl::set_perspective(45.0, 1.0, 10.0, 2000.0);
    const float light_ambient[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    const float light_diffuse[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    const float light_position[4] = {100.0f, 0.0f, -10.0f, 1.0f};
    gl::set_light(light_ambient, light_diffuse, light_position);
    const float material_ambient[4] = {0.2f, 0.2f, 0.2f, 0.0f};
    const float material_diffuse[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    gl::set_material(material_ambient, material_diffuse);
    gl::set_fixed_state();
}

g_3dsprite::~g_3dsprite()
{
    delete context_;
}

void g_3dsprite::add_object(f_scene* scene)
{
    objects_.push_back(scene);
}

void g_3dsprite::remove_object(f_scene* scene)
{
    // The list is walked first so that a scene not in it reaches the assertion instead of being
    // handed to the list's remove.
    for (f_object_listable* e = objects_.first(); e != objects_.end(); e = objects_.next_of(e)) {
        if (e == scene) {
            objects_.remove(scene);
            return;
        }
    }
    assertion_failed("g_3dsprite", 134);
}

f_surface* g_3dsprite::image_surface() const
{
    return context_->surface();
}

int g_3dsprite::prepare()
{
    // Textures go to whichever context is current, so this one is made current before any upload.
    context_->make_current();
    for (f_object_listable* e = objects_.first(); e != objects_.end(); e = objects_.next_of(e)) {
        f_scene* scene = f_list<f_scene>::as_element(e);
        for (int i = 0; i < scene->material_count(); ++i) {
            const f_material_map& map = scene->material(i).map(map_texture);
            // A material whose texture map has amount 0 has no texture, so nothing is loaded for
            // it.
            if (map.amount == 0.0f)
                continue;
            char name[260];
            std::size_t n = 0;
            // Copies the file name lower-cased and stops at the terminator, at the field's size or
            // at 259 characters, whichever comes first, so the copy is terminated even when the
            // field is not; "Ball.PNG" becomes "ball.png".
            for (; n < sizeof name - 1 && n < sizeof map.file_name && map.file_name[n] != '\0'; ++n)
                name[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(map.file_name[n])));
            name[n] = '\0';
            f_image_png image(display_, format_bgr24);
            // The first failing load ends prepare with its code; textures uploaded before it stay,
            // and later ones are not uploaded.
            int result = image.load(name);
            if (result != 0)
                return result;
            // The name is texture_base() plus the material index, the same name render binds for
            // faces of that material.
            upload_texture(scene->texture_base() + i, image.surface());
        }
    }
    return 0;
}

void g_3dsprite::upload_texture(int name, f_surface* picture)
{
    int w = picture->width();
    // Clearing the low bit rounds the height down to even, e.g. 63 becomes 62, so an odd last row
    // is never copied.
    int h = picture->height() & ~1;
    int pitch = 0;
    const std::uint8_t* pixels = picture->lock(&pitch);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * 3 * static_cast<std::size_t>(h));
    for (int r = 0; r < h; ++r) {
        // Output row r comes from source row h - 1 - r, which turns the picture upside down; with
        // h = 62, row 0 reads source row 61. The source advances by pitch, while the output is
        // packed at w * 3 bytes per row.
        const std::uint8_t* source = pixels + static_cast<std::ptrdiff_t>(h - 1 - r) * pitch;
        std::uint8_t* target = &rgb[static_cast<std::size_t>(r) * w * 3];
        for (int x = 0; x < w; ++x) {
            // Bytes 0 and 2 of each three-byte pixel swap places, turning the loaded blue, green,
            // red order into red, green, blue.
            target[x * 3] = source[x * 3 + 2];
            target[x * 3 + 1] = source[x * 3 + 1];
            target[x * 3 + 2] = source[x * 3];
        }
    }
    picture->unlock();
    // A zero width or height leaves the buffer empty and uploads nothing, though the surface is
    // still locked and unlocked.
    if (w > 0 && h > 0)
        gl::upload_texture(name, w, h, rgb.data());
}

void g_3dsprite::render()
{
    context_->make_current();
    gl::clear();
    for (f_object_listable* e = objects_.first(); e != objects_.end(); e = objects_.next_of(e)) {
        f_scene* scene = f_list<f_scene>::as_element(e);
        // The camera and the clip plane are set for each scene ahead of that scene's own
        // transforms, so the plane lies in the look-at frame.
        gl::look_at(eye, centre, up);
        gl::set_clip_plane((flags & clip_flag) != 0, clip_plane);
        const f_vec3& rotation = scene->rotation();
        gl::rotate(rotation.x, 1.0f, 0.0f, 0.0f);
        gl::rotate(rotation.y, 0.0f, 1.0f, 0.0f);
        gl::rotate(rotation.z, 0.0f, 0.0f, 1.0f);
        const f_vec3& lo = scene->bounds_min();
        const f_vec3& hi = scene->bounds_max();
        // Centres the bounding box on x and y and moves its lowest point to z = 0; for x from -10
        // to 30 the shift is 10 - 20 = -10, which moves the centre, 10, to 0.
        gl::translate(-lo.x - (hi.x - lo.x) * 0.5f, -lo.y - (hi.y - lo.y) * 0.5f, -lo.z);
        const f_vec3& t = scene->translation();
        gl::translate(t.x, t.y, t.z);
        gl::enable_texturing();
        for (int m = 0; m < scene->mesh_count(); ++m) {
            const f_mesh& mesh = scene->mesh(m);
            // A mesh without faces draws nothing and is skipped before its arrays are set.
            if (mesh.face_count() == 0)
                continue;
            gl::set_arrays(mesh.positions.data(), &mesh.normals[0].x, mesh.texture_coordinates.data());
            // Runs of consecutive faces with one material, one bind each.
            int start = 0;
            // For face materials 2, 2, 5, 5, 5, 2 this makes three draws: faces 0 to 1 with base +
            // 2, faces 2 to 4 with base + 5, and face 5 with base + 2 again, since a run holds
            // only consecutive faces.
            while (start < mesh.face_count()) {
                int material = mesh.face_material(start);
                int end = start + 1;
                while (end < mesh.face_count() && mesh.face_material(end) == material)
                    ++end;
                gl::bind_texture(scene->texture_base() + material);
                // Each face has three indices, so the run starts at index start * 3 and covers end
                // - start triangles.
                gl::draw_triangles(&mesh.triangles[static_cast<std::size_t>(start) * 3], end - start);
                start = end;
            }
        }
    }
    gl::flush();
    // Copies what was drawn to the context's surface, which image_surface returns.
    context_->copy_to_surface();
}
