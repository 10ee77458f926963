#pragma once

#include "f_object.h"

class f_display_platform;
class f_sound;
class g_settings;
class f_display;

// The one game object: its constructor builds every long-lived object in a fixed order,
// its destructor tears them down in the reverse order. Construction: package, settings,
// display (and main window handle), full screen, click message 7, show, root window with
// root_callback, fonts 52/24/14, images, game state, sound system, settings loaded and taken
// over, nine effects, title screen. Destruction: screens, settings saved, images, fonts, root
// window, sound system, display, the hole view's models, sound library shut down.
class g_game : public f_object {
public:
    g_game();
    ~g_game() override;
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

// The sound system: created by the game object; the library ends after it is deleted.
extern f_sound* game_sound;
// The persisted settings: created by the game object, loaded at start, saved at exit.
extern g_settings* game_settings;

// The player's choices as the game uses them, taken over from the settings at start.
extern char player_name[21];
extern int player_character;
extern int player_ball;

// The check after a font or image load: 0 goes on; 103 ends the game with the out-of-memory
// message, 104 with "not found" and any other code with "is corrupted", naming the resource.
void check_load_result(f_display_platform* display, int result, const char* name);

// The game's display, 800 x 600; null outside the game object's life.
extern f_display* game_display;
