/*
 * Keeps the single sound button. show replaces any earlier one with a new button placed just past
 * the right edge and slides it in; hide slides it back out without deleting it. switch_sound flips
 * the sound and the latch together.
 */
#include "g_sound_button.h"

#include "f_image.h"
#include "f_sound.h"
#include "f_window_button.h"
#include "g_commands.h"
#include "g_game.h"
#include "g_widgets.h"

f_window_button* g_sound_button::button_ = nullptr;

namespace {

constexpr int top = 50;
constexpr int margin = 50;
constexpr int slide_ms = 200;

int shown_x(int width)
{
    // The button's right edge rests 50 pixels inside the screen's right edge.
    return screen_width - width - margin;
}

} // namespace

void g_sound_button::show_sound_button(f_window* parent)
{
    delete_sound_button();
    int width = sound_image->width();
    button_ = new f_window_button(parent, screen_width, top, width, g_widgets::button_height, mode_translucent,
                                  g_widgets::panel_transparency);
    button_->set_kind(f_window_button::kind_latching);
    button_->set_command(command_sound);
    button_->set_image(sound_image);
    button_->set_visible(true);
    button_->set_latched(!game_sound->sound_on());
    button_->start_move(screen_width, top, shown_x(width), top, 0, slide_ms);
}

void g_sound_button::hide_sound_button()
{
    if (button_ == nullptr)
        return;
    button_->start_move(shown_x(button_->width()), top, screen_width, top, 0, slide_ms);
}

g_view::box g_sound_button::shown_box()
{
    if (button_ == nullptr)
        return {0, 0, 0, 0};
    int x = shown_x(button_->width());
    return {x, top, x + button_->width(), top + button_->height()};
}

void g_sound_button::delete_sound_button()
{
    delete button_;
    button_ = nullptr;
}

void g_sound_button::switch_sound()
{
    if (button_ == nullptr)
        return;
    bool on = game_sound->sound_on();
    game_sound->set_sound(!on);
    // The latch takes the old state: sound that was on is now off, so the button latches.
    button_->set_latched(on);
}
