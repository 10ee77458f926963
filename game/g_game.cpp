#include "g_game.h"

#include "f_resource_package.h"
#include "g_settings.h"

g_settings* game_settings = nullptr;
char player_name[21];
int player_character = 0;
int player_ball = 0;

g_game::g_game()
{
    // Without the package every resource is looked for as a loose file.
    add_package("data.gpk");
    game_settings = new g_settings;

    game_settings->load_settings();
    game_settings->get_player_name(player_name, sizeof player_name);
    player_character = game_settings->character_choice();
    player_ball = game_settings->ball_choice();
}

g_game::~g_game()
{
    if (game_settings != nullptr) {
        game_settings->set_player_name(player_name);
        game_settings->character = player_character;
        game_settings->ball = player_ball;
        game_settings->save_settings();
        delete game_settings;
        game_settings = nullptr;
    }
}
