#pragma once

#include "f_object_listable.h"

// The frame clock: callbacks run every 20 ms tick with their age in whole ticks and
// stay registered while they return true.
using f_timer_callback = bool (*)(void* data, int ticks);

void add_timer(f_timer_callback callback, void* data);
void remove_timer(f_timer_callback callback, void* data);
// One pass over the registered callbacks with the milliseconds since the previous tick.
void run_timers(int elapsed);

// Milliseconds since the previous tick (modulo 2^32); now becomes the previous tick.
int take_tick_elapsed();
// Registered callbacks (tests).
int timer_count();

// One registration of the frame clock: the pair (callback, data) and its age.
class f_timer : public f_object_listable {
public:
    f_timer(f_timer_callback callback, void* data) : callback(callback), data(data) {}
    ~f_timer() override;

    f_timer_callback callback;
    void* data;
    // Milliseconds since registration (wraps as a 32-bit count).
    int age = 0;
    // Removed while a pass runs: skipped, and deleted when the pass ends.
    bool removed = false;
};
