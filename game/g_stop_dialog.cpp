/*
 * Builds and removes the stop question. open replaces any earlier dialog with a full-screen
 * blocker that takes the focus, then adds a box centred on the screen that slides down from above
 * while its fade runs. close slides the box past the bottom with the fade reversed. Escape on the
 * blocker posts the same resume command as the Play button.
 */
#include "g_stop_dialog.h"

#include "f_display.h"
#include "f_event.h"
#include "f_font.h"
#include "f_message.h"
#include "f_surface.h"
#include "f_window.h"
#include "f_window_button.h"
#include "g_commands.h"
#include "g_game.h"
#include "g_texts.h"
#include "g_widgets.h"

f_window* g_stop_dialog::blocker_ = nullptr;
f_window* g_stop_dialog::box_ = nullptr;

namespace {

constexpr int box_width = 500;
// Room in the box besides the question's height.
constexpr int box_extra_height = 104;
constexpr int question_top = 20;
constexpr int buttons_below_question = 44;
constexpr int backdrop_transparency = 80;
constexpr int slide_ms = 200;
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t magenta = 0xFF00FF;

} // namespace

bool g_stop_dialog::blocker_callback(f_window*, int type, int, int, int data)
{
    if (type == event_key_down && data == key_escape)
        game_display->post_command(command_resume);
    return true;
}

void g_stop_dialog::open_stop_dialog()
{
    delete_stop_dialog();
    blocker_ = new f_window(game_root, 0, 0, screen_width, screen_height, mode_opaque, 0);
    blocker_->set_callback(&g_stop_dialog::blocker_callback);
    blocker_->set_visible(true);
    blocker_->set_state(state_normal);
    blocker_->request_focus();

    const char* question = message_text(text_stop_course);
    int tw = 0;
    font_medium->measure(question, &tw);
    int th = line_height(font_medium);
    // The box is the question's line height plus 104 pixels, centred both ways on the screen.
    int height = th + box_extra_height;
    int x = (screen_width - box_width) / 2;
    int y = (screen_height - height) / 2;
    box_ = new f_window(game_root, x, y, box_width, height, mode_translucent, 256);
    auto* backdrop = new f_window(box_, 0, 0, box_width, height, mode_translucent, backdrop_transparency);
    backdrop->create_surface();
    backdrop->surface()->set_colour_key(game_display->map_colour(0));
    backdrop->surface()->clear();
    backdrop->surface()->set_colour_key(game_display->map_colour(magenta));
    backdrop->set_visible(true);
    g_widgets::label(box_, (box_width - tw) / 2, question_top, tw, th, mode_alpha_mapped, 0, font_medium, white,
                     question);
    int ls = g_widgets::small_width();
    // Main menu ends at x 225 and Play starts at 275, leaving a 50-pixel gap centred on the
    // 500-pixel box's middle at 250.
    g_widgets::small_button(box_, 225 - ls, th + buttons_below_question, text_main_menu, command_main_menu);
    g_widgets::small_button(box_, 275, th + buttons_below_question, text_play, command_resume);
    box_->set_visible(true);
    // Starting at y = -height puts the whole box above the screen; the fade from 256 to 0 runs
    // over the same 200 ms as the drop.
    box_->start_move(x, -height, x, y, 0, slide_ms);
    box_->start_fade(256, 0, 0, slide_ms);
}

void g_stop_dialog::close_stop_dialog()
{
    if (box_ == nullptr)
        return;
    box_->start_move(box_->x(), box_->y(), box_->x(), screen_height, 0, slide_ms);
    box_->start_fade(0, 256, 0, slide_ms);
}

void g_stop_dialog::delete_stop_dialog()
{
    // The box goes before the blocker; both pointers are reset, so exists() turns false and a
    // later open starts fresh.
    delete box_;
    box_ = nullptr;
    delete blocker_;
    blocker_ = nullptr;
}
