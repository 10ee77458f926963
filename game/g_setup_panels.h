#pragma once

class f_window;
class f_window_button;
class f_window_edit;

// The player set-up panels, practice (6) and course (7): latching character and ball buttons
// on both, kept in agreement whichever panel changed them, and the name field of the course
// panel.
class g_setup_panels {
public:
    enum which : int { practice = 0, course = 1 };

    // Fills the two panels; the course panel fills in "Player" for an empty name.
    g_setup_panels(f_window* practice_panel, f_window* course_panel);
    // The windows go with their panels.
    ~g_setup_panels() = default;

    // Latches the buttons of the character (0 male, 1 female) on both panels, releases the others.
    void show_character(int character);
    // Latches the buttons of the ball (0 normal, 1 light, 2 heavy) on both panels.
    void show_ball(int ball);
    // The first 20 characters of the name field into the player name; empty gives empty.
    void take_name() const;

    f_window_button* character_button(int panel, int character) const { return character_[panel][character]; }
    f_window_button* ball_button(int panel, int ball) const { return ball_[panel][ball]; }
    f_window_edit* name_field() const { return name_; }

private:
    void fill(f_window* panel, int which, int y);
    static bool name_field_callback(f_window* window, int type, int x, int y, int data);

    f_window_button* character_[2][2] = {};
    f_window_button* ball_[2][3] = {};
    f_window_edit* name_ = nullptr;
};
