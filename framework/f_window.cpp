/*
 * Keeps one tree of windows below a single root, with the routing state (root, hover, capture,
 * focus, pointer position, update lock, animation count) shared in statics. Every change to what
 * is shown goes through invalidate_area, which clips it to the root in screen coordinates and adds
 * it to this file's dirty list; redraw composes the tree over a rectangle, parent before children,
 * and presents it. dispatch takes each display event: a tick runs the frame clock and then flushes
 * the dirty list, pointer events go through route to the topmost window under the pointer, and key
 * events go to the focus window. Moves and fades are frame-clock timers counted in
 * running_animations_, and while that count is above zero most input is dropped.
 */
#include "f_window.h"

#include <algorithm>

#include "f_dirty_list.h"
#include "f_display.h"
#include "f_message.h"
#include "f_surface.h"
#include "f_timer.h"
#include "f_window_guard.h"

f_window* f_window::root_ = nullptr;
f_display_platform* f_window::display_ = nullptr;
f_window* f_window::hover_ = nullptr;
f_window* f_window::capture_ = nullptr;
f_window* f_window::focus_ = nullptr;
bool f_window::input_enabled_ = true;
int f_window::running_animations_ = 0;
// Starts at 1 so repaints collect in the dirty list from the outset; a tick lowers it to 0 for one
// flush and raises it back to 1, so between ticks nothing is drawn straight away.
int f_window::update_lock_ = 1;
// -1 in both coordinates means the pointer position is unknown, as after a pointer leave;
// animation_ended then sends no hover refresh.
int f_window::pointer_x_ = -1;
int f_window::pointer_y_ = -1;

namespace {

// Screen-space rectangles waiting for the next flush, shared by every window and emptied when the
// root is deleted.
f_dirty_list dirty;

// Delays and durations run in whole 20 ms frames, rounded up.
int round_to_frames(int ms)
{
    // Adding 19 and dropping the remainder rounds up: 1 gives 20, 20 stays 20, 41 gives 60, and 0
    // stays 0.
    int v = ms + 19;
    return v - v % 20;
}

bool is_pointer_event(int type)
{
    return type == event_pointer_move || type == event_button_down || type == event_button_up;
}

// What still reaches the windows while input is off or something animates.
bool passes_input_gate(int type)
{
    switch (type) {
    case event_button_up:
    case event_app:
    case event_activated:
    case event_deactivated:
    case event_close:
    case event_destroyed:
    case event_surfaces_recreated:
    case event_focus_lost: return true;
    default: return false;
    }
}

// start + (end - start) * elapsed / duration; a duration of 0 jumps to the end.
int interpolate(int start, int end, int elapsed, int duration)
{
    if (duration <= 0)
        return end;
    // The product is taken in long long so a large span times elapsed ms does not overflow int;
    // for example 0 to 100 at 60 of 200 ms gives 30.
    return start + static_cast<int>(static_cast<long long>(end - start) * elapsed / duration);
}

} // namespace

// Only one root may exist; it takes the display's size, becomes the focus window and resets the
// shared hover, capture, animation and pointer state.
f_window::f_window(f_display_platform* display)
{
    F_ASSERT(root_ == nullptr);
    F_ASSERT(display != nullptr);
    width_ = display->width();
    height_ = display->height();
    visible_ = true;
    state_ = state_normal;
    update_width_ = width_;
    update_height_ = height_;
    root_ = this;
    focus_ = this;
    hover_ = nullptr;
    capture_ = nullptr;
    running_animations_ = 0;
    pointer_x_ = -1;
    pointer_y_ = -1;
    display_ = display;
    set_event_sink(&f_window::dispatch);
    // Keeps the frame clock ticking for as long as the tree exists.
    add_timer(&f_window::keep_alive, nullptr);
}

f_window::f_window(f_window* parent, int x, int y, int width, int height, int mode, int transparency)
{
    F_ASSERT(root_ != nullptr);
    F_ASSERT(parent != nullptr);
    F_ASSERT(width >= 0 && height >= 0);
    width_ = width;
    height_ = height;
    parent_ = parent;
    x_ = x;
    y_ = y;
    mode_ = mode;
    transparency_ = transparency;
    update_width_ = width;
    update_height_ = height;
    // Appending makes the new window the topmost sibling, because route tries children from last
    // to first and compose draws them in list order; it starts hidden and disabled from the member
    // defaults, with the update rectangle covering the whole window.
    parent->children_.push_back(this);
}

