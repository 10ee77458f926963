#pragma once

#include "g_view.h"

class f_window;
class f_window_image;

// The power meter of the in-game screen: a frame ("velocitybg.png") that slides up from the
// bottom edge, holding a 256 x 15 bar. While the button is held the power swings between 10
// and 256 in steps of 8, and the bar shows it from yellow (weak) to red (full).
class g_power_bar {
public:
    enum phase : int { idle, rising, falling };
    static constexpr int min_power = 10;
    static constexpr int max_power = 256;
    static constexpr int power_step = 8;
    static constexpr int bar_width = 256;
    static constexpr int bar_height = 15;

    // Whether a held button can strike with this power: the swing passes min_power plus whole
    // steps on the way up and max_power less whole steps on the way down, nothing else.
    static constexpr bool can_give(int power)
    {
        return power >= min_power && power <= max_power &&
               ((power - min_power) % power_step == 0 || (max_power - power) % power_step == 0);
    }

    // The frame in the root window, below the screen, hidden; the bar in it, cleared.
    g_power_bar();
    ~g_power_bar();
    g_power_bar(const g_power_bar&) = delete;
    g_power_bar& operator=(const g_power_bar&) = delete;

    // Slides the frame in and shows it.
    void appear(int duration);
    void fade_out(int duration);
    // Where the frame rests on the screen once it has slid in.
    g_view::box shown_box() const;

    // The button went down: the power starts again from the bottom.
    void start();
    // The button went up: the swing stops at the current power.
    void stop() { phase_ = idle; }
    // One frame-clock call: the power moves on while the swing runs, and the bar shows it.
    // False while idle (nothing changed).
    bool step();
    // An empty bar.
    void clear();

    int power() const { return power_; }
    int current_phase() const { return phase_; }
    f_window_image* frame() const { return frame_; }
    f_window* bar() const { return bar_; }

private:
    void draw();

    f_window_image* frame_ = nullptr;
    f_window* bar_ = nullptr;
    int power_ = 100;
    int phase_ = idle;
};
