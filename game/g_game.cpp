/*
 * Owns the game's global resources and routes every event the root window receives. The
 * constructor builds them in dependency order (trace, resource package, settings, display, root
 * window, fonts, images, course, sound, loaded settings) and then enters the menu. The destructor
 * first clears whichever screen is up, writes the player's choices back to the settings and saves
 * them, then frees the rest. root_callback sends each event to the menu, play, course end or
 * publishing code according to state_, and set_state traces every change.
 */
#include "g_game.h"

#include "f_display.h"
#include "f_event.h"
#include "f_font.h"
#include "f_image_png.h"
#include "f_message.h"
#include "f_process_platform.h"
#include "f_resource_package.h"
#include "f_sound.h"
#include "f_timer.h"
#include "f_window.h"
#include "f_window_button.h"
#include "g_commands.h"
#include "g_course.h"
#include "g_course_end.h"
#include "g_publishing.h"
#include "g_hole.h"
#include "g_menu.h"
#include "g_play.h"
#include "g_settings.h"
#include "g_sound_button.h"
#include "g_texts.h"
#include "g_trace.h"

f_display* game_display = nullptr;
f_window* game_root = nullptr;
f_sound* game_sound = nullptr;
g_settings* game_settings = nullptr;
f_font* font_large = nullptr;
f_font* font_medium = nullptr;
f_font* font_small = nullptr;
f_image* wide_button_image = nullptr;
f_image* button_image = nullptr;
f_image* sound_image = nullptr;
char player_name[21];
int player_character = 0;
int player_ball = 0;

g_state g_game::state_ = g_state::none;

namespace {

const char* const font_file = "SFMincedMeat.ttf";

// The effect files in slot order.
const char* const effect_files[] = {
    "sndclick.wav",   "sndclub.wav",      "sndhitobs.wav", "sndhitwater.wav", "sndhitsand.wav",
    "sndtunnelin.wav", "sndtunnelout.wav", "sndholed.wav",  "sndhittm.wav",
};
// The loading loop indexes this array by slot, so it must hold one file per slot.
static_assert(sizeof effect_files / sizeof effect_files[0] == sound_sample_slots);

f_font* load_font(int pixels)
{
    auto* font = new f_font(game_display);
    // A failed load goes to check_load_result, which reports it through fatal_error.
    check_load_result(game_display, font->load(font_file), font_file);
    font->set_pixel_size(pixels);
    return font;
}

template <class T>
void delete_and_clear(T*& object)
{
    delete object;
    object = nullptr;
}

// Marks the first frame of the menu in the trace: the frame clock's first tick composes and
// presents it right after its callbacks have run.
bool trace_first_frame(void*, int)
{
    g_trace::line("frame: first");
    // Returning false ends the timer, so the line is written once.
    return false;
}

} // namespace

g_game::g_game()
{
    g_trace::start();
    // Without the package every resource is looked for as a loose file.
    add_package("data.gpk");
    game_settings = new g_settings;

    game_display = new f_display(message_text(text_product), screen_width, screen_height);
    main_window_handle = game_display->main_window();
    // Refused full screen leaves the game in its window.
    game_display->set_fullscreen(true);
    // Every button press posts app_button_pressed, and handle_app answers it with the click sound.
    f_window_button::set_click_message(app_button_pressed);
    game_display->show();

    game_root = new f_window(game_display);
    game_root->set_callback(&g_game::root_callback);

    font_large = load_font(52);
    font_medium = load_font(24);
    font_small = load_font(14);

    wide_button_image = load_image("widebuttonbg.png");
    button_image = load_image("buttonbg.png");
    sound_image = load_image("sound.png");

    state_ = g_state::none;
    game_course.reset();

    game_sound = new f_sound(game_display);
    // Settings are loaded after the sound object exists, so the sound choice can be applied to it
    // at once.
    game_settings->load_settings();
    game_settings->get_player_name(player_name, sizeof player_name);
    player_character = game_settings->character_choice();
    player_ball = game_settings->ball_choice();
    game_sound->set_sound(game_settings->sound_choice());
    for (int slot = 0; slot < sound_sample_slots; ++slot)
        game_sound->load_sample(effect_files[slot], slot);

    g_menu::enter_menu();
    if (g_trace::enabled())
        add_timer(&trace_first_frame, nullptr);
}

g_game::~g_game()
{
    // Whichever screen is up goes first.
    g_course_end::clean_up_course_end();
    g_play::clean_up_play();
    g_menu::clean_up_menu();

    // The live player name, character, ball and sound state are written back so that they are
    // saved for the next run.
    if (game_settings != nullptr) {
        game_settings->set_player_name(player_name);
        game_settings->character = player_character;
        game_settings->ball = player_ball;
        game_settings->sound_enable = game_sound != nullptr && game_sound->sound_on() ? 1 : 0;
        game_settings->save_settings();
        delete_and_clear(game_settings);
    }
    delete_and_clear(sound_image);
    delete_and_clear(button_image);
    delete_and_clear(wide_button_image);
    delete_and_clear(font_small);
    delete_and_clear(font_medium);
    delete_and_clear(font_large);
    // The root window goes before the sound and before the display it was created on.
    delete_and_clear(game_root);
    delete_and_clear(game_sound);
    delete_and_clear(game_display);
    g_hole::delete_models();
    f_sound::shut_down();
    remove_packages();
    state_ = g_state::none;
}