f_window::~f_window()
{
    // Routing may still hold this window: it learns of the deletion before anything changes.
    f_window_guard::window_deleted(this);
    // Hiding while still linked into the tree lets is_shown reach the root, so the area the window
    // covered is marked for redrawing.
    if (visible_ && parent_ != nullptr)
        set_visible(false);
    // Only animations still registered leave the count: the input gate opens again as soon
    // as the windows that are left have finished theirs.
    cancel_animation(move_.timing, &f_window::move_step);
    cancel_animation(fade_.timing, &f_window::fade_step);
    // Each child's destructor removes it from this list, so the loop ends once the list is empty.
    while (f_window* child = children_.first_element())
        delete child;
    F_ASSERT(children_.count() == 0);
    release_surface();
    if (parent_ != nullptr)
        parent_->children_.remove(this);
    // The focus falls back to the root; only the root's own deletion leaves no focus window.
    if (focus_ == this)
        focus_ = this == root_ ? nullptr : root_;
    if (hover_ == this)
        hover_ = nullptr;
    if (capture_ == this)
        capture_ = nullptr;
    // Deleting the root ends the tree: the frame clock loses its keep-alive registration and
    // rectangles still waiting are dropped without being drawn.
    if (this == root_) {
        root_ = nullptr;
        remove_timer(&f_window::keep_alive, nullptr);
        dirty.clear();
    }
}

const f_dirty_list& f_window::dirty_rectangles()
{
    return dirty;
}

void f_window::set_state(int state)
{
    if (state == state_)
        return;
    state_ = state;
    repaint();
}

void f_window::set_transparency(int transparency)
{
    if (transparency == transparency_)
        return;
    transparency_ = transparency;
    if (mode_ != mode_keyed)
        repaint();
}

void f_window::set_fade_colour(std::uint32_t rgb)
{
    if (rgb == fade_colour_)
        return;
    fade_colour_ = rgb;
    if ((mode_ != mode_opaque || transparency_ != 0) && mode_ != mode_keyed)
        repaint();
}

bool f_window::handle_event(int type, int x, int y, int data, bool& result)
{
    // A disabled window reports every event unhandled, so route keeps walking and the pointer
    // falls through to the windows below.
    if (state_ == state_disabled)
        return false;
    if (callback_ != nullptr) {
        f_window_guard self(this);
        result = callback_(this, type, x, y, data);
        // A callback that deleted this window leaves the event handled as it would have
        // been, with no state to change any more.
        if (!self)
            return type == event_pointer_leave || type == event_pointer_move || type == event_button_down;
    }
    switch (type) {
    case event_pointer_leave: set_state(state_normal); return true;
    case event_pointer_move:
        // Only a window in the normal state changes here: a move over the capture window shows it
        // pressed, over any other window it shows hover.
        if (state_ == state_normal)
            set_state(capture_ == this ? state_pressed : state_hover);
        return true;
    case event_button_down:
        set_state(state_pressed);
        // A press offers the focus unless this window already has it; offer_focus decides whether
        // it is taken.
        if (focus_ != this)
            offer_focus();
        return true;
    case event_button_up: set_state(state_hover); return capture_ == this;
    default: return false;
    }
}

void f_window::create_surface()
{
    F_ASSERT(root_ != nullptr && display_ != nullptr);
    F_ASSERT(surface_ == nullptr);
    // The surface is sized to the window as it is now; set_geometry does not resize it, and
    // draw_surface clips to whatever size the surface has.
    surface_ = new f_surface(display_, width_, height_);
    owns_surface_ = true;
}

void f_window::set_surface(f_surface* surface)
{
    F_ASSERT(surface_ == nullptr);
    surface_ = surface;
    owns_surface_ = false;
}

void f_window::release_surface()
{
    // Only a surface made by create_surface is deleted; one given through set_surface is just
    // forgotten.
    if (owns_surface_)
        delete surface_;
    surface_ = nullptr;
    owns_surface_ = false;
}

void f_window::set_visible(bool visible)
{
    if (visible == visible_)
        return;
    // Both showing and hiding repaint the area, if the window is shown when visible.
    visible_ = true;
    bool shown = is_shown();
    visible_ = visible;
    // invalidate_area is called directly because after hiding is_shown is false and invalidate
    // would drop the area.
    if (shown)
        invalidate_area(0, 0, width_, height_);
}

