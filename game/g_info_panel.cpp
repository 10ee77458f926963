/*
 * Builds the in-game information panel from "infobg.png": a translucent image window in the root
 * window holding three medium-font labels for the hole, the par and the strokes. The constructor
 * places the window just left of the screen. appear slides it to x = 50 while fading it in,
 * fade_out fades it back without moving it, and show_strokes rewrites only the strokes label.
 */
#include "g_info_panel.h"

#include "f_font.h"
#include "f_image.h"
#include "f_message.h"
#include "f_window_image.h"
#include "f_window_text.h"
#include "g_game.h"
#include "g_texts.h"

namespace {

constexpr int top = 50;
constexpr int shown_left = 50;
// appear fades the panel from 256 to this level and fade_out from this level back to 256, so the
// two animations meet at the same value.
constexpr int panel_transparency = 100;
constexpr std::uint32_t text_colour = 0xF8F8FF;

// A label in the medium font, created opaque and then drawn through its alpha map.
f_window_text* label(f_window_image* panel, int x, int y, int width)
{
    auto* t = new f_window_text(panel, x, y, width, line_height(font_medium), mode_translucent, 0);
    t->set_font(font_medium);
    t->set_text_colour(text_colour);
    t->set_mode(mode_alpha_mapped);
    t->set_visible(true);
    return t;
}

} // namespace

g_info_panel::g_info_panel(int hole, int par)
{
    f_image* image = load_image("infobg.png");
    int iw = image->width();
    int ih = image->height();
    // With x = -iw the whole panel starts just past the left edge, which is the start point appear
    // slides it from.
    window_ = new f_window_image(game_root, -iw, top, iw, ih, mode_translucent, 256);
    window_->set_image(image);
    delete image;
    int h24 = line_height(font_medium);
    hole_ = label(window_, 50, 8, iw - 60);
    hole_->set_text_format(message_text(text_hole), hole);
    // The par label sits two line heights plus 16 pixels above the panel's bottom and the strokes
    // label one line height plus 8 above it, so both keep their place for any image height.
    par_ = label(window_, 55, ih - 2 * h24 - 16, iw - 90);
    par_->set_text_format(message_text(text_par), par);
    strokes_ = label(window_, 20, ih - h24 - 8, iw - 20);
    // Gives the strokes label its text from the start, before any stroke is counted.
    show_strokes(0);
}

g_info_panel::~g_info_panel()
{
    // The labels go with the panel.
    delete window_;
}

g_view::box g_info_panel::shown_box() const
{
    // Right and bottom are the left and top plus the window's size, matching the place appear
    // slides the panel to.
    return {shown_left, top, shown_left + window_->width(), top + window_->height()};
}

void g_info_panel::appear(int duration)
{
    // Moves from (-width, top) to (50, top) with no delay, while the fade of the same duration
    // runs alongside.
    window_->start_move(-window_->width(), top, shown_left, top, 0, duration);
    window_->start_fade(256, panel_transparency, 0, duration);
    window_->set_visible(true);
}

void g_info_panel::fade_out(int duration)
{
    window_->start_fade(panel_transparency, 256, 0, duration);
}

void g_info_panel::show_strokes(int strokes)
{
    strokes_->set_text_format(message_text(text_strokes), strokes);
}
