/*
 * Runs the menu screen as one instance reached through the static menu_ pointer. enter_menu
 * creates it, shows the main panel, restarts the title music and starts the background scrolling.
 * handle_command turns menu commands into panel switches and into settings in game_course and the
 * player globals. leave runs the exit animations and is reached through leave_menu, start or the
 * exit command. clean_up_menu then deletes the instance, and any later command is ignored.
 */
#include "g_menu.h"

#include <cstdio>

#include "f_font.h"
#include "f_image.h"
#include "f_message.h"
#include "f_sound.h"
#include "f_window.h"
#include "f_window_image.h"
#include "f_window_text.h"
#include "g_commands.h"
#include "g_course.h"
#include "g_game.h"
#include "g_setup_panels.h"
#include "g_sound_button.h"
#include "g_texts.h"
#include "g_title_background.h"

// Null whenever no menu exists; enter_menu asserts this before creating one, so only one menu is
// ever live.
g_menu* g_menu::menu_ = nullptr;

namespace {

constexpr int logo_top = 30;
constexpr int caption_top = 10;
constexpr std::uint32_t caption_colour = 0xF8F8FF;
constexpr int background_fade_ms = 200;
constexpr int appear_delay_ms = 200;
constexpr int appear_ms = 500;
constexpr int leave_ms = 500;
// The background waits out the 500 ms fades of the logo and the caption, then takes 200 ms of its
// own, so the whole exit lasts 700 ms.
constexpr int background_leave_delay_ms = 500;
constexpr int background_leave_ms = 200;

} // namespace

// panels_ is declared after container_, so it is built with a container that already exists.
g_menu::g_menu()
    : background_(g_title_background::create()),
      container_(new f_window(game_root, 0, 0, screen_width, screen_height, mode_opaque, 0)), panels_(container_)
{
    background_->set_fade_colour(0);
    background_->start_fade(256, 0, 0, background_fade_ms);

    f_image* logo = load_image("logo.png");
    int w = logo->width();
    int h = logo->height();
    // Centred horizontally: x = (screen_width - w) / 2.
    logo_ = new f_window_image(container_, (screen_width - w) / 2, logo_top, w, h, mode_translucent, 256);
    logo_->set_image(logo);
    delete logo;
    logo_->start_fade(256, 0, appear_delay_ms, appear_ms);
    logo_->set_visible(true);

    const char* version = message_text(text_version);
    int tw = 0;
    font_small->measure(version, &tw);
    int lh = line_height(font_small);
    int x = (screen_width - tw) / 2;
    // Starts one line height above the top edge, out of view, then drops to y = 10 at the same
    // time as the logo fades in.
    caption_ = new f_window_text(container_, x, -lh, tw, lh, mode_alpha_mapped, 256);
    caption_->set_font(font_small);
    caption_->set_text_colour(caption_colour);
    caption_->set_text(version);
    caption_->start_move(x, -lh, x, caption_top, appear_delay_ms, appear_ms);
    caption_->start_fade(256, 0, appear_delay_ms, appear_ms);
    caption_->set_visible(true);

    // Only the main menu is built here; show_panel asserts that it is never the one built on
    // demand.
    panels_.build(g_menu_panels::main_menu);
}

g_menu::~g_menu()
{
    // The sound button was shown in this menu's container, so it is dealt with before the
    // container goes.
    g_sound_button::delete_sound_button();
    // The logo, the caption and every panel that was built go with the container.
    delete container_;
    // The global background pointer is cleared and the scrolling stopped before the window is
    // deleted, so neither refers to a deleted window.
    if (background_ != nullptr) {
        g_title_background::menu_background = nullptr;
        g_title_background::stop_scrolling();
        delete background_;
    }
}

void g_menu::enter_menu()
{
    F_ASSERT(menu_ == nullptr);
    g_game::set_state(g_state::menu);
    // Every entry to the menu starts again from course A.
    game_course.course = g_course::course_a;
    menu_ = new g_menu;
    g_sound_button::show_sound_button(menu_->container_);
    // With no current panel yet, this only slides the main menu in.
    menu_->panels_.show_panel(g_menu_panels::main_menu);
    // A missing module leaves the menu silent.
    game_sound->stop_music();
    game_sound->play_music("title.xm");
    menu_->background_->set_visible(true);
    menu_->container_->set_visible(true);
    g_title_background::menu_background = menu_->background_;
    g_title_background::start_scrolling();
}

void g_menu::leave_menu()
{
    if (menu_ != nullptr)
        menu_->leave();
}

