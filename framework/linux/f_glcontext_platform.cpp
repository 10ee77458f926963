/*
 * Creates offscreen desktop OpenGL contexts on EGL pbuffers and copies their rendered picture into
 * the display's 2D surfaces. All contexts share one process-wide EGL display. Each context picks a
 * configuration, makes a pbuffer of its own size and a compatibility-profile context, and becomes
 * current on construction. Because SDL's window context and an EGL context cannot both be current
 * on one thread, make_current first releases SDL's context, and release_current lets SDL's
 * renderer take the thread back.
 */
#include "f_glcontext_platform.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <SDL.h>

#include <cstring>

#include "f_message.h"
#include "f_surface.h"

namespace {

// One EGL display for the whole process, initialised on first use and kept: terminating it
// would take every other context with it.
EGLDisplay shared_display()
{
    // Stays EGL_NO_DISPLAY until one initialisation succeeds, so a failed surfaceless attempt is
    // retried through the fallback within the same call.
    static EGLDisplay display = EGL_NO_DISPLAY;
    if (display != EGL_NO_DISPLAY)
        return display;
    // The platform-display entry point is an extension and must be fetched at run time. A null
    // result sends the code straight to the default display.
    auto get_platform_display =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (get_platform_display != nullptr && extensions != nullptr &&
        std::strstr(extensions, "EGL_MESA_platform_surfaceless") != nullptr) {
        EGLDisplay candidate = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // A surfaceless display that cannot be initialised is dropped, and the default display is
        // tried instead.
        if (candidate != EGL_NO_DISPLAY && eglInitialize(candidate, nullptr, nullptr))
            display = candidate;
    }
    if (display == EGL_NO_DISPLAY) {
        EGLDisplay candidate = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        F_ASSERT(candidate != EGL_NO_DISPLAY);
        F_ASSERT(eglInitialize(candidate, nullptr, nullptr));
        display = candidate;
    }
    return display;
}

// The first pbuffer configuration for desktop OpenGL with 8-bit red, green and blue and a
// 16-bit depth buffer; exact sizes are preferred over larger ones.
EGLConfig choose_config(EGLDisplay display)
{
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 16,
                             EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    // At most 64 matching configurations are considered. EGL orders them by its own rules, which
    // can put larger colour or depth sizes first.
    F_ASSERT(eglChooseConfig(display, wanted, configs, 64, &count));
    F_ASSERT(count > 0);
    // The first pass demands exactly 8/8/8 colour with a 16-bit depth buffer; the second accepts
    // any depth. For example, with configs of depth 24 and then depth 16, the first pass returns
    // the second config.
    for (int pass = 0; pass < 2; ++pass) {
        for (EGLint i = 0; i < count; ++i) {
            EGLint r = 0, g = 0, b = 0, depth = 0;
            eglGetConfigAttrib(display, configs[i], EGL_RED_SIZE, &r);
            eglGetConfigAttrib(display, configs[i], EGL_GREEN_SIZE, &g);
            eglGetConfigAttrib(display, configs[i], EGL_BLUE_SIZE, &b);
            eglGetConfigAttrib(display, configs[i], EGL_DEPTH_SIZE, &depth);
            if (r == 8 && g == 8 && b == 8 && (pass == 1 || depth == 16))
                return configs[i];
        }
    }
    // When no config has exact 8-bit channels, the first one EGL offered is used anyway.
    return configs[0];
}

} // namespace

f_glcontext_platform::f_glcontext_platform(f_display_platform* display, int width, int height)
    : display_(display), width_(width), height_(height)
{
    F_ASSERT(width > 0 && height > 0);
    surface_ = new f_surface(display, width, height);

    EGLDisplay egl = shared_display();
    egl_display_ = egl;
    // The API must be bound before the context is created; otherwise EGL would create an OpenGL ES
    // context.
    F_ASSERT(eglBindAPI(EGL_OPENGL_API));
    EGLConfig config = choose_config(egl);

    // The pbuffer has the same size as the 2D surface, so copy_to_surface can transfer it row for
    // row.
    const EGLint pbuffer[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(egl, config, pbuffer);
    F_ASSERT(surface != EGL_NO_SURFACE);
    egl_surface_ = surface;

    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, attributes);
    F_ASSERT(context != EGL_NO_CONTEXT);
    egl_context_ = context;
    make_current();
    // One 32-bit pixel per position, for example 640 × 480 gives 307200 entries.
    read_back_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

f_glcontext_platform::~f_glcontext_platform()
{
    // A context that is still current on this thread is released before destruction, so the thread
    // is not left holding a destroyed context.
    if (egl_context_ != nullptr) {
        if (eglGetCurrentContext() == egl_context_)
            eglMakeCurrent(egl_display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(egl_display_, egl_context_);
    }
    if (egl_surface_ != nullptr)
        eglDestroySurface(egl_display_, egl_surface_);
    delete surface_;
}

void f_glcontext_platform::make_current()
{
    // Passing a null context releases SDL's context from its current window.
    if (SDL_GL_GetCurrentContext() != nullptr)
        SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    if (!eglMakeCurrent(egl_display_, egl_surface_, egl_surface_, egl_context_))
        assertion_failed(__FILE__, __LINE__);
}

void f_glcontext_platform::release_current()
{
    if (eglGetCurrentContext() != EGL_NO_CONTEXT)
        eglMakeCurrent(eglGetCurrentDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void f_glcontext_platform::copy_to_surface()
{
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL_BGRA with unsigned bytes stores B, G, R, A in memory. On a little-endian machine each
    // uint32 then reads as 0xAARRGGBB, so masking with 0xFFFFFF keeps the RGB and clears alpha.
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, read_back_.data());

    int pitch = 0;
    std::uint8_t* pixels = surface_->lock(&pitch);
    int format = surface_->format();
    int bytes = bytes_per_pixel(format);
    for (int y = 0; y < height_; ++y) {
        // OpenGL's first row is the picture's bottom row.
        const std::uint32_t* source = &read_back_[static_cast<std::size_t>(height_ - 1 - y) * width_];
        // The pitch may exceed width × bytes, so each row is addressed separately.
        std::uint8_t* target = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        if (format == format_bgrx32 || format == format_bgra32) {
            // The unused byte stays 0, as in colours made with map_colour.
            std::uint32_t* row = reinterpret_cast<std::uint32_t*>(target);
            for (int x = 0; x < width_; ++x)
                row[x] = source[x] & 0xFFFFFF;
            continue;
        }
        for (int x = 0; x < width_; ++x) {
            // For other formats the colour is converted and written byte by byte, low byte first,
            // in the format's byte count per pixel.
            std::uint32_t value = map_colour_for_format(format, source[x] & 0xFFFFFF);
            std::uint8_t* p = target + x * bytes;
            for (int i = 0; i < bytes; ++i)
                p[i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    surface_->unlock();
}
