/*
 * Builds, fades in and later tears down the screen shown after a course, keeping its windows in
 * static pointers that the accessors hand to publishing and the game. show_course_end formats the
 * totals into text, lays one label per line, then the buttons and an empty status label.
 * leave_course_end sets the leaving state and starts the fades out, and the game calls
 * clean_up_course_end once the animations have finished. Clean-up also stops the title background
 * scrolling that show_course_end started.
 */
#include "g_course_end.h"

#include <cstdio>
#include <cstring>

#include "f_image.h"
#include "f_message.h"
#include "f_window.h"
#include "f_window_image.h"
#include "f_window_text.h"
#include "g_commands.h"
#include "g_course.h"
#include "g_game.h"
#include "g_publishing.h"
#include "g_settings.h"
#include "g_texts.h"
#include "g_title_background.h"
#include "g_widgets.h"

f_window* g_course_end::background_ = nullptr;
f_window_image* g_course_end::screen_ = nullptr;
f_window_text* g_course_end::status_ = nullptr;
f_window_button* g_course_end::publish_button_ = nullptr;

namespace {

constexpr int text_left = 260;
constexpr int text_top = 250;
constexpr int buttons_gap = 24;
constexpr int status_gap = 64;
constexpr int button_gap = 8;
constexpr int fade_ms = 200;
constexpr int screen_delay_ms = 200;
constexpr std::uint32_t white = 0xFFFFFF;

} // namespace

void g_course_end::show_course_end()
{
    background_ = g_title_background::create();
    f_image* image = load_image("endcoursebg.png");
    screen_ = new f_window_image(game_root, 0, 0, image->width(), image->height(), mode_translucent, 256);
    screen_->set_image(image);
    delete image;

    F_ASSERT(game_course.par_total != 0);
    bool publishable = game_course.course != g_course::course_random;
    char text[1024];
    // The invitation to publish names the score server of the settings.
    std::snprintf(text, sizeof text, message_text(publishable ? text_course_end_publish : text_course_end),
                  game_course.par_total, game_course.score_total, game_settings->score_server);

    int h14 = line_height(font_small);
    int y = text_top;
    const char* line = text;
    // Splits the text at each newline into one label per line, h14 apart; "A", newline, "B" gives
    // labels at text_top and text_top + h14. Lines longer than max_text are cut.
    for (;;) {
        const char* end = std::strchr(line, '\n');
        std::size_t length = end != nullptr ? static_cast<std::size_t>(end - line) : std::strlen(line);
        char one[f_window_text::max_text + 1];
        std::snprintf(one, sizeof one, "%.*s", static_cast<int>(length), line);
        g_widgets::label(screen_, text_left, y, screen_width - text_left, h14, mode_alpha_mapped, 0, font_small, white,
                         one);
        y += h14;
        if (end == nullptr)
            break;
        line = end + 1;
    }

    y += buttons_gap;
    // Only courses A and B get the publish button; on the random course its place stays empty.
    publish_button_ =
        publishable ? g_widgets::wide_button(screen_, text_left, y, text_publish_score, command_publish) : nullptr;
    // Placed one wide button width and a gap to the right, whether or not the publish button is
    // there.
    g_widgets::wide_button(screen_, text_left + g_widgets::wide_width() + button_gap, y, text_main_menu,
                           command_main_menu);
    y += status_gap;
    status_ = g_widgets::label(screen_, text_left, y, screen_width - text_left, h14, mode_alpha_mapped, 0, font_small,
                               white, "");

    // The background fades at once and the screen after 200 ms, so the screen comes in over it.
    background_->set_fade_colour(0);
    background_->start_fade(256, 0, 0, fade_ms);
    background_->set_visible(true);
    screen_->start_fade(256, 0, screen_delay_ms, fade_ms);
    screen_->set_visible(true);
    g_title_background::course_end_background = background_;
    g_title_background::start_scrolling();
}

void g_course_end::leave_course_end()
{
    g_game::set_state(g_state::leaving_course_end);
    // Fading out reverses that order: the screen first, then the background 200 ms later.
    screen_->start_fade(0, 256, 0, fade_ms);
    background_->start_fade(0, 256, screen_delay_ms, fade_ms);
}

void g_course_end::clean_up_course_end()
{
    // A request still running is let go: its answer has no screen to go to.
    g_publishing::abandon();
    // The screen's labels and buttons go with it.
    delete screen_;
    screen_ = nullptr;
    status_ = nullptr;
    publish_button_ = nullptr;
    // The check lets clean-up run when no course end screen exists, since the game's destructor
    // calls it whatever the state.
    if (background_ != nullptr) {
        g_title_background::course_end_background = nullptr;
        g_title_background::stop_scrolling();
        delete background_;
        background_ = nullptr;
    }
}
