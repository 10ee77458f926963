/*
 * Keeps at most one result banner, a text window centred on the game root, in static state that
 * its functions share. show_banner first removes any earlier banner together with its timer, then
 * creates the window, starts its fade and registers banner_step. banner_step counts frame-clock
 * calls down; on the last call it posts the score command and returns false.
 */
#include "g_banner.h"

#include "f_display.h"
#include "f_font.h"
#include "f_message.h"
#include "f_timer.h"
#include "f_window_text.h"
#include "g_commands.h"
#include "g_game.h"
#include "g_texts.h"
#include "g_trace.h"

f_window_text* g_banner::banner_ = nullptr;
int g_banner::countdown_ = 0;

namespace {

constexpr std::uint32_t banner_colour = 0xF8F8FF;
constexpr int fade_ms = 200;
// Strokes over par that are named; the hole ends at the latest with par + 6.
constexpr int worst_named = 6;
constexpr int best_named = -3;

} // namespace

// A single stroke is a hole in one whatever the par; otherwise the index is offset by strokes
// minus par, e.g. 2 strokes on par 4 give text_result_par - 2, and 11 strokes on par 4 (7 over)
// give text_too_many_strokes.
int g_banner::result_index(int strokes, int par)
{
    if (strokes <= 1)
        return text_hole_in_one;
    int d = strokes - par;
    if (d > worst_named)
        return text_too_many_strokes;
    if (d < best_named)
        return text_far_under_par;
    return text_result_par + d;
}

void g_banner::show_banner(int index)
{
    remove_banner();
    const char* text = message_text(index);
    int tw = 0;
    font_large->measure(text, &tw);
    int lh = line_height(font_large);
    // Centred on screen from the measured text width and the font's line height.
    banner_ = new f_window_text(game_root, (screen_width - tw) / 2, (screen_height - lh) / 2, tw, lh,
                                mode_alpha_mapped, 256);
    banner_->set_font(font_large);
    banner_->set_text_colour(banner_colour);
    banner_->set_text(text);
    banner_->set_visible(true);
    banner_->start_fade(256, 0, 0, fade_ms);
    g_trace::line("banner: %s", text);
    countdown_ = countdown_start;
    add_timer(&g_banner::banner_step, nullptr);
}

void g_banner::remove_banner()
{
    // The timer goes first, so banner_step cannot post the score for a banner that is already
    // gone.
    remove_timer(&g_banner::banner_step, nullptr);
    delete banner_;
    banner_ = nullptr;
}

bool g_banner::banner_step(void*, int)
{
    if (countdown_ > 0)
        --countdown_;
    // Starting from 150, this returns true 149 times and posts on the 150th call.
    if (countdown_ > 0)
        return true;
    game_display->post_command(command_show_score);
    return false;
}
