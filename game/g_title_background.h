#pragma once

class f_window;

// The scrolling title picture behind the menu and the course end screen: "titlebg.png" twice
// side by side in one window that moves one pixel to the left per frame and jumps back after
// one picture width, where the copy makes the jump invisible.
class g_title_background {
public:
    // The window, child of the root at (0, 0), draw mode 0, transparency 256, hidden.
    static f_window* create();
    // Registers the scroller with the frame clock (once, however often it is called).
    static void start_scrolling();
    static void stop_scrolling();

    // The windows the scroller moves: the menu's, or else the course end screen's.
    static f_window* menu_background;
    static f_window* course_end_background;

private:
    static bool scroll(void* data, int ticks);
};
