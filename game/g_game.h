#pragma once

#include "f_object.h"

class g_settings;

// The one game object: its constructor builds every long-lived object in a fixed order,
// its destructor tears them down in the reverse order.
class g_game : public f_object {
public:
    g_game();
    ~g_game() override;
};

// The persisted settings: created by the game object, loaded at start, saved at exit.
extern g_settings* game_settings;

// The player's choices as the game uses them, taken over from the settings at start.
extern char player_name[21];
extern int player_character;
extern int player_ball;
