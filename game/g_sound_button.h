#pragma once

#include "g_view.h"

class f_window;
class f_window_button;

// The sound switch of the menu and the in-game screen: a latching button that slides in at
// the top right and stays latched while the sound is off. One exists at a time.
class g_sound_button {
public:
    // Creates the button in parent (latched exactly when the sound is off) and slides it in.
    static void show_sound_button(f_window* parent);
    // Slides it out to the right edge.
    static void hide_sound_button();
    static void delete_sound_button();
    // Where the button rests on the screen once it has slid in; an empty box without one.
    static g_view::box shown_box();
    // Command 25: switches the sound and the button's latch (nothing without a button).
    static void switch_sound();

    static f_window_button* button() { return button_; }

private:
    static f_window_button* button_;
};
