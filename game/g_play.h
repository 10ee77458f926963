#pragma once

#include "f_object.h"
#include "g_view.h"

class f_window_button;
class g_hole;
class g_info_panel;
class g_power_bar;

// The in-game screen and the play of a course: the hole with its view, the information
// panel, the power bar, the in-game button and the sound button; the player's aim and power
// from the pointer, the strokes, the view that keeps ball and cup in sight, and the way from
// one hole to the next, to the course end or back to the menu.
class g_play : public f_object {
public:
    // The menu has finished leaving: the course tables, then the first hole.
    static void start_play();
    // Builds the in-game screen for hole n of the course; a map that cannot be read shows
    // its error and returns to the menu.
    static void start_hole(int n);

    // Pointer events in the aiming state: moves turn the aim, a press starts the power
    // bar, the release strikes.
    static void aim_pointer(int type, int x, int y);
    // Commands and application messages of the in-game states; false when not acted on.
    static bool handle_command(int command);
    static bool handle_app(int value);
    // A button press on the root window in the hole result or score sheet state.
    static void handle_press();

    // Command 21: the in-game screen animates away towards the menu.
    static void leave_play();
    // The hole result is dismissed: back to the menu after practice, else the score sheet.
    static void finish_hole();
    // Fades the information panel, the power bar and the in-game button away.
    static void fade_out_play();
    // Deletes the in-game screen (stop dialog, sound button, banner, score sheet included)
    // and the hole; nothing when there is none.
    static void clean_up_play();

    // The in-game button's text (a message index) and command.
    static void set_button(int text, int command);

    // The scroll position that keeps ball and cup in view, and its application.
    static void view_target(int* x, int* y);
    static void set_view(int x, int y);
    // The screen areas the in-game widgets cover once they have slid in; returns how many.
    int covered_areas(g_view::box* out) const;

    // The aim after a horizontal pointer move of dx pixels, in 0..359.
    static int turned_aim(int aim, int dx);

    static g_play* current() { return play_; }
    g_hole* hole() const { return hole_; }
    g_info_panel* info_panel() const { return info_; }
    g_power_bar* power_bar() const { return power_; }
    f_window_button* button() const { return button_; }
    int strokes() const { return strokes_; }
    int aim() const { return aim_; }
    int view_x() const { return view_x_; }
    int view_y() const { return view_y_; }
    bool resume_pending() const { return resume_pending_; }

private:
    g_play() = default;
    ~g_play() override;
    g_play(const g_play&) = delete;
    g_play& operator=(const g_play&) = delete;

    void build_screen(int n);
    void stroke_over(bool holed);
    void end_hole();
    static void next_hole();
    void close_score_sheet();
    static bool power_step(void* data, int ticks);
    static bool view_step(void* data, int ticks);

    g_hole* hole_ = nullptr;
    g_info_panel* info_ = nullptr;
    g_power_bar* power_ = nullptr;
    f_window_button* button_ = nullptr;
    int strokes_ = 0;
    int aim_ = 90;
    int previous_x_ = -1;
    int previous_y_ = -1;
    int view_x_ = -1;
    int view_y_ = -1;
    bool resume_pending_ = false;

    static g_play* play_;
};
