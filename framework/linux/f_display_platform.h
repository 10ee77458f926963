#pragma once

#include <cstdint>

#include "f_object.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;
class f_surface;

// The game's one window: a back surface of the client size that the window tree draws
// into, the presentation of changed rectangles of it, and the translation of the
// platform's events into event records for the window system.
class f_display_platform : public f_object {
public:
    // Creates the window, hidden, with a client area of width x height.
    f_display_platform(const char* title, int width, int height);
    ~f_display_platform() override;
    f_display_platform(const f_display_platform&) = delete;
    f_display_platform& operator=(const f_display_platform&) = delete;

    // Copies a rectangle of the back surface to the screen (clipped to the client area).
    virtual void present(int x, int y, int width, int height);
    // Turns one platform event into event records; returns 0.
    virtual int window_message(const SDL_Event& event);

    // Creates the back surface, shows the window and gives it the keyboard focus.
    void show();
    // Switches between desktop full screen (scaled, letterboxed, 16-bit first) and the window.
    void set_fullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }

    // 0xRRGGBB to a pixel value of the back surface's format.
    std::uint32_t map_colour(std::uint32_t rgb) const;
    // Come back as events 8 and 9 on the game thread; safe from any thread.
    void post_command(int number);
    void post_app(int code);

    // Shows what was presented since the last call: once per batch of handled messages.
    void flush_frame();

    SDL_Window* main_window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }
    f_surface* back_surface() const { return back_; }
    // The pixel format the presentation texture has now, and the one the screen wants.
    int texture_format() const { return texture_format_; }
    int screen_format() const { return screen_format_; }

private:
    // Edges already inside the client area; an empty rectangle presents nothing.
    void present_rectangle(int left, int top, int right, int bottom);
    // (Again) the renderer that suits the window's state; the texture must be made anew.
    void create_renderer();
    bool recreate_texture();
    void upload(int left, int top, int right, int bottom);
    bool switch_window_state(bool on);
    void destroy_window();
    void handle_window_event(const SDL_Event& event);
    void handle_key(const SDL_Event& event, bool down);
    void handle_text(const char* text);
    void handle_pointer(int type, int x, int y, int button, std::uint32_t buttons_down);
    void handle_button_up(int x, int y, int button);
    // Tells the window system once that the pointer has left the picture.
    void pointer_left();
    void request_close();
    void repaint();
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_;
    int height_;
    f_surface* back_ = nullptr;
    bool fullscreen_ = false;
    // The texture's format, and the format the screen wants (16-bit in full screen,
    // the desktop's in a window); a difference is found by the next presentation.
    int texture_format_ = 0;
    int screen_format_ = 0;
    bool texture_lost_ = false;
    bool frame_pending_ = false;
    bool left_held_ = false;
    bool right_held_ = false;
    // The pointer was last seen over the picture.
    bool pointer_in_picture_ = false;
};