void g_menu::leave()
{
    // Passing none slides the current panel out without bringing in another.
    panels_.show_panel(g_menu_panels::none);
    logo_->start_fade(0, 256, 0, leave_ms);
    // The caption rises back to y = -height, above the screen, where it started.
    caption_->start_move(caption_->x(), caption_->y(), caption_->x(), -caption_->height(), 0, leave_ms);
    caption_->start_fade(0, 256, 0, leave_ms);
    background_->start_fade(0, 256, background_leave_delay_ms, background_leave_ms);
    g_sound_button::hide_sound_button();
}

void g_menu::clean_up_menu()
{
    delete menu_;
    menu_ = nullptr;
}

void g_menu::choose_course(int course)
{
    game_course.course = course;
    // Course play goes on to the range choice, while practice goes to the grid of holes 1-9.
    panels_.show_panel(game_course.course_play ? g_menu_panels::course_range : g_menu_panels::practice_holes_1_9);
}

void g_menu::start(int command)
{
    if (command == command_start_course) {
        // The set-up panels exist only once panels 6 and 7 have been built, so the name is taken
        // only when they are there.
        if (g_setup_panels* setup = panels_.setup())
            setup->take_name();
        // An empty name falls back to the default; snprintf truncates to the buffer's size.
        if (player_name[0] == 0)
            std::snprintf(player_name, sizeof player_name, "%s", default_player_name);
        game_course.start_course();
    } else {
        game_course.start_practice();
    }
    // The state is set before the exit animation starts, so the game knows what follows once the
    // animations have finished.
    g_game::set_state(g_state::starting_play);
    leave();
}

bool g_menu::is_menu_command(int command)
{
    switch (command) {
    case command_practice:
    case command_holes_10_18:
    case command_play_course:
    case command_credits:
    case command_exit:
    case command_start_practice:
    case command_course_a:
    case command_course_b:
    case command_random_course:
    case command_first_nine:
    case command_last_nine:
    case command_all_holes:
    case command_male:
    case command_female:
    case command_ball_normal:
    case command_ball_light:
    case command_ball_heavy:
    case command_start_course:
    case command_main_menu: return true;
    default: return command >= command_first_practice_hole && command <= command_last_practice_hole;
    }
}

void g_menu::handle_command(int command)
{
    // Commands that arrive after clean_up_menu, or before enter_menu, do nothing.
    if (menu_ == nullptr)
        return;
    g_menu_panels& panels = menu_->panels_;
    g_setup_panels* setup = panels.setup();
    switch (command) {
    case command_practice:
        game_course.course_play = false;
        panels.show_panel(g_menu_panels::practice_course);
        break;
    case command_holes_10_18: panels.show_panel(g_menu_panels::practice_holes_10_18); break;
    case command_play_course:
        game_course.course_play = true;
        panels.show_panel(g_menu_panels::course_play_course);
        break;
    case command_credits: panels.show_panel(g_menu_panels::credits); break;
    case command_course_a: menu_->choose_course(g_course::course_a); break;
    case command_course_b: menu_->choose_course(g_course::course_b); break;
    case command_random_course: menu_->choose_course(g_course::course_random); break;
    case command_first_nine:
    case command_last_nine:
    case command_all_holes:
        // The range is stored as the command value itself.
        game_course.range = command;
        panels.show_panel(g_menu_panels::course_setup);
        break;
    case command_male:
    case command_female:
        // The character index is the command's offset from command_male.
        player_character = command - command_male;
        if (setup != nullptr)
            setup->show_character(player_character);
        break;
    case command_ball_normal:
    case command_ball_light:
    case command_ball_heavy:
        player_ball = command - command_ball_normal;
        if (setup != nullptr)
            setup->show_ball(player_ball);
        break;
    case command_start_practice:
    case command_start_course: menu_->start(command); break;
    case command_main_menu:
        // The name is taken before going back to the main menu, so a name already typed is kept.
        if (setup != nullptr)
            setup->take_name();
        panels.show_panel(g_menu_panels::main_menu);
        break;
    case command_exit:
        menu_->leave();
        g_game::set_state(g_state::quitting);
        break;
    default:
        if (command >= command_first_practice_hole && command <= command_last_practice_hole) {
            // Inverse of the button numbering: command_first_practice_hole gives hole 1, and
            // command_first_practice_hole + 9 gives hole 10.
            game_course.hole = command - (command_first_practice_hole - 1);
            panels.show_panel(g_menu_panels::practice_setup);
        }
        break;
    }
}
