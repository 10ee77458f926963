#pragma once

#include "g_view.h"

class f_window_image;
class f_window_text;

// The information panel of the in-game screen: hole number, par and strokes on
// "infobg.png", sliding in from the left edge.
class g_info_panel {
public:
    // In the root window, left of the screen, hidden.
    g_info_panel(int hole, int par);
    ~g_info_panel();
    g_info_panel(const g_info_panel&) = delete;
    g_info_panel& operator=(const g_info_panel&) = delete;

    void appear(int duration);
    void fade_out(int duration);
    void show_strokes(int strokes);
    // Where the panel rests on the screen once it has slid in.
    g_view::box shown_box() const;

    f_window_image* window() const { return window_; }
    f_window_text* hole_label() const { return hole_; }
    f_window_text* par_label() const { return par_; }
    f_window_text* strokes_label() const { return strokes_; }

private:
    f_window_image* window_ = nullptr;
    f_window_text* hole_ = nullptr;
    f_window_text* par_ = nullptr;
    f_window_text* strokes_ = nullptr;
};
