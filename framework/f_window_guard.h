#pragma once

class f_window;

// A pointer to a window that stays safe while callbacks run, any of which may delete
// windows. When its window is deleted a plain guard becomes null; a walking guard moves
// to the window's sibling below it (null at the bottom), the next one that a walk of the
// children from the top would visit. Guards live on the stack and end in reverse order.
class f_window_guard {
public:
    enum kind : int {
        plain = 0,
        walking = 1,
    };

    explicit f_window_guard(f_window* window, int kind = plain);
    ~f_window_guard();
    f_window_guard(const f_window_guard&) = delete;
    f_window_guard& operator=(const f_window_guard&) = delete;

    f_window* get() const { return window_; }
    void set(f_window* window) { window_ = window; }
    explicit operator bool() const { return window_ != nullptr; }

    // Called by a window's destructor before it changes anything.
    static void window_deleted(f_window* window);
    // The sibling below a window, or null for the bottom one and for the root.
    static f_window* sibling_below(const f_window* window);

private:
    f_window* window_;
    int kind_;
    f_window_guard* outer_;

    static f_window_guard* innermost_;
};
