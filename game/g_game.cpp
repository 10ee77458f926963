#include "g_game.h"

#include "f_display.h"
#include "f_message.h"
#include "f_resource_package.h"
#include "f_sound.h"
#include "g_settings.h"

f_display* game_display = nullptr;
f_sound* game_sound = nullptr;
g_settings* game_settings = nullptr;
char player_name[21];
int player_character = 0;
int player_ball = 0;

namespace {

// The effect files in slot order.
const char* const effect_files[] = {
    "sndclick.wav",   "sndclub.wav",      "sndhitobs.wav", "sndhitwater.wav", "sndhitsand.wav",
    "sndtunnelin.wav", "sndtunnelout.wav", "sndholed.wav",  "sndhittm.wav",
};
static_assert(sizeof effect_files / sizeof effect_files[0] == sound_sample_slots);

} // namespace

g_game::g_game()
{
    // Without the package every resource is looked for as a loose file.
    add_package("data.gpk");
    game_settings = new g_settings;

    game_display = new f_display(message_text(16), 800, 600);
    main_window_handle = game_display->main_window();
    // Refused full screen leaves the game in its window.
    game_display->set_fullscreen(true);

    game_display->show();

    game_sound = new f_sound(game_display);
    game_settings->load_settings();
    game_settings->get_player_name(player_name, sizeof player_name);
    player_character = game_settings->character_choice();
    player_ball = game_settings->ball_choice();
    game_sound->set_sound(game_settings->sound_choice());
    for (int slot = 0; slot < sound_sample_slots; ++slot)
        game_sound->load_sample(effect_files[slot], slot);
}

g_game::~g_game()
{
    if (game_settings != nullptr) {
        game_settings->set_player_name(player_name);
        game_settings->character = player_character;
        game_settings->ball = player_ball;
        game_settings->sound_enable = game_sound != nullptr && game_sound->sound_on() ? 1 : 0;
        game_settings->save_settings();
        delete game_settings;
        game_settings = nullptr;
    }
    delete game_sound;
    game_sound = nullptr;

    delete game_display;
    game_display = nullptr;
    f_sound::shut_down();
}

void check_load_result(f_display_platform* display, int result, const char* name)
{
    if (result == result_ok)
        return;
    if (result == result_out_of_memory)
        fatal_error(display, 1);
    if (result == result_not_found)
        fatal_error(display, 5, name);
    fatal_error(display, 8, name);
}