bool f_window::is_shown() const
{
    const f_window* w = this;
    for (; w->parent_ != nullptr; w = w->parent_) {
        if (!w->visible_)
            return false;
    }
    // The loop stops at the topmost window without testing it, so the root's own flag is checked
    // here; a subtree whose top is not the root is never shown.
    return w == root_ && w->visible_;
}

void f_window::set_geometry(int x, int y, int width, int height)
{
    F_ASSERT(width_ >= 0 && height_ >= 0);
    F_ASSERT(width >= 0 && height >= 0);
    if (x == x_ && y == y_ && width == width_ && height == height_)
        return;
    // An update rectangle still covering the whole window follows the new size; one narrowed
    // through set_update_rect is kept.
    if (update_x_ == 0 && update_y_ == 0 && update_width_ == width_ && update_height_ == height_) {
        update_width_ = width;
        update_height_ = height;
    }
    int px = 0, py = 0;
    if (parent_ != nullptr)
        parent_->screen_origin(px, py);
    int rw = root_ != nullptr ? root_->width_ : 0;
    int rh = root_ != nullptr ? root_->height_ : 0;
    // Tests a rectangle in parent coordinates against the root's area: with the parent's origin at
    // 0,0 and a 640x480 root, 0,0,640,480 covers it.
    auto covers_root = [&](int cx, int cy, int cw, int ch) {
        return px + cx <= 0 && py + cy <= 0 && px + cx + cw >= rw && py + cy + ch >= rh;
    };
    bool full_screen = covers_root(x_, y_, width_, height_) && covers_root(x, y, width, height);
    bool shown = is_shown();
    // When the window covers the whole root before and after, one invalidation of its area redraws
    // the screen; a window that is not shown only takes the new values.
    if (full_screen || !shown) {
        x_ = x;
        y_ = y;
        width_ = width;
        height_ = height;
        if (shown)
            invalidate_area(0, 0, width_, height_);
        return;
    }
    // Otherwise hiding at the old place and showing at the new one marks both areas, and the
    // bracket keeps them collecting even if the lock stood at zero.
    begin_update();
    set_visible(false);
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    set_visible(true);
    end_update();
}

void f_window::set_mode(int mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    repaint();
}

void f_window::set_alpha_map(const std::int16_t* alpha_map)
{
    alpha_map_ = alpha_map;
    if (mode_ == mode_alpha_mapped)
        repaint();
}

void f_window::set_update_rect(int x, int y, int width, int height)
{
    update_x_ = x;
    update_y_ = y;
    update_width_ = width;
    update_height_ = height;
}

void f_window::repaint()
{
    invalidate(update_x_, update_y_, update_width_, update_height_);
}

void f_window::invalidate(int x, int y, int width, int height)
{
    if (is_shown())
        invalidate_area(x, y, width, height);
}

// The screen position of the window's top-left corner; false when the window does not
// hang below the root.
bool f_window::screen_origin(int& x, int& y) const
{
    x = 0;
    y = 0;
    const f_window* w = this;
    for (; w->parent_ != nullptr; w = w->parent_) {
        x += w->x_;
        y += w->y_;
    }
    return w == root_;
}

void f_window::invalidate_area(int x, int y, int width, int height)
{
    int ox, oy;
    bool below_root = screen_origin(ox, oy);
    F_ASSERT(below_root);
    // Clips to the root in screen coordinates: a window at screen x 600 asking for 0,0,100,50 with
    // a 640-wide root adds a 40 by 50 rectangle at x 600.
    int left = std::max(x + ox, 0);
    int top = std::max(y + oy, 0);
    int right = std::min(x + ox + width, root_->width_);
    int bottom = std::min(y + oy + height, root_->height_);
    if (left >= right || top >= bottom)
        return;
    add_dirty(left, top, right - left, bottom - top);
}

void f_window::add_dirty(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // With the lock at zero the rectangle is drawn and presented at once, the list having been
    // emptied by the flush that lowered the lock; otherwise it waits for the next flush.
    if (update_lock_ == 0) {
        F_ASSERT(dirty.empty());
        redraw(x, y, width, height);
        return;
    }
    dirty.add(x, y, width, height);
}

void f_window::redraw(int x, int y, int width, int height)
{
    if (root_ == nullptr || display_ == nullptr)
        return;
    // The whole tree is composed from the root, clipped to the rectangle, and only that rectangle
    // is presented.
    root_->compose(x, y, width, height, 0, 0, 0);
    display_->present(x, y, width, height);
}

