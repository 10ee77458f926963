/*
 * Builds the game's buttons and text labels with shared settings. Every button goes through one
 * private builder that picks the wide or small face image and sets the small font, white text and
 * the message's text. The width helpers read the face images, so sizes follow the loaded art, and
 * centred_x places a wide button in the middle of the screen.
 */
#include "g_widgets.h"

#include "f_image.h"
#include "f_message.h"
#include "f_window_button.h"
#include "f_window_text.h"
#include "g_game.h"

namespace {

constexpr std::uint32_t white = 0xFFFFFF;

} // namespace

int g_widgets::wide_width()
{
    return wide_button_image->width();
}

int g_widgets::small_width()
{
    return button_image->width();
}

int g_widgets::centred_x()
{
    // Left edge that centres a wide face: with a screen 800 wide and a 300-wide image, (800 - 300)
    // / 2 = 250; integer division drops any half pixel.
    return (screen_width - wide_width()) / 2;
}

f_window_button* g_widgets::button(f_window* parent, int x, int y, int width, int message, int command, bool wide)
{
    auto* b = new f_window_button(parent, x, y, width, button_height, mode_translucent, panel_transparency);
    // The width is passed separately from the face, so a caller of button must give the width that
    // matches the chosen image; wide_button and small_button both do so.
    b->set_image(wide ? wide_button_image : button_image);
    b->set_font(font_small);
    b->set_text_colour(white);
    b->set_text(message_text(message));
    b->set_command(command);
    b->set_visible(true);
    return b;
}

f_window_button* g_widgets::wide_button(f_window* parent, int x, int y, int message, int command)
{
    return button(parent, x, y, wide_width(), message, command, true);
}

f_window_button* g_widgets::small_button(f_window* parent, int x, int y, int message, int command)
{
    return button(parent, x, y, small_width(), message, command, false);
}

f_window_button* g_widgets::centred_button(f_window* parent, int y, int message, int command)
{
    return wide_button(parent, centred_x(), y, message, command);
}

f_window_text* g_widgets::label(f_window* parent, int x, int y, int width, int height, int mode, int transparency,
                                f_font* font, std::uint32_t colour, const char* text)
{
    auto* t = new f_window_text(parent, x, y, width, height, mode, transparency);
    t->set_font(font);
    t->set_text_colour(colour);
    t->set_text(text);
    t->set_visible(true);
    return t;
}
