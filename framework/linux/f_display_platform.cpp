#include "f_display_platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "f_event.h"
#include "f_glcontext_platform.h"
#include "f_image_png.h"
#include "f_message.h"
#include "f_message_box_platform.h"
#include "f_process_platform.h"
#include "f_surface.h"
#include "f_timer.h"

namespace {

int format_code(Uint32 sdl_format)
{
    switch (sdl_format) {
    case SDL_PIXELFORMAT_RGB555: return format_rgb555;
    case SDL_PIXELFORMAT_RGB565: return format_rgb565;
    case SDL_PIXELFORMAT_BGR24: return format_bgr24;
    case SDL_PIXELFORMAT_RGB24: return format_rgb24;
    case SDL_PIXELFORMAT_RGB888: return format_bgrx32;
    case SDL_PIXELFORMAT_BGR888: return format_rgbx32;
    case SDL_PIXELFORMAT_ARGB8888: return format_bgra32;
    case SDL_PIXELFORMAT_ABGR8888: return format_rgba32;
    default: return format_unknown;
    }
}

Uint32 sdl_format(int code)
{
    switch (code) {
    case format_rgb555: return SDL_PIXELFORMAT_RGB555;
    case format_rgb565: return SDL_PIXELFORMAT_RGB565;
    case format_bgr24: return SDL_PIXELFORMAT_BGR24;
    case format_rgb24: return SDL_PIXELFORMAT_RGB24;
    case format_bgrx32: return SDL_PIXELFORMAT_RGB888;
    case format_rgbx32: return SDL_PIXELFORMAT_BGR888;
    case format_bgra32: return SDL_PIXELFORMAT_ARGB8888;
    case format_rgba32: return SDL_PIXELFORMAT_ABGR8888;
    default: return SDL_PIXELFORMAT_UNKNOWN;
    }
}

// The desktop's pixel format for a window on it; a layout without a code of its own
// (10-bit channels, palettes) is presented from 32-bit pixels, which SDL converts.
int desktop_format(SDL_Window* window)
{
    int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) != 0)
        return format_bgrx32;
    int code = format_code(mode.format);
    return code == format_unknown ? format_bgrx32 : code;
}

int key_code(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_UP: return key_up;
    case SDLK_DOWN: return key_down;
    case SDLK_LEFT: return key_left;
    case SDLK_RIGHT: return key_right;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return key_enter;
    case SDLK_DELETE: return key_delete;
    case SDLK_BACKSPACE: return key_backspace;
    case SDLK_ESCAPE: return key_escape;
    default: return -1;
    }
}

// The character a key gives besides its key event (0: none); letters and the other
// printable keys arrive as text input instead.
int key_character(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_BACKSPACE: return 8;
    case SDLK_ESCAPE: return 27;
    default: return 0;
    }
}

// Desktop full screen is the window manager's work: on an X server without one (a bare
// virtual screen) the window would keep its size while SDL scales for the whole screen.
bool full_screen_possible(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display* x = info.info.x11.display;
    Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    int result = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                    &after, &data);
    bool present = result == Success && data != nullptr && count == 1;
    if (data != nullptr)
        XFree(data);
    return present;
}

// The window's icon from "icon.png" (package or loose file); without a readable one the
// window keeps the platform's default icon.
void set_icon(f_display_platform* display, SDL_Window* window)
{
    f_image_png icon(display, format_bgrx32);
    if (icon.load("icon.png") != result_ok)
        return;
    int w = icon.width();
    int h = icon.height();
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (picture == nullptr)
        return;
    f_surface* pixels = icon.surface();
    const std::uint8_t* alpha = icon.alpha_map();
    int pitch;
    const std::uint8_t* source = pixels->lock(&pitch);
    for (int y = 0; y < h; ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(source + static_cast<long long>(y) * pitch);
        auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(picture->pixels) +
                                                   static_cast<long long>(y) * picture->pitch);
        for (int x = 0; x < w; ++x) {
            std::uint32_t a = alpha != nullptr ? alpha[static_cast<long long>(y) * w + x] : 255u;
            to[x] = (from[x] & 0xFFFFFFu) | a << 24;
        }
    }
    pixels->unlock();
    SDL_SetWindowIcon(window, picture);
    SDL_FreeSurface(picture);
}

