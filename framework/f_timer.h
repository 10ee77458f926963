#pragma once

// The frame clock: callbacks run every 20 ms tick with their age in whole ticks and
// stay registered while they return true.
using f_timer_callback = bool (*)(void* data, int ticks);

void add_timer(f_timer_callback callback, void* data);
void remove_timer(f_timer_callback callback, void* data);
// One pass over the registered callbacks with the milliseconds since the previous tick.
void run_timers(int elapsed);
