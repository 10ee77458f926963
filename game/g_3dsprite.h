#pragma once

#include <cstdint>

#include "f_list.h"
#include "f_object.h"

class f_display_platform;
class f_glcontext;
class f_scene;
class f_surface;

// Renders a small set of scenes with a fixed camera, light and material into a 212 x 212
// picture on a magenta ground; the picture's surface is keyed with magenta, so only the
// models show when it is drawn keyed.
class g_3dsprite : public f_object {
public:
    static constexpr int size = 212;
    // Set while the ball sinks: everything below z = 15 of the look-at frame is cut away.
    static constexpr std::uint8_t clip_flag = 4;

    explicit g_3dsprite(f_display_platform* display);
    ~g_3dsprite() override;
    g_3dsprite(const g_3dsprite&) = delete;
    g_3dsprite& operator=(const g_3dsprite&) = delete;

    // The scene must be in no list; it stays owned by the caller.
    void add_object(f_scene* scene);
    // The scene must be in this sprite's list.
    void remove_object(f_scene* scene);
    // Uploads the textures of every material of every scene in the list: 0, or the first
    // image load code.
    int prepare();
    // Draws the scenes and copies the picture to the image surface.
    void render();

    f_surface* image_surface() const;
    const f_list<f_scene>& objects() const { return objects_; }
    std::uint8_t flags = 0;

private:
    // Turns a texture picture in format 5 upside down (an odd last row is left out) into
    // red, green, blue bytes and hands it to OpenGL under name.
    static void upload_texture(int name, f_surface* picture);

    f_display_platform* display_;
    f_list<f_scene> objects_;
    f_glcontext* context_;
};