void dispatch(int type, int x, int y, int data)
{
    dispatch_to_sink(f_event{type, x, y, data});
}

bool blocked()
{
    return input_blocked != 0;
}

void post(posted_message which, int value)
{
    SDL_Event event{};
    event.type = posted_message_type(which);
    event.user.code = value;
    SDL_PushEvent(&event);
}

// Exit status of a start that found no screen to show the game on.
constexpr int exit_no_display = 1;

// SDL's drivers that show nothing: only tests and other headless runs ask for them.
bool is_headless_driver(const char* driver)
{
    return driver != nullptr && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

// True when SDL_VIDEODRIVER (a driver name or a comma-separated list of them) names the driver.
bool driver_requested(const char* driver)
{
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (wanted == nullptr)
        return false;
    std::size_t n = std::strlen(driver);
    for (const char* p = wanted; *p != 0;) {
        const char* comma = std::strchr(p, ',');
        std::size_t length = comma != nullptr ? static_cast<std::size_t>(comma - p) : std::strlen(p);
        if (length == n && SDL_strncasecmp(p, driver, n) == 0)
            return true;
        if (comma == nullptr)
            break;
        p = comma + 1;
    }
    return false;
}

// Without an X server or a Wayland compositor SDL falls back to a driver that shows
// nothing: the game would run unseen, with no way to end it. It ends at once instead.
[[noreturn]] void no_display(const char* reason)
{
    std::fprintf(stderr,
                 "No display could be opened (%s).\n"
                 "Brindlemoor needs a graphical session: an X server (DISPLAY) or a Wayland compositor "
                 "(WAYLAND_DISPLAY).\n",
                 reason);
    show_message_box(message_text(13), message_text(2), message_box_icon::none);
    std::exit(exit_no_display);
}

[[noreturn]] void platform_failure(f_display_platform* display, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, SDL_GetError());
    fatal_error(display, 3, 0u);
}

} // namespace

f_display_platform::f_display_platform(const char* title, int width, int height) : width_(width), height_(height)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        // A close request of the last window is the display's to handle, not a quit.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            no_display(SDL_GetError());
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (is_headless_driver(driver) && !driver_requested(driver)) {
        char reason[128];
        std::snprintf(reason, sizeof reason, "only SDL's \"%s\" video driver, which shows nothing, could start",
                      driver);
        no_display(reason);
    }
    // A plain window: in a window the frame needs no OpenGL, whose driver is slow to load
    // and holds tens of megabytes. The accelerated renderer of full screen makes it an OpenGL
    // window when it takes it over.
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                               SDL_WINDOW_HIDDEN);
    if (window_ == nullptr) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        fatal_error_main(1);
    }
    set_icon(this, window_);
    create_renderer();
    // The first texture takes the desktop's format, which new surfaces then take too.
    screen_format_ = desktop_format(window_);
    texture_format_ = screen_format_;
    f_surface_platform::set_primary_format(screen_format_);
    recreate_texture();
    set_message_window(this);
}

f_display_platform::~f_display_platform()
{
    stop_platform_timer();
    set_message_window(nullptr);
    delete back_;
    back_ = nullptr;
    destroy_window();
}

