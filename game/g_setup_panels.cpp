/*
 * Lays out the two set-up panels and keeps their buttons in step. The constructor fills the
 * practice panel from a fixed top, and fills the course panel below its name label and field. fill
 * places the character row, the ball row and the start and main-menu buttons down one centred
 * column. show_character and show_ball latch the matching button in both panels' arrays at once,
 * and take_name copies the field's text back into the player name.
 */
#include "g_setup_panels.h"

#include <cstdio>

#include "f_event.h"
#include "f_font.h"
#include "f_message.h"
#include "f_window_button.h"
#include "f_window_edit.h"
#include "f_window_text.h"
#include "g_commands.h"
#include "g_game.h"
#include "g_texts.h"
#include "g_widgets.h"

namespace {

constexpr int column_width = 300;
// Centres the 300-pixel column on the screen; every widget of both panels starts at this x.
constexpr int left = (screen_width - column_width) / 2;
constexpr int name_label_top = 310;
constexpr int name_label_height = 20;
constexpr int name_field_gap = 4;
constexpr int practice_top = 330;
constexpr int label_width = 200;
constexpr int button_gap = 8;
constexpr int row_advance = 50;
constexpr int last_row_gap = 24;
constexpr int name_max_length = 9;
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t field_normal = 0x4C092A;
constexpr std::uint32_t field_highlight = 0x772B4E;

const int character_texts[2] = {text_male, text_female};
const int ball_texts[3] = {text_normal, text_light, text_heavy};

// Button j of a row sits j steps of one small button width plus 8 pixels right of the column's
// left edge, and starts latched when it stands for the current choice.
f_window_button* latching_button(f_window* panel, int j, int y, int text, int command, bool latched)
{
    f_window_button* b =
        g_widgets::small_button(panel, left + j * (g_widgets::small_width() + button_gap), y, text, command);
    b->set_kind(f_window_button::kind_latching);
    b->set_latched(latched);
    return b;
}

} // namespace

g_setup_panels::g_setup_panels(f_window* practice_panel, f_window* course_panel)
{
    fill(practice_panel, practice, practice_top);

    int h14 = line_height(font_small);
    int h24 = line_height(font_medium);
    g_widgets::label(course_panel, left, name_label_top, column_width, name_label_height, mode_alpha_mapped,
                     g_widgets::panel_transparency, font_small, white, message_text(text_enter_name));
    // The default goes into the player name before the field takes its text, so the field opens
    // with it rather than empty.
    if (player_name[0] == 0)
        std::snprintf(player_name, sizeof player_name, "%s", default_player_name);
    name_ = new f_window_edit(course_panel, left, name_label_top + name_field_gap + h14, column_width,
                              h24 + name_field_gap, mode_translucent, g_widgets::panel_transparency);
    name_->set_font(font_medium);
    name_->set_text_colour(white);
    name_->set_background_colours(field_normal, field_highlight);
    name_->set_max_length(name_max_length);
    name_->set_text(player_name);
    name_->set_callback(&g_setup_panels::name_field_callback);
    name_->set_visible(true);
    // The field starts at 314 + h14 and is h24 + 4 high, so this y leaves 8 pixels between the
    // field's bottom and the character label.
    fill(course_panel, course, name_label_top + name_field_gap + h14 + h24 + 12);
}

void g_setup_panels::fill(f_window* panel, int which, int y)
{
    int h14 = line_height(font_small);
    int h24 = line_height(font_medium);
    g_widgets::label(panel, left, y, label_width, h24, mode_alpha_mapped, g_widgets::panel_transparency, font_small,
                     white, message_text(text_character));
    y += h14 + 4;
    // The command is command_male plus the index, so the command's index and the latch test
    // against player_character use the same numbering.
    for (int j = 0; j < 2; ++j)
        character_[which][j] =
            latching_button(panel, j, y, character_texts[j], command_male + j, player_character == j);
    y += row_advance;
    g_widgets::label(panel, left, y, label_width, h24, mode_alpha_mapped, g_widgets::panel_transparency, font_small,
                     white, message_text(text_ball));
    y += h14 + 4;
    for (int j = 0; j < 3; ++j)
        ball_[which][j] = latching_button(panel, j, y, ball_texts[j], command_ball_normal + j, player_ball == j);
    // The start buttons sit row_advance plus 24 pixels, 74 in all, below the ball row's top.
    y += row_advance + last_row_gap;
    if (which == practice)
        g_widgets::wide_button(panel, left, y, text_practice_hole, command_start_practice);
    else
        g_widgets::wide_button(panel, left, y, text_start_playing, command_start_course);
    g_widgets::wide_button(panel, left + g_widgets::wide_width() + button_gap, y, text_main_menu, command_main_menu);
}

void g_setup_panels::show_character(int character)
{
    // character_ has one row per panel, so both panels change together; a character outside 0 and
    // 1 releases every button.
    for (auto& buttons : character_)
        for (int j = 0; j < 2; ++j)
            buttons[j]->set_latched(j == character);
}

void g_setup_panels::show_ball(int ball)
{
    for (auto& buttons : ball_)
        for (int j = 0; j < 3; ++j)
            buttons[j]->set_latched(j == ball);
}

void g_setup_panels::take_name() const
{
    std::snprintf(player_name, sizeof player_name, "%.20s", name_->text());
}

// Keys go to the focus window only: while the field has the focus, Escape still leaves the
// panel as it does everywhere else in the menu. Every other event is the field's own; the
// true result keeps the field accepting the focus.
bool g_setup_panels::name_field_callback(f_window* window, int type, int x, int y, int data)
{
    if (type == event_key_down && data == key_escape)
        g_game::root_callback(window, type, x, y, data);
    return true;
}
