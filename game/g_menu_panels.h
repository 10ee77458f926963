#pragma once

class f_window;
class g_setup_panels;

// The nine panels of the menu screen: full-screen windows in the menu container, built when
// first shown (some in pairs) and switched with a slide and a fade.
class g_menu_panels {
public:
    enum panel : int {
        none = -1,
        main_menu = 0,
        practice_holes_1_9 = 1,
        practice_holes_10_18 = 2,
        course_range = 3,
        practice_course = 4,
        course_play_course = 5,
        practice_setup = 6,
        course_setup = 7,
        credits = 8,
        count = 9,
    };

    explicit g_menu_panels(f_window* container);
    // The windows go with the container; this forgets them and the set-up panels' state.
    ~g_menu_panels();
    g_menu_panels(const g_menu_panels&) = delete;
    g_menu_panels& operator=(const g_menu_panels&) = delete;

    // Builds panel n (with its partner); a filled slot is an assertion.
    void build(int n);
    // The current panel slides out to the right, n slides in from the left (none: only out).
    void show_panel(int n);

    int current() const { return current_; }
    f_window* panel(int n) const { return n >= 0 && n < count ? panels_[n] : nullptr; }
    // The set-up panels' buttons and name field; null until panels 6 and 7 exist.
    g_setup_panels* setup() const { return setup_; }

private:
    f_window* new_panel(int n);
    void build_main_menu();
    void build_practice_holes(int n, int first_hole);
    void build_course_range();
    void build_course_choice(int n, bool with_random);

    f_window* container_;
    f_window* panels_[count] = {};
    int current_ = none;
    g_setup_panels* setup_ = nullptr;
};
