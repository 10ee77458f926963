#include "f_timer.h"

#include <cstdint>

#include "f_clock_platform.h"
#include "f_list.h"
#include "f_message.h"
#include "f_process_platform.h"

namespace {

constexpr int frame_period = 20;

f_list<f_timer> timers;
std::uint32_t last_tick_time = 0;
// Non-zero while run_timers walks the list: removals then only mark their entries.
int pass_depth = 0;

void start_platform_timer(int period)
{
    if (last_tick_time == 0)
        last_tick_time = tick_count();
    set_platform_timer(period);
}

f_timer* find(f_timer_callback callback, void* data)
{
    for (f_object_listable* e = timers.first(); e != timers.end(); e = timers.next_of(e)) {
        f_timer* t = f_list<f_timer>::as_element(e);
        if (!t->removed && t->callback == callback && t->data == data)
            return t;
    }
    return nullptr;
}

// Deletes an entry, or during a pass marks it so that the pass never calls it again and
// the pointers the pass holds stay valid until it ends.
void discard(f_timer* t)
{
    if (pass_depth > 0)
        t->removed = true;
    else
        delete t;
}

void delete_removed()
{
    f_object_listable* e = timers.first();
    while (e != timers.end()) {
        f_object_listable* next = timers.next_of(e);
        f_timer* t = f_list<f_timer>::as_element(e);
        if (t->removed)
            delete t;
        e = next;
    }
}

} // namespace

f_timer::~f_timer()
{
    timers.remove(this);
}

void add_timer(f_timer_callback callback, void* data)
{
    if (f_timer* old = find(callback, data))
        discard(old);
    bool was_empty = timer_count() == 0;
    timers.push_back(new f_timer(callback, data));
    if (was_empty)
        start_platform_timer(frame_period);
}

void remove_timer(f_timer_callback callback, void* data)
{
    if (f_timer* t = find(callback, data))
        discard(t);
}

void run_timers(int elapsed)
{
    // A callback that started a pass of its own would leave this one's place undefined.
    F_ASSERT(pass_depth == 0);
    pass_depth = 1;
    f_object_listable* e = timers.first();
    while (e != timers.end()) {
        f_object_listable* next = timers.next_of(e);
        bool was_last = next == timers.end();
        f_timer* t = f_list<f_timer>::as_element(e);
        if (!t->removed) {
            t->age = static_cast<int>(static_cast<std::uint32_t>(t->age) + static_cast<std::uint32_t>(elapsed));
            if (!t->callback(t->data, t->age / frame_period))
                t->removed = true;
        }
        if (was_last)
            break;
        // Entries appended by this callback follow the entry read before the call, so a
        // successor is always still linked: removed entries stay until the pass ends.
        e = next;
    }
    pass_depth = 0;
    delete_removed();
    if (timer_count() > 0)
        start_platform_timer(frame_period);
}

int take_tick_elapsed()
{
    std::uint32_t now = tick_count();
    std::uint32_t elapsed = now - last_tick_time;
    last_tick_time = now;
    return static_cast<int>(elapsed);
}

int timer_count()
{
    int n = 0;
    for (f_object_listable* e = timers.first(); e != timers.end(); e = timers.next_of(e))
        if (!f_list<f_timer>::as_element(e)->removed)
            n += 1;
    return n;
}