void f_display_platform::create_renderer()
{
    f_glcontext_platform::release_current();
    if (texture_ != nullptr)
        SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    texture_lost_ = true;
    if (renderer_ != nullptr)
        SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (fullscreen_) {
        // The frame is scaled to the screen: work for the graphics processor.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    } else {
        // In the window the frame is shown at 1:1, which leaves nothing to a graphics
        // processor but one copy: SDL's software renderer copies the texture into the
        // window's own framebuffer, which the X server takes from shared memory where it
        // offers it. Through OpenGL the same frame costs an upload, a textured quad and a
        // read-back every tick, all on the processor when the driver renders in software.
        // (SDL would back that framebuffer with OpenGL itself; the environment can still
        // ask it to.)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr)
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr)
        platform_failure(this, "renderer");
    // The frame keeps its 800 x 600 pixels at any window size: scaled, letterboxed, and
    // pointer positions come back in the same space.
    SDL_RenderSetLogicalSize(renderer_, width_, height_);
}

void f_display_platform::destroy_window()
{
    // A destroyed window has no timer any more, like the platform timer it stands for.
    stop_platform_timer();
    f_glcontext_platform::release_current();
    if (texture_ != nullptr)
        SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr)
        SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    if (main_window_handle == window_)
        main_window_handle = nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

void f_display_platform::show()
{
    if (back_ == nullptr) {
        back_ = new f_surface(this, width_, height_);
        int pitch;
        std::uint8_t* pixels = back_->lock(&pitch);
        std::memset(pixels, 0, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height_));
        back_->unlock();
    }
    if (window_ == nullptr)
        return;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    SDL_StartTextInput();
    repaint();
    flush_frame();
}

void f_display_platform::set_fullscreen(bool on)
{
    if (on == fullscreen_ || window_ == nullptr)
        return;
    if (!switch_window_state(on))
        return;
    // In full screen the frame is 16-bit; in a window it takes the desktop's format.
    screen_format_ = on ? format_rgb565 : desktop_format(window_);
    if (!on)
        repaint();
}

bool f_display_platform::switch_window_state(bool on)
{
    if (on) {
        if (!full_screen_possible(window_) || SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return false;
        fullscreen_ = true;
        // The texture goes with the renderer: the next presentation makes it again and
        // uploads the whole back surface.
        create_renderer();
        return true;
    }
    if (SDL_SetWindowFullscreen(window_, 0) != 0)
        return false;
    SDL_SetWindowSize(window_, width_, height_);
    SDL_SetWindowPosition(window_, 100, 100);
    fullscreen_ = false;
    create_renderer();
    return true;
}

std::uint32_t f_display_platform::map_colour(std::uint32_t rgb) const
{
    int format = back_ != nullptr ? back_->format() : f_surface_platform::primary_format();
    return map_colour_for_format(format, rgb);
}

void f_display_platform::post_command(int number)
{
    post(posted_message::command, number);
}

void f_display_platform::post_app(int code)
{
    post(posted_message::app, code);
}

void f_display_platform::present(int x, int y, int w, int h)
{
    if (x >= width_ || y >= height_ || w <= 0 || h <= 0)
        return;
    long long right = static_cast<long long>(x) + w;
    long long bottom = static_cast<long long>(y) + h;
    present_rectangle(x > 0 ? x : 0, y > 0 ? y : 0, right < width_ ? static_cast<int>(right) : width_,
                      bottom < height_ ? static_cast<int>(bottom) : height_);
}

void f_display_platform::present_rectangle(int left, int top, int right, int bottom)
{
    if (renderer_ == nullptr || back_ == nullptr)
        return;
    if (right <= left || bottom <= top)
        return;
    if (texture_lost_ || texture_ == nullptr || texture_format_ != screen_format_) {
        // The texture is gone or in the wrong format: it is made again and gets the
        // whole back surface, since it holds nothing yet.
        if (!recreate_texture())
            return;
        upload(0, 0, width_, height_);
    } else {
        upload(left, top, right, bottom);
    }
    frame_pending_ = true;
}

bool f_display_platform::recreate_texture()
{
    f_glcontext_platform::release_current();
    if (texture_ != nullptr)
        SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    // 16 bits first, then 15, 32 and 24, as a full-screen mode is chosen.
    int candidates[] = {screen_format_, format_rgb565, format_rgb555, format_bgrx32, format_bgr24};
    int made = format_unknown;
    for (int code : candidates) {
        texture_ = SDL_CreateTexture(renderer_, sdl_format(code), SDL_TEXTUREACCESS_STREAMING, width_, height_);
        if (texture_ != nullptr) {
            made = code;
            break;
        }
    }
    if (texture_ == nullptr)
        platform_failure(this, "texture");
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    texture_lost_ = false;
    screen_format_ = made;
    if (made == texture_format_)
        return true;
    texture_format_ = made;
    f_surface_platform::set_primary_format(made);
    if (back_ != nullptr) {
        f_surface* converted = new f_surface(this, width_, height_);
        converted->copy_from(back_);
        delete back_;
        back_ = converted;
    }
    dispatch(event_surfaces_recreated, 0, 0, 0);
    return true;
}

void f_display_platform::upload(int left, int top, int right, int bottom)
{
    f_glcontext_platform::release_current();
    int pitch;
    std::uint8_t* pixels = back_->lock(&pitch);
    SDL_Rect rect{left, top, right - left, bottom - top};
    const std::uint8_t* first = pixels + static_cast<long long>(top) * pitch + left * bytes_per_pixel(back_->format());
    // A failed upload is not retried here: the next presentation of the area will be.
    SDL_UpdateTexture(texture_, &rect, first, pitch);
    back_->unlock();
}

void f_display_platform::flush_frame()
{
    if (!frame_pending_ || renderer_ == nullptr || texture_ == nullptr)
        return;
    frame_pending_ = false;
    f_glcontext_platform::release_current();
    // The bars beside a scaled frame are black; a frame at 1:1 covers every pixel itself.
    int output_width = 0;
    int output_height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &output_width, &output_height) != 0 || output_width != width_ ||
        output_height != height_) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void f_display_platform::repaint()
{
    present_rectangle(0, 0, width_, height_);
}

