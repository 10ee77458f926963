#pragma once

#include <cstdint>
#include <vector>

#include "f_object.h"

class f_display_platform;
class f_surface;

// An offscreen OpenGL context of a fixed size whose picture is copied into a 2D surface in
// the display's pixel format. Realised with EGL: a pbuffer with 8-bit RGB and a 16-bit depth
// buffer in a desktop OpenGL compatibility context, on Mesa's surfaceless platform when it is
// there, else on the default EGL display. Every platform failure is an assertion.
class f_glcontext_platform : public f_object {
public:
    // Creates the context and leaves it current.
    f_glcontext_platform(f_display_platform* display, int width, int height);
    ~f_glcontext_platform() override;
    f_glcontext_platform(const f_glcontext_platform&) = delete;
    f_glcontext_platform& operator=(const f_glcontext_platform&) = delete;

    // Makes this context current on the thread; a context of the window's renderer that is
    // current there is released first (the renderer takes it back when it next draws).
    void make_current();
    // Leaves no offscreen context current on the thread, so that the window's renderer may
    // make its own current: the GL libraries refuse a context of one window-system interface
    // while one of another is current on the same thread.
    static void release_current();
    // Reads the picture back and stores it upright: the top row of the picture becomes the
    // surface's top row.
    void copy_to_surface();
    f_surface* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    f_display_platform* display_;
    f_surface* surface_ = nullptr;
    int width_;
    int height_;
    // EGL handles, opaque here.
    void* egl_display_ = nullptr;
    void* egl_surface_ = nullptr;
    void* egl_context_ = nullptr;
    // Rows as read back, bottom row first.
    std::vector<std::uint32_t> read_back_;
};
