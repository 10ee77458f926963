#pragma once

class f_window;
class f_window_button;
class f_window_image;
class f_window_text;

// The screen after the last hole of a course: the scrolling title background, the course's
// par and final score, "Publish score" for courses A and B, "Main menu", and a status line
// that publishing writes into.
class g_course_end {
public:
    // Builds and shows the screen from the course totals (a par total of 0 is an assertion).
    static void show_course_end();
    // Fades the screen away; the game cleans up when that has ended.
    static void leave_course_end();
    static void clean_up_course_end();

    static f_window_image* screen() { return screen_; }
    static f_window* background() { return background_; }
    static f_window_text* status() { return status_; }
    // Null on the random course's screen, which cannot be published.
    static f_window_button* publish_button() { return publish_button_; }

private:
    static f_window* background_;
    static f_window_image* screen_;
    static f_window_text* status_;
    static f_window_button* publish_button_;
};