void f_display_platform::request_close()
{
    if (!dispatch_to_sink(f_event{event_close, 0, 0, 0}))
        return;
    dispatch(event_destroyed, 0, 0, 0);
    destroy_window();
}

int f_display_platform::window_message(const SDL_Event& event)
{
    // Once the window is destroyed nothing reaches the display any more.
    if (window_ == nullptr)
        return 0;
    Uint32 own_id = SDL_GetWindowID(window_);
    auto ours = [own_id](Uint32 id) { return id == 0 || id == own_id; };

    if (event.type == posted_message_type(posted_message::timer)) {
        if (event.user.code == frame_timer_id && !blocked())
            dispatch(event_tick, 0, 0, take_tick_elapsed());
        return 0;
    }
    if (event.type == posted_message_type(posted_message::command)) {
        if (!blocked())
            dispatch(event_command, -1, -1, event.user.code & 0xFFFF);
        return 0;
    }
    if (event.type == posted_message_type(posted_message::app)) {
        dispatch(event_app, -1, -1, event.user.code);
        return 0;
    }

    switch (event.type) {
    case SDL_QUIT:
        // A termination request from outside is a close request the game may refuse.
        request_close();
        break;
    case SDL_WINDOWEVENT:
        if (ours(event.window.windowID))
            handle_window_event(event);
        break;
    case SDL_RENDER_DEVICE_RESET:
        texture_lost_ = true;
        repaint();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!blocked() && ours(event.key.windowID))
            handle_key(event, event.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT:
        if (!blocked() && ours(event.text.windowID))
            handle_text(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        if (!blocked() && ours(event.motion.windowID))
            handle_pointer(event_pointer_move, event.motion.x, event.motion.y, 0, event.motion.state);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (!blocked() && ours(event.button.windowID) &&
            (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT))
            handle_pointer(event_button_down, event.button.x, event.button.y,
                           event.button.button == SDL_BUTTON_RIGHT ? 1 : 0, 0);
        break;
    case SDL_MOUSEBUTTONUP:
        if (!blocked() && ours(event.button.windowID) &&
            (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT))
            handle_button_up(event.button.x, event.button.y, event.button.button == SDL_BUTTON_RIGHT ? 1 : 0);
        break;
    default:
        break;
    }
    return 0;
}

void f_display_platform::handle_window_event(const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        request_close();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        dispatch(event_activated, 0, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        dispatch(event_deactivated, 0, 0, 0);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (!blocked())
            pointer_left();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        repaint();
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        if (!fullscreen_) {
            screen_format_ = desktop_format(window_);
            repaint();
        }
        break;
    default:
        break;
    }
}

void f_display_platform::handle_key(const SDL_Event& event, bool down)
{
    SDL_Keycode sym = event.key.keysym.sym;
    int code = key_code(sym);
    if (code == key_enter && (event.key.keysym.mod & KMOD_ALT) != 0) {
        // Alt+Enter switches between full screen and the window. The pixel format stays:
        // the windows' surfaces keep the format they were made in.
        if (down && event.key.repeat == 0)
            switch_window_state(!fullscreen_);
        return;
    }
    if (code < 0)
        return;
    dispatch(down ? event_key_down : event_key_up, -1, -1, code);
    int character = key_character(sym);
    if (down && character != 0)
        dispatch(event_character, 0, 0, character);
}

void f_display_platform::handle_text(const char* text)
{
    // Code points 0..255 become characters; the font has no others.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        unsigned int c = *p;
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            p += 1;
            continue;
        }
        unsigned int code = extra == 0 ? c : c & (0x3Fu >> extra);
        int taken = 1;
        for (; taken <= extra && (p[taken] & 0xC0) == 0x80; ++taken)
            code = (code << 6) | (p[taken] & 0x3F);
        p += taken;
        if (taken == extra + 1 && code >= 32 && code != 127 && code <= 255)
            dispatch(event_character, 0, 0, static_cast<int>(code));
    }
}