void f_window::flush()
{
    // Each rectangle is taken off the list, drawn and deleted here until the list is empty.
    while (f_dirty_list::rectangle* r = dirty.take_first()) {
        redraw(r->x, r->y, r->width, r->height);
        delete r;
    }
}

void f_window::begin_update()
{
    update_lock_ += 1;
}

void f_window::end_update()
{
    F_ASSERT(update_lock_ > 0);
    update_lock_ -= 1;
    if (update_lock_ == 0)
        flush();
}

void f_window::compose(int x, int y, int width, int height, int parent_x, int parent_y, int parent_transparency)
{
    // A hidden or empty window is skipped together with all its children; the drawn area is the
    // intersection of the requested screen rectangle and the window's screen rectangle, and
    // children are clipped to that again.
    if (!visible_ || width_ == 0 || height_ == 0)
        return;
    int ox = parent_x + x_;
    int oy = parent_y + y_;
    int left = std::max(x, ox);
    int top = std::max(y, oy);
    int right = std::min(x + width, ox + width_);
    int bottom = std::min(y + height, oy + height_);
    if (left >= right || top >= bottom)
        return;
    // Transparencies combine as opacities multiply: 128 under a parent at 128 gives 256 - (128*128
    // >> 8) = 192, and 0 under a parent at 128 gives 128.
    int t = 256 - ((256 - transparency_) * (256 - parent_transparency) >> 8);
    if (surface_ != nullptr)
        draw_surface(left, top, left - ox, top - oy, right - left, bottom - top, t);
    // Children draw after their parent and in list order, so the last child ends up on top.
    for (f_object_listable* e = children_.first(); e != children_.end(); e = children_.next_of(e))
        f_list<f_window>::as_element(e)->compose(left, top, right - left, bottom - top, ox, oy, t);
}

void f_window::draw_surface(int dx, int dy, int sx, int sy, int width, int height, int t)
{
    // dx and dy are the screen position, sx and sy the matching offset into the surface, and t is
    // the combined transparency from compose.
    f_surface* back = display_->back_surface();
    if (back == nullptr)
        return;
    // A surface smaller than its window is drawn only as far as it reaches.
    width = std::min(width, surface_->width() - sx);
    height = std::min(height, surface_->height() - sy);
    if (width <= 0 || height <= 0)
        return;
    // At t 0 opaque and keyed windows are copied as they are; any other t tints them towards the
    // display's mapping of the fade colour.
    switch (mode_) {
    case mode_opaque:
        if (t == 0)
            back->blit(surface_, dx, dy, sx, sy, width, height);
        else
            back->tint(surface_, dx, dy, sx, sy, width, height, t, display_->map_colour(fade_colour_));
        break;
    case mode_keyed:
        if (t == 0)
            back->blit_keyed(surface_, dx, dy, sx, sy, width, height);
        else
            back->tint_keyed(surface_, dx, dy, sx, sy, width, height, t, display_->map_colour(fade_colour_));
        break;
    // A translucent window at 256 draws nothing.
    case mode_translucent:
        if (t == 0)
            back->blit_keyed(surface_, dx, dy, sx, sy, width, height);
        else if (t < 256)
            back->blend_keyed(surface_, dx, dy, sx, sy, width, height, t);
        break;
    case mode_alpha_mapped:
        // An alpha-mapped window without a map, or at 256, draws nothing; at 0 it is still blended
        // through the map.
        if (t < 256 && alpha_map_ != nullptr)
            back->blend_alpha_map(surface_, dx, dy, sx, sy, width, height, t, alpha_map_);
        break;
    default: break;
    }
}

