#pragma once

#include <cstdint>

class f_font;
class f_window;
class f_window_button;
class f_window_text;

// The buttons and labels the screens are made of, built the one way every screen uses them.
class g_widgets {
public:
    // Height of every button face.
    static constexpr int button_height = 40;
    // Transparency of buttons, labels and fields on the panels.
    static constexpr int panel_transparency = 40;

    // A shown button in the small font with white text: face draw mode 2, transparency 40;
    // wide ones show "widebuttonbg.png", small ones "buttonbg.png".
    static f_window_button* wide_button(f_window* parent, int x, int y, int message, int command);
    static f_window_button* small_button(f_window* parent, int x, int y, int message, int command);
    // A wide button centred on the screen.
    static f_window_button* centred_button(f_window* parent, int y, int message, int command);
    // A shown label of the given size.
    static f_window_text* label(f_window* parent, int x, int y, int width, int height, int mode, int transparency,
                                f_font* font, std::uint32_t colour, const char* text);

    static int wide_width();
    static int small_width();
    static int centred_x();

private:
    static f_window_button* button(f_window* parent, int x, int y, int width, int message, int command, bool wide);
};
