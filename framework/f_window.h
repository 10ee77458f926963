#pragma once

#include <cstdint>

#include "f_event.h"
#include "f_list.h"
#include "f_timer.h"

class f_display_platform;
class f_surface;
class f_window;
class f_dirty_list;

// Interaction states of a window.
enum f_window_state : int {
    state_disabled = 0, // ignores every event and lets the pointer through
    state_normal = 1,
    state_hover = 2,
    state_pressed = 3,
};

// How a window's surface is drawn over what lies beneath it.
enum f_draw_mode : int {
    mode_opaque = 0,      // copied; transparency fades it towards the fade colour
    mode_keyed = 1,       // copied without colour-key pixels; fades towards the fade colour
    mode_translucent = 2, // without colour-key pixels, blended by the transparency
    mode_alpha_mapped = 3, // blended pixel by pixel through the alpha map
};

// Sees every event a window handles; the returned byte becomes the event's result.
using f_window_callback = bool (*)(f_window* window, int type, int x, int y, int data);

// A software-drawn window in the tree that covers the display's back surface. Changes collect
// as disjoint dirty rectangles that are composed and presented once per frame; pointer events
// go to the topmost window under the pointer, keys to the focus window, and windows move and
// fade on the frame clock.
class f_window : public f_object_listable {
public:
    // The root: the display's size, visible, normal, no surface. There is one at a time.
    explicit f_window(f_display_platform* display);
    // A child on top of its siblings: hidden, disabled, no surface.
    f_window(f_window* parent, int x, int y, int width, int height, int mode, int transparency);
    ~f_window() override;

    virtual void set_state(int state);
    virtual void set_transparency(int transparency);
    virtual void set_fade_colour(std::uint32_t rgb);
    // The default reaction of a window to an event; result is the byte dispatch returns.
    virtual bool handle_event(int type, int x, int y, int data, bool& result);

    // A surface of the window's size in the display's format, deleted with the window.
    void create_surface();
    // A surface owned elsewhere.
    void set_surface(f_surface* surface);
    void release_surface();

    void set_visible(bool visible);
    // True when this window and all its ancestors up to the root are visible.
    bool is_shown() const;
    void set_geometry(int x, int y, int width, int height);
    void set_mode(int mode);
    // One entry per surface pixel, 0 opaque to 256 invisible; owned by the caller.
    void set_alpha_map(const std::int16_t* alpha_map);
    void set_callback(f_window_callback callback) { callback_ = callback; }
    // The area that state, mode and colour changes repaint, in window coordinates.
    void set_update_rect(int x, int y, int width, int height);
    // Marks an area of the window (window coordinates) for redrawing in the next frame.
    void invalidate(int x, int y, int width, int height);
    void request_focus();
    // Moves from the start to the end position over duration ms after delay ms.
    void start_move(int start_x, int start_y, int end_x, int end_y, int delay, int duration);
    // Changes the transparency from start to end over duration ms after delay ms.
    void start_fade(int start, int end, int delay, int duration);

    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int state() const { return state_; }
    int mode() const { return mode_; }
    int transparency() const { return transparency_; }
    std::uint32_t fade_colour() const { return fade_colour_; }
    bool visible() const { return visible_; }
    f_window* parent() const { return parent_; }
    f_surface* surface() const { return surface_; }
    const std::int16_t* alpha_map() const { return alpha_map_; }
    const f_list<f_window>& children() const { return children_; }

    // The toolkit's entry point for every event record of the display.
    static bool dispatch(const f_event& event);
    // Between begin_update and the matching end_update repaints collect; the last
    // end_update draws and presents them.
    static void begin_update();
    static void end_update();

    static f_window* root() { return root_; }
    static f_display_platform* display() { return display_; }
    static f_window* focus_window() { return focus_; }
    static f_window* hover_window() { return hover_; }
    static f_window* capture_window() { return capture_; }
    static void set_input_enabled(bool enabled) { input_enabled_ = enabled; }
    static bool input_enabled() { return input_enabled_; }
    static int running_animations() { return running_animations_; }
    static const f_dirty_list& dirty_rectangles();

protected:
    // Repaints the update rectangle.
    void repaint();

private:
    // The frame-clock timing that moves and fades share.
    struct animation_timing {
        int delay, duration, elapsed, last_tick;
        bool running;
    };
    struct move_animation {
        int start_x, start_y, end_x, end_y;
        animation_timing timing;
    };
    struct fade_animation {
        int start, end;
        animation_timing timing;
    };

    bool route(const f_event& event, int parent_x, int parent_y, bool& result);
    void compose(int x, int y, int width, int height, int parent_x, int parent_y, int parent_transparency);
    void draw_surface(int dx, int dy, int sx, int sy, int width, int height, int transparency);
    bool screen_origin(int& x, int& y) const;
    void invalidate_area(int x, int y, int width, int height);
    void offer_focus();
    // Registers step on the frame clock, timed from now; a restart keeps its one place in
    // the count of running animations.
    void start_animation(animation_timing& timing, f_timer_callback step, int delay, int duration);
    // Takes a running animation off the frame clock and out of the count.
    void cancel_animation(animation_timing& timing, f_timer_callback step);
    // Advances an animation by the ticks since its last step; false while it still waits.
    static bool advance(animation_timing& timing, int ticks);
    static bool move_step(void* window, int ticks);
    static bool fade_step(void* window, int ticks);
    static bool keep_alive(void* data, int ticks);
    void animation_ended();
    static void add_dirty(int x, int y, int width, int height);
    static void redraw(int x, int y, int width, int height);
    static void flush();

    int width_ = 0;
    int height_ = 0;
    f_window* parent_ = nullptr;
    f_surface* surface_ = nullptr;
    bool visible_ = false;
    int state_ = state_disabled;
    bool owns_surface_ = false;
    int x_ = 0;
    int y_ = 0;
    int mode_ = mode_opaque;
    int transparency_ = 0;
    std::uint32_t fade_colour_ = 0;
    const std::int16_t* alpha_map_ = nullptr;
    int update_x_ = 0;
    int update_y_ = 0;
    int update_width_ = 0;
    int update_height_ = 0;
    move_animation move_{};
    fade_animation fade_{};
    f_window_callback callback_ = nullptr;
    f_list<f_window> children_;

    static f_window* root_;
    static f_display_platform* display_;
    static f_window* hover_;
    static f_window* capture_;
    static f_window* focus_;
    static bool input_enabled_;
    static int running_animations_;
    static int update_lock_;
    static int pointer_x_;
    static int pointer_y_;
};