bool f_window::dispatch(const f_event& event)
{
    int type = event.type;
    // A tick raises the lock from 1 to 2 around the timers so their repaints collect; the extra
    // end_update brings it to 0 and flushes, and begin_update restores the resting 1. event.data
    // carries the elapsed milliseconds.
    if (type == event_tick) {
        begin_update();
        run_timers(event.data);
        end_update();
        // Draw and present everything collected during the frame.
        end_update();
        begin_update();
        return true;
    }
    // Without a root every other event is dropped and reported handled.
    if (root_ == nullptr)
        return true;
    bool result = true;
    if (type == event_pointer_move) {
        pointer_x_ = event.x;
        pointer_y_ = event.y;
    } else if (type == event_pointer_leave) {
        // The pointer has left the picture. Only the hover window has anything to undo,
        // and it hears of it even while input is held back: a walk would stop at the first
        // enabled window, and the hover refresh after animations needs a known position.
        pointer_x_ = -1;
        pointer_y_ = -1;
        if (f_window* left = hover_) {
            hover_ = nullptr;
            left->handle_event(event_pointer_leave, 0, 0, event.data, result);
        }
        return true;
    }
    // While input is off or any animation runs, only events that passes_input_gate lets through go
    // on; the rest are swallowed and reported handled.
    if ((!input_enabled_ || running_animations_ > 0) && !passes_input_gate(type))
        return true;
    // A release ends the capture before the event is routed.
    if (type == event_button_up)
        capture_ = nullptr;
    // Key and character events skip the tree and go to the focus window alone; its result is
    // returned.
    if ((type == event_key_down || type == event_key_up || type == event_character) && focus_ != nullptr) {
        focus_->handle_event(type, 0, 0, event.data, result);
        return result;
    }
    // When no window handles the event, a move sends the old hover window a pointer leave, and a
    // press gives the capture to the root.
    if (!root_->route(event, 0, 0, result)) {
        if (type == event_pointer_move && hover_ != nullptr) {
            f_window* left = hover_;
            hover_ = nullptr;
            bool ignored = true;
            left->handle_event(event_pointer_leave, 0, 0, 0, ignored);
        } else if (type == event_button_down) {
            capture_ = root_;
        }
    }
    return result;
}

// Returns true once a window in this subtree has handled the event; positions are screen
// coordinates, and each level adds its own offset.
bool f_window::route(const f_event& event, int parent_x, int parent_y, bool& result)
{
    int ox = parent_x + x_;
    int oy = parent_y + y_;
    if (is_pointer_event(event.type)) {
        // Pointer events only reach visible, not fully transparent, non-empty windows whose screen
        // rectangle holds the point; other events walk the tree until handled.
        if (!visible_ || transparency_ >= 256 || width_ == 0 || height_ == 0)
            return false;
        if (event.x < ox || event.y < oy || event.x >= ox + width_ || event.y >= oy + height_)
            return false;
    }
    // Topmost child first. Handlers may delete windows: the walk goes on with the window
    // below the one it tried, wherever deletions have left that, and ends here if this
    // window itself went.
    f_window_guard self(this);
    f_object_listable* top = children_.last();
    f_window_guard next(top != children_.end() ? f_list<f_window>::as_element(top) : nullptr,
                        f_window_guard::walking);
    while (f_window* child = next.get()) {
        next.set(f_window_guard::sibling_below(child));
        if (child->route(event, ox, oy, result))
            return true;
        if (!self)
            return false;
    }
    // While another window holds the capture, a pointer move is not handled here, so during a drag
    // moves are handled only by the capture window.
    if (event.type == event_pointer_move && capture_ != nullptr && capture_ != this)
        return false;
    // An unhandled event goes back to the caller, which tries the next window below.
    if (!handle_event(event.type, event.x - ox, event.y - oy, event.data, result))
        return false;
    // If the handler deleted this window the event still counts as handled, and no hover or
    // capture state is touched.
    if (!self)
        return true;
    switch (event.type) {
    case event_pointer_move:
        // A move over a new window first sends the old hover window a pointer leave; this window
        // takes the hover only if it survived that handler.
        if (hover_ != this) {
            f_window* left = hover_;
            if (left != nullptr) {
                bool ignored = true;
                left->handle_event(event_pointer_leave, 0, 0, 0, ignored);
            }
            hover_ = self ? this : nullptr;
        }
        break;
    // A handled press makes this window the capture window until the release.
    case event_button_down: capture_ = this; break;
    case event_button_up: capture_ = nullptr; break;
    default: break;
    }
    return true;
}

void f_window::offer_focus()
{
    f_window_guard self(this);
    bool accepted = false;
    // The window accepts by setting the result of focus_offered; only then does the current focus
    // window get focus_lost and the focus move here.
    handle_event(event_focus_offered, 0, 0, 0, accepted);
    if (!self || !accepted)
        return;
    F_ASSERT(focus_ != nullptr);
    bool ignored = true;
    focus_->handle_event(event_focus_lost, 0, 0, 0, ignored);
    // The window that lost the focus may have deleted this one; the focus then stays where
    // the deletions left it.
    if (self)
        focus_ = this;
}

