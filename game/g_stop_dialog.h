#pragma once

class f_window;
class f_window_button;

// The question whether to stop the course: a box that drops in from the top with "Main menu"
// and "Play", over a full-screen blocker that takes every pointer event and turns Escape into
// "Play". One exists at a time.
class g_stop_dialog {
public:
    static void open_stop_dialog();
    // Drops the box out at the bottom edge; it is deleted once that has ended.
    static void close_stop_dialog();
    static void delete_stop_dialog();

    static bool exists() { return box_ != nullptr; }
    static f_window* box() { return box_; }
    static f_window* blocker() { return blocker_; }

private:
    static bool blocker_callback(f_window* window, int type, int x, int y, int data);

    static f_window* blocker_;
    static f_window* box_;
};
