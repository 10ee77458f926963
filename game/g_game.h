#pragma once

#include "f_object.h"

class f_display;
class f_display_platform;
class f_font;
class f_image;
class f_sound;
class f_window;
class g_settings;

// The screen size every layout uses.
constexpr int screen_width = 800;
constexpr int screen_height = 600;

// The states of the game's screen flow, one at a time.
enum class g_state : int {
    none,                // before the first screen
    menu,                // the menu accepts menu commands
    starting_play,       // the menu animates away after a start command
    quitting,            // the menu animates away after "Exit game"
    aiming,              // in game, waiting for the next stroke
    ball_moving,         // in game, a stroke is under way
    hole_result,         // the hole is over, its result banner is up
    score_sheet_opening, // the score sheet slides in
    score_sheet,         // the score sheet is up, or closing after a click
    leaving_play,        // the in-game screen animates away towards the menu
    course_end,          // the course end screen is up
    leaving_course_end,  // the course end screen animates away
};

// The one game object: its constructor builds every long-lived object in a fixed order and
// starts the menu, its destructor removes the screens, saves the settings and tears the
// rest down in the reverse order. The state machine runs in the root window's callback.
class g_game : public f_object {
public:
    g_game();
    ~g_game() override;

    // Every event that reaches the root window; always true.
    static bool root_callback(f_window* window, int type, int x, int y, int data);

    static g_state state() { return state_; }
    // Changes the state; the trace names the new one.
    static void set_state(g_state state);
    static const char* state_name(g_state state);
    // Aiming, ball moving, hole result, score sheet opening, score sheet and leaving play.
    static bool in_game(g_state state);

private:
    static void handle_pointer(int type, int x, int y);
    static void handle_key(int code);
    static void handle_command(int command);
    static void handle_app(int value);

    static g_state state_;
};

// Effect slots of the sound system, loaded at start.
enum g_effect {
    effect_click,
    effect_club,
    effect_hit_obstacle,
    effect_hit_water,
    effect_hit_sand,
    effect_tunnel_in,
    effect_tunnel_out,
    effect_holed,
    effect_hit_tm,
};

// The long-lived objects of the game object's life; null outside it.
extern f_display* game_display;
extern f_window* game_root;
extern f_sound* game_sound;
extern g_settings* game_settings;
// The fonts at 52, 24 and 14 pixels.
extern f_font* font_large;
extern f_font* font_medium;
extern f_font* font_small;
// Button faces: wide, small, and the sound switch.
extern f_image* wide_button_image;
extern f_image* button_image;
extern f_image* sound_image;

// The player's choices as the game uses them, taken over from the settings at start.
extern char player_name[21];
extern int player_character;
extern int player_ball;
// The name a course is played under when none was given.
constexpr const char* default_player_name = "Player";

// The check after a font or image load: 0 goes on; 103 ends the game with the out-of-memory
// message, 104 with "not found" and any other code with "is corrupted", naming the resource.
void check_load_result(f_display_platform* display, int result, const char* name);
// A PNG picture from the resource files in the display's format; any failure ends the game.
f_image* load_image(const char* name);
// The font's line height in pixels.
int line_height(f_font* font);