void f_display_platform::pointer_left()
{
    if (!pointer_in_picture_)
        return;
    pointer_in_picture_ = false;
    dispatch(event_pointer_leave, 0, 0, -1);
}

void f_display_platform::handle_pointer(int type, int x, int y, int button, std::uint32_t buttons_down)
{
    // Positions outside the client area (beside the window while a held button keeps the
    // pointer captured, or on the letterbox bars in full screen) reach nobody, but the
    // pointer has left the picture: whatever it hovered must hear of it.
    if (!inside(x, y)) {
        pointer_left();
        return;
    }
    pointer_in_picture_ = true;
    if (type == event_pointer_move) {
        if (left_held_ && (buttons_down & SDL_BUTTON_LMASK) == 0) {
            dispatch(event_button_up, x, y, 0);
            left_held_ = false;
        }
        if (right_held_ && (buttons_down & SDL_BUTTON_RMASK) == 0) {
            dispatch(event_button_up, x, y, 1);
            right_held_ = false;
        }
        dispatch(event_pointer_move, x, y, 0);
        return;
    }
    (button == 1 ? right_held_ : left_held_) = true;
    dispatch(event_button_down, x, y, button);
}

void f_display_platform::handle_button_up(int x, int y, int button)
{
    bool& held = button == 1 ? right_held_ : left_held_;
    if (!inside(x, y)) {
        // Beside the window (the pointer stays grabbed while a button is held) a release
        // counts as one out of sight, sent when the pointer comes back. In full screen the
        // pointer can only reach the bars beside the picture: a release held back there
        // would let a running stroke go on, so it comes at once at the nearest edge.
        if (!fullscreen_ || !held)
            return;
        x = x < 0 ? 0 : x >= width_ ? width_ - 1 : x;
        y = y < 0 ? 0 : y >= height_ ? height_ - 1 : y;
    }
    held = false;
    dispatch(event_button_up, x, y, button);
}