void f_window::request_focus()
{
    if (focus_ != this)
        offer_focus();
}

void f_window::start_move(int start_x, int start_y, int end_x, int end_y, int delay, int duration)
{
    move_.start_x = start_x;
    move_.start_y = start_y;
    move_.end_x = end_x;
    move_.end_y = end_y;
    start_animation(move_.timing, &f_window::move_step, delay, duration);
}

void f_window::start_fade(int start, int end, int delay, int duration)
{
    fade_.start = start;
    fade_.end = end;
    start_animation(fade_.timing, &f_window::fade_step, delay, duration);
}

void f_window::start_animation(animation_timing& timing, f_timer_callback step, int delay, int duration)
{
    // Delay and duration round up to whole frames: a delay of 30 ms becomes 40, a duration of 100
    // ms stays 100.
    timing.delay = round_to_frames(delay);
    timing.duration = round_to_frames(duration);
    timing.elapsed = 0;
    // -1 makes the first step take its own tick count as the reference.
    timing.last_tick = -1;
    if (!timing.running) {
        timing.running = true;
        running_animations_ += 1;
    }
    add_timer(step, this);
}

void f_window::cancel_animation(animation_timing& timing, f_timer_callback step)
{
    if (!timing.running)
        return;
    remove_timer(step, this);
    timing.running = false;
    running_animations_ -= 1;
}

bool f_window::advance(animation_timing& timing, int ticks)
{
    // The first step only records the tick, so it counts as one frame.
    if (timing.last_tick == -1)
        timing.last_tick = ticks;
    // One to three ticks count as one frame; a longer stall counts in full.
    int step = (ticks - timing.last_tick) * 20;
    timing.last_tick = ticks;
    // Gaps under four ticks become one 20 ms frame: from tick 3 to 5 gives 40, then 20; from 3 to
    // 9 gives 120.
    if (step < 80)
        step = 20;
    // The delay is used up first, and the step that finishes it still reports waiting: a delay of
    // 40 takes two steps, and elapsed grows from the third.
    if (timing.delay > 0) {
        timing.delay = std::max(timing.delay - step, 0);
        return false;
    }
    // elapsed never passes the duration, so the last step lands exactly on the end values.
    timing.elapsed = std::min(timing.elapsed + step, std::max(timing.duration, 0));
    return true;
}

bool f_window::move_step(void* data, int ticks)
{
    f_window* w = static_cast<f_window*>(data);
    move_animation& m = w->move_;
    animation_timing& t = m.timing;
    if (!advance(t, ticks))
        return true;
    // The window keeps its size; only the position follows the interpolation.
    w->set_geometry(interpolate(m.start_x, m.end_x, t.elapsed, t.duration),
                    interpolate(m.start_y, m.end_y, t.elapsed, t.duration), w->width_, w->height_);
    if (t.elapsed < t.duration)
        return true;
    // running is cleared before animation_ended so a later cancel_animation leaves the count
    // alone, and returning false takes the timer off the frame clock.
    t.running = false;
    w->animation_ended();
    return false;
}

bool f_window::fade_step(void* data, int ticks)
{
    f_window* w = static_cast<f_window*>(data);
    fade_animation& f = w->fade_;
    animation_timing& t = f.timing;
    if (!advance(t, ticks))
        return true;
    // As in move_step, but the transparency is interpolated.
    w->set_transparency(interpolate(f.start, f.end, t.elapsed, t.duration));
    if (t.elapsed < t.duration)
        return true;
    t.running = false;
    w->animation_ended();
    return false;
}

bool f_window::keep_alive(void*, int)
{
    // Always stays registered and does no work.
    return true;
}

// The window must not be touched afterwards: the hover refresh may delete it.
void f_window::animation_ended()
{
    F_ASSERT(running_animations_ > 0);
    running_animations_ -= 1;
    if (running_animations_ != 0)
        return;
    // When the last animation finishes, an application message is posted to the display.
    if (display_ != nullptr)
        display_->post_app(1);
    // With a known pointer position and input on, a pointer move is replayed there, so the hover
    // follows windows that moved under a still pointer.
    if (pointer_x_ != -1 && pointer_y_ != -1 && input_enabled_)
        dispatch(f_event{event_pointer_move, pointer_x_, pointer_y_, 0});
}