bool g_game::root_callback(f_window*, int type, int x, int y, int data)
{
    switch (type) {
    case event_pointer_move:
    case event_button_down:
    case event_button_up:
    case event_pointer_leave: handle_pointer(type, x, y); break;
    case event_key_down: handle_key(data); break;
    case event_command: handle_command(data); break;
    case event_app: handle_app(data); break;
    // A destroyed window ends the message loop with code 0.
    case event_destroyed: request_quit(0); break;
    default: break;
    }
    // Every event counts as handled.
    return true;
}

void g_game::handle_pointer(int type, int x, int y)
{
    // Buttons take their own pointer events; what reaches the root aims, strikes or
    // dismisses the hole result and the score sheet.
    if (state_ == g_state::aiming)
        g_play::aim_pointer(type, x, y);
    else if ((state_ == g_state::hole_result || state_ == g_state::score_sheet) && type == event_button_down)
        g_play::handle_press();
}

void g_game::handle_key(int code)
{
    if (code != key_escape)
        return;
    // Posted rather than handled here, so that it passes the toolkit's input gate later.
    bool main_menu = state_ == g_state::menu && g_menu::current() != nullptr &&
                     g_menu::current()->panels().current() == g_menu_panels::main_menu;
    game_display->post_command(main_menu ? command_exit : command_main_menu);
}

void g_game::handle_command(int command)
{
    // The sound command works in every state but does nothing while no sound button exists.
    if (command == command_sound) {
        if (g_sound_button::button() == nullptr)
            return;
        g_trace::line("command: %d", command);
        g_sound_button::switch_sound();
        return;
    }
    if (state_ == g_state::menu && g_menu::is_menu_command(command)) {
        g_trace::line("command: %d", command);
        g_menu::handle_command(command);
        return;
    }
    // On the course end screen only main menu and publish are acted on; other commands are
    // dropped.
    if (state_ == g_state::course_end) {
        if (command == command_main_menu) {
            g_trace::line("command: %d", command);
            g_course_end::leave_course_end();
        } else if (command == command_publish) {
            g_trace::line("command: %d", command);
            g_publishing::start_publishing();
        }
        return;
    }
    // Every other command, outside the menu and the course end, goes to play.
    g_play::handle_command(command);
}

void g_game::handle_app(int value)
{
    if (value == app_button_pressed) {
        game_sound->play_sample(effect_click);
        return;
    }
    if (value == app_score_request_finished) {
        // A finished score request matters only while the course end screen is up; answers at
        // other times are dropped.
        if (state_ == g_state::course_end)
            g_publishing::publishing_done();
        return;
    }
    // Ball holed, ball at rest and ball sounds go to play.
    if (value != app_animations_finished) {
        g_play::handle_app(value);
        return;
    }
    // The state tells which fades have just ended: those starting play, those before quitting, or
    // those leaving the course end for the menu.
    switch (state_) {
    case g_state::starting_play: g_play::start_play(); break;
    case g_state::quitting:
        g_trace::line("quit");
        request_quit(0);
        break;
    case g_state::leaving_course_end:
        g_course_end::clean_up_course_end();
        g_menu::enter_menu();
        break;
    default: g_play::handle_app(value); break;
    }
}

void g_game::set_state(g_state state)
{
    // Setting the same state again writes no trace line.
    if (state == state_)
        return;
    state_ = state;
    g_trace::line("state: %s", state_name(state));
}

const char* g_game::state_name(g_state state)
{
    switch (state) {
    case g_state::none: return "none";
    case g_state::menu: return "menu";
    case g_state::starting_play: return "starting play";
    case g_state::quitting: return "quitting";
    case g_state::aiming: return "aiming";
    case g_state::ball_moving: return "ball moving";
    case g_state::hole_result: return "hole result";
    case g_state::score_sheet_opening: return "score sheet opening";
    case g_state::score_sheet: return "score sheet";
    case g_state::leaving_play: return "leaving play";
    case g_state::course_end: return "course end";
    case g_state::leaving_course_end: return "leaving course end";
    }
    // Reached only for a value outside the enumeration.
    return "unknown";
}

bool g_game::in_game(g_state state)
{
    // True for the six states from aiming through leaving play.
    switch (state) {
    case g_state::aiming:
    case g_state::ball_moving:
    case g_state::hole_result:
    case g_state::score_sheet_opening:
    case g_state::score_sheet:
    case g_state::leaving_play: return true;
    default: return false;
    }
}

// Out of memory is reported without a name; not found and every other failure name the file.
void check_load_result(f_display_platform* display, int result, const char* name)
{
    if (result == result_ok)
        return;
    if (result == result_out_of_memory)
        fatal_error(display, text_out_of_memory);
    if (result == result_not_found)
        fatal_error(display, text_not_found, name);
    fatal_error(display, text_corrupted, name);
}

f_image* load_image(const char* name)
{
    auto* image = new f_image_png(game_display);
    check_load_result(game_display, image->load(name), name);
    return image;
}

int line_height(f_font* font)
{
    int height = 0;
    // Turns the font's out-parameter form into a return value.
    font->line_height(&height);
    return height;
}
