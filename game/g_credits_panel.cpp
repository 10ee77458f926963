/*
 * Fills a given panel with the credits: a translucent dark box, then role and name labels in pairs
 * down the box, then a centred button that posts the main menu command. Each window is created as
 * a child of panel, the box before the labels.
 */
#include "g_credits_panel.h"

#include "f_display.h"
#include "f_message.h"
#include "f_surface.h"
#include "f_window.h"
#include "g_commands.h"
#include "g_game.h"
#include "g_texts.h"
#include "g_widgets.h"

namespace {

constexpr int box_x = 165;
constexpr int box_y = 300;
constexpr int box_width = 490;
constexpr int box_height = 215;
constexpr int box_transparency = 150;
constexpr int text_x = 180;
constexpr int text_top = 315;
constexpr int text_width = 500;
constexpr int back_row = 526;
constexpr std::uint32_t role_colour = 0xE8BCD1;
constexpr std::uint32_t name_colour = 0xFFFFFF;

// Role and name, in the order shown.
const int lines[][2] = {
    {text_programmed_by, text_programmer},
    {text_graphics_by, text_designer},
    {text_music_by, text_composer},
};

} // namespace

void g_credits_panel::build(f_window* panel)
{
    auto* box = new f_window(panel, box_x, box_y, box_width, box_height, mode_translucent, box_transparency);
    box->create_surface();
    // Cleared with black as its key, the surface is black; then black stops being the key.
    box->surface()->set_colour_key(game_display->map_colour(0));
    box->surface()->clear();
    box->surface()->set_colour_key(game_display->map_colour(0xFF00FF));
    box->set_visible(true);

    int h14 = line_height(font_small);
    int h24 = line_height(font_medium);
    int y = text_top;
    // Each pair moves y down by one small line and two medium lines, which leaves a blank medium
    // line between pairs; with heights 16 and 28 a pair takes 72 pixels, and the three pairs take
    // 216.
    for (const auto& line : lines) {
        g_widgets::label(panel, text_x, y, text_width, h14, mode_alpha_mapped, g_widgets::panel_transparency,
                         font_small, role_colour, message_text(line[0]));
        y += h14;
        g_widgets::label(panel, text_x, y, text_width, h24, mode_alpha_mapped, g_widgets::panel_transparency,
                         font_medium, name_colour, message_text(line[1]));
        y += 2 * h24;
    }
    g_widgets::centred_button(panel, back_row, text_main_menu, command_main_menu);
}
