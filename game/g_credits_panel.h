#pragma once

class f_window;

// The credits: a dark translucent box with the three roles and the names of the people
// behind the game, and the way back to the main menu.
class g_credits_panel {
public:
    static void build(f_window* panel);
};
