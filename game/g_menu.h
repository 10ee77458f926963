#pragma once

#include "f_object.h"
#include "g_menu_panels.h"

class f_window;
class f_window_image;
class f_window_text;

// The menu screen: the scrolling title background, the logo, the version caption, the sound
// button and the panels, with the menu state's commands. It rises out of black when entered
// and fades away when left; the game takes the next step when the toolkit reports that all
// animations have finished.
class g_menu : public f_object {
public:
    // Builds the screen: state menu, course A, panel 0, the title music from its start.
    static void enter_menu();
    // The exit animation: the panel slides out, logo, caption and background fade.
    static void leave_menu();
    // Deletes the screen's windows (nothing when there is no menu).
    static void clean_up_menu();
    // The commands the menu state acts on.
    static bool is_menu_command(int command);
    // One of them, in the menu state (nothing without a menu).
    static void handle_command(int command);

    // The menu on show, or null.
    static g_menu* current() { return menu_; }
    f_window* background() const { return background_; }
    f_window* container() const { return container_; }
    f_window_image* logo() const { return logo_; }
    f_window_text* caption() const { return caption_; }
    g_menu_panels& panels() { return panels_; }

private:
    g_menu();
    ~g_menu() override;
    g_menu(const g_menu&) = delete;
    g_menu& operator=(const g_menu&) = delete;

    void leave();
    void choose_course(int course);
    void start(int command);

    f_window* background_ = nullptr;
    f_window* container_ = nullptr;
    f_window_image* logo_ = nullptr;
    f_window_text* caption_ = nullptr;
    g_menu_panels panels_;

    static g_menu* menu_;
};
