/*
 * Runs one hole at a time of a course through a single g_play held in play_: start_hole builds it,
 * clean_up_play deletes it, and nearly every static entry point does nothing while play_ is null.
 * Two frame timers drive it, one swinging the power bar and one easing the map scroll towards a
 * target that keeps cup and ball in view, clear of the widgets. Pointer events set the aim and
 * strike, and the hole's rest or holed messages close each stroke. The game state then moves from
 * aiming through ball_moving and hole_result to score_sheet_opening, score_sheet and the next
 * hole, or to leaving_play and the menu, with each step after the banner waiting for the
 * app_animations_finished message.
 */
#include "g_play.h"

#include "f_display.h"
#include "f_event.h"
#include "f_message.h"
#include "f_sound.h"
#include "f_timer.h"
#include "f_window.h"
#include "f_window_button.h"
#include "g_banner.h"
#include "g_commands.h"
#include "g_course.h"
#include "g_course_end.h"
#include "g_game.h"
#include "g_hole.h"
#include "g_info_panel.h"
#include "g_menu.h"
#include "g_power_bar.h"
#include "g_score_sheet.h"
#include "g_sound_button.h"
#include "g_stop_dialog.h"
#include "g_texts.h"
#include "g_trace.h"
#include "g_view.h"
#include "g_widgets.h"

g_play* g_play::play_ = nullptr;

// handle_app compares the application message straight against the ball outcomes, so the two
// enumerations must keep these equal values.
static_assert(app_ball_at_rest == static_cast<int>(hole_event_rest) && app_ball_holed == static_cast<int>(hole_event_holed));

namespace {

constexpr int appear_ms = 250;
constexpr int fade_ms = 250;
constexpr int button_top = 510;
constexpr int button_right = 750;
constexpr int button_transparency = 50;
// Strokes at rest outside the cup that a hole allows beyond its par; the next one ends it.
constexpr int strokes_beyond_par = 5;
constexpr int degrees = 360;

} // namespace

g_play::~g_play()
{
    // The timers are removed first because both callbacks reach the power bar and the hole through
    // this object.
    remove_timer(&g_play::power_step, this);
    remove_timer(&g_play::view_step, this);
    delete info_;
    delete power_;
    delete button_;
    delete hole_;
}

int g_play::turned_aim(int aim, int dx)
{
    // dx is the raw pointer movement, so one pixel turns the aim by one degree.
    int a = aim + dx;
    // Adds just enough whole turns to make a non-negative: aim 10 and dx -30 give -20, plus 360 *
    // ((20 + 359) / 360) = 360, which is 340; aim 350 and dx 20 give 370 % 360 = 10.
    if (a < 0)
        a += degrees * ((-a + degrees - 1) / degrees);
    return a % degrees;
}

void g_play::start_play()
{
    game_course.set_up_tables();
    start_hole(game_course.hole);
}

void g_play::start_hole(int n)
{
    g_menu::clean_up_menu();
    // This is read before the state becomes aiming; otherwise every hole would look as if it came
    // straight from the menu and restart the music.
    bool first_after_menu = !g_game::in_game(g_game::state());
    g_game::set_state(g_state::aiming);
    // A previous hole must have gone through clean_up_play first, as next_hole does.
    F_ASSERT(play_ == nullptr);
    play_ = new g_play;
    g_trace::line("hole: %d", n);

    char name[g_course::pattern_size];
    game_course.hole_file(n, name, sizeof name);
    play_->hole_ = new g_hole(game_display, player_character, player_ball);
    int error = play_->hole_->read_map(name);
    // A view that cannot be built leaves the hole as unplayable as an unreadable map.
    if (error == 0)
        error = play_->hole_->create_view();
    if (error != 0) {
        g_trace::line("read map: error %d", error);
        show_info(game_display, "read map: error %d", error);
        // Deletes the half-built g_play together with its hole, and sets play_ back to null so the
        // menu can start a later hole.
        clean_up_play();
        g_menu::enter_menu();
        return;
    }
    play_->build_screen(n);
    // Between holes the in-game music keeps playing; it only starts when the menu was left.
    if (first_after_menu) {
        game_sound->stop_music();
        game_sound->play_music("ingame.xm");
    }
}

void g_play::build_screen(int n)
{
    strokes_ = 0;
    aim_ = hole_->aim();

    info_ = new g_info_panel(n, hole_->par());
    power_ = new g_power_bar;
    bool practice = game_course.play_mode == g_course::mode_practice;
    // The button starts far off screen and is then slid in. In practice mode it returns straight
    // to the menu; in other modes it opens the stop dialog first.
    button_ = g_widgets::small_button(game_root, -32000, -32000, text_main_menu,
                                      practice ? command_main_menu : command_ask_stop);
    button_->set_transparency(256);
    g_sound_button::show_sound_button(game_root);

    info_->appear(appear_ms);
    power_->appear(appear_ms);
    int ls = button_->width();
    // Slides in from the right edge so that its right side rests at button_right; a button 100
    // wide stops at x 650.
    button_->start_move(screen_width, button_top, button_right - ls, button_top, 0, appear_ms);
    button_->start_fade(256, button_transparency, 0, appear_ms);
    // The view is placed once the widgets exist, so that it can keep the golfer clear of them.
    int x, y;
    view_target(&x, &y);
    set_view(x, y);
    // The timers are added only once every widget and the hole exist, because each tick uses them.
    add_timer(&g_play::power_step, this);
    add_timer(&g_play::view_step, this);
}

void g_play::set_button(int text, int command)
{
    // Called by the score sheet as well, which may run without an in-game screen.
    if (play_ == nullptr)
        return;
    play_->button_->set_text(message_text(text));
    play_->button_->set_command(command);
}

void g_play::aim_pointer(int type, int x, int y)
{
    g_play* p = play_;
    if (p == nullptr || p->hole_ == nullptr)
        return;
    switch (type) {
    case event_pointer_move:
        // The aim is frozen while the power swings, so that moving the pointer during the swing
        // cannot change the direction of the stroke.
        if (p->power_->current_phase() != g_power_bar::idle)
            return;
        // previous_x_ starts at -1, so the first move only records a position. After that, each
        // horizontal change turns the aim by its difference.
        if (p->previous_x_ != -1 && p->previous_x_ != x) {
            p->aim_ = turned_aim(p->aim_, x - p->previous_x_);
            p->hole_->set_aim(p->aim_);
            g_trace::line("aim: %d", p->aim_);
        }
        p->previous_x_ = x;
        p->previous_y_ = y;
        break;
    case event_button_down: p->power_->start(); break;
    case event_button_up:
        // A release with no press seen before it is ignored, so no stroke is made.
        if (p->power_->current_phase() == g_power_bar::idle)
            return;
        p->power_->stop();
        game_sound->play_sample(effect_club);
        // The state changes before the shot starts, so the hole's rest or holed message is
        // accepted by handle_app.
        g_game::set_state(g_state::ball_moving);
        // The stroke takes the power the bar shows now, even when no tick came between press
        // and release.
        p->hole_->set_power(p->power_->power());
        g_trace::line("stroke: %d, power %d, aim %d", p->strokes_ + 1, p->power_->power(), p->aim_);
        p->hole_->start_shot();
        break;
    default: break;
    }
}

bool g_play::power_step(void* data, int)
{
    auto* p = static_cast<g_play*>(data);
    // step is false while the bar is idle, so between strokes the hole's power is left as it is.
    if (p->power_->step()) {
        p->hole_->set_power(p->power_->power());
        g_trace::line("power: %d", p->power_->power());
    }
    return true;
}

void g_play::view_target(int* x, int* y)
{
    g_hole* hole = play_->hole_;
    int cx, cy, bx, by;
    hole->cup_screen_position(&cx, &cy);
    hole->ball_screen_position(&bx, &by);
    f_window* map = hole->map_window();
    // First the plain target from cup, ball and map size, which the next step then shifts.
    g_view::target(cx, cy, bx, by, map->width(), map->height(), x, y);
    // The golfer and the ball are never left under the information panel or another widget.
    g_hole::area must = hole->must_see();
    g_view::box covered[g_view::max_covered];
    // covered must have room for g_view::max_covered boxes; covered_areas fills at most four.
    int count = play_->covered_areas(covered);
    g_view::clear_of({must.left, must.top, must.right, must.bottom}, covered, count, map->width(), map->height(), x, y);
}

int g_play::covered_areas(g_view::box* out) const
{
    // Each box is a widget's resting place, not where it is now, so the view does not chase the
    // widgets while they slide in or out.
    int count = 0;
    if (info_ != nullptr)
        out[count++] = info_->shown_box();
    if (power_ != nullptr)
        out[count++] = power_->shown_box();
    if (button_ != nullptr) {
        int ls = button_->width();
        // The button's resting box follows the slide in build_screen, for example 650..750 across
        // for a width of 100.
        out[count++] = {button_right - ls, button_top, button_right, button_top + button_->height()};
    }
    g_view::box sound = g_sound_button::shown_box();
    // The sound button only counts when it gives a non-empty box.
    if (sound.right > sound.left)
        out[count++] = sound;
    return count;
}

void g_play::set_view(int x, int y)
{
    g_play* p = play_;
    // view_x_ and view_y_ start at -1, so the first call nearly always moves the map.
    if (x == p->view_x_ && y == p->view_y_)
        return;
    p->view_x_ = x;
    p->view_y_ = y;
    f_window* map = p->hole_->map_window();
    // Scrolling to (x, y) places the map window at (-x, -y), and its size stays the same.
    map->set_geometry(-x, -y, map->width(), map->height());
}

bool g_play::view_step(void* data, int)
{
    auto* p = static_cast<g_play*>(data);
    int x, y;
    view_target(&x, &y);
    // Each tick moves only part of the way through g_view::approach, so the scroll glides instead
    // of jumping.
    if (x != p->view_x_ || y != p->view_y_)
        set_view(g_view::approach(p->view_x_, x), g_view::approach(p->view_y_, y));
    return true;
}

void g_play::stroke_over(bool holed)
{
    strokes_ += 1;
    info_->show_strokes(strokes_);
    // Where the ball stopped, in world units, so that a script driving the game can plan on.
    const g_ball_state& ball = hole_->ball();
    // When the ball was put back, the place where it left the course is traced before the place it
    // now rests.
    if (hole_->put_back()) {
        g_ball_place off = hole_->off_course_rest();
        g_trace::line("off course: %d, %d, %d", off.x, off.y, off.z);
    }
    g_trace::line("rest: %d, %d, %d", ball.x, ball.y, ball.z);
    // Par 4: up to nine strokes can end at rest outside the cup, and the tenth ends the hole
    // whatever happens.
    if (holed || strokes_ > hole_->par() + strokes_beyond_par) {
        end_hole();
        return;
    }
    g_game::set_state(g_state::aiming);
    power_->clear();
}

void g_play::end_hole()
{
    int index = g_banner::result_index(strokes_, hole_->par());
    g_game::set_state(g_state::hole_result);
    // The in-game button now opens the score sheet instead of the main-menu command.
    set_button(text_score, command_show_score);
    g_banner::show_banner(index);
}

void g_play::finish_hole()
{
    g_banner::remove_banner();
    // Holes are numbered from 1, so hole 1's strokes go into entry 0.
    game_course.stroke_table[game_course.hole - 1] = play_->strokes_;
    // Practice has no score sheet, so the screen fades straight away and the menu follows on
    // app_animations_finished.
    if (game_course.play_mode == g_course::mode_practice) {
        g_game::set_state(g_state::leaving_play);
        g_sound_button::hide_sound_button();
        play_->hole_->fade_out();
        fade_out_play();
        return;
    }
    // The state only becomes score_sheet once the sheet has finished sliding in, which handle_app
    // sees.
    g_game::set_state(g_state::score_sheet_opening);
    g_score_sheet::build_score_sheet();
}

void g_play::close_score_sheet()
{
    g_sound_button::hide_sound_button();
    // This sets the sheet's closing flag, so the next app_animations_finished in the score_sheet
    // state leads to next_hole.
    g_score_sheet::slide_score_sheet_out();
    hole_->fade_out();
    fade_out_play();
}

void g_play::next_hole()
{
    // Must come before start_hole, which requires play_ to be null.
    clean_up_play();
    if (game_course.hole < game_course.last_hole()) {
        game_course.hole += 1;
        start_hole(game_course.hole);
        return;
    }
    g_game::set_state(g_state::course_end);
    g_course_end::show_course_end();
}

void g_play::leave_play()
{
    // The widgets stay until app_animations_finished arrives in this state. Then handle_app
    // deletes them and enters the menu, and until then the main-menu command is refused.
    g_game::set_state(g_state::leaving_play);
    g_stop_dialog::close_stop_dialog();
    g_sound_button::hide_sound_button();
    g_score_sheet::slide_score_sheet_out();
    g_banner::remove_banner();
    play_->hole_->fade_out();
    fade_out_play();
}

void g_play::fade_out_play()
{
    play_->info_->fade_out(fade_ms);
    play_->power_->fade_out(fade_ms);
    play_->button_->start_fade(button_transparency, 256, 0, fade_ms);
}

void g_play::clean_up_play()
{
    // The error path of start_hole calls this before the screen is built, so the widget helpers
    // have to cope when nothing was made.
    if (play_ == nullptr)
        return;
    g_stop_dialog::delete_stop_dialog();
    g_sound_button::delete_sound_button();
    g_banner::remove_banner();
    g_score_sheet::delete_score_sheet();
    delete play_;
    play_ = nullptr;
}

void g_play::handle_press()
{
    if (play_ == nullptr)
        return;
    // A click does the same as the button's current command, and the closing check keeps a second
    // click from starting the next hole twice.
    if (g_game::state() == g_state::hole_result)
        finish_hole();
    else if (g_game::state() == g_state::score_sheet && !g_score_sheet::closing())
        play_->close_score_sheet();
}

bool g_play::handle_command(int command)
{
    g_state state = g_game::state();
    if (play_ == nullptr || !g_game::in_game(state))
        return false;
    switch (command) {
    case command_main_menu:
        // A repeat of the command while the screen is already leaving is refused.
        if (state == g_state::leaving_play)
            return false;
        g_trace::line("command: %d", command);
        leave_play();
        return true;
    case command_ask_stop:
        if (game_course.play_mode == g_course::mode_practice)
            return false;
        g_trace::line("command: %d", command);
        g_stop_dialog::open_stop_dialog();
        // The in-game button stays disabled until the dialog is resumed, so a second dialog cannot
        // be opened on top.
        play_->button_->set_state(state_disabled);
        return true;
    case command_resume:
        if (!g_stop_dialog::exists())
            return false;
        g_trace::line("command: %d", command);
        // The dialog is only closed here, with its animation. It is deleted when
        // app_animations_finished arrives, whatever the state is by then.
        play_->resume_pending_ = true;
        g_stop_dialog::close_stop_dialog();
        play_->button_->set_state(state_normal);
        return true;
    case command_show_score:
        if (state != g_state::hole_result)
            return false;
        g_trace::line("command: %d", command);
        finish_hole();
        return true;
    case command_next_hole:
        if (state != g_state::score_sheet || g_score_sheet::closing())
            return false;
        g_trace::line("command: %d", command);
        play_->close_score_sheet();
        return true;
    default: return false;
    }
}

bool g_play::handle_app(int value)
{
    g_state state = g_game::state();
    if (play_ == nullptr || !g_game::in_game(state))
        return false;
    g_play* p = play_;
    // This message is taken in every in-game state, even during a stroke. The ball messages below
    // count only while the ball is moving.
    if (value == app_animations_finished) {
        // The stop dialog has dropped out: it goes, and the blocker with it, whatever the
        // state (a stroke under way is not affected; the banner may have moved on meanwhile).
        if (p->resume_pending_) {
            p->resume_pending_ = false;
            g_stop_dialog::delete_stop_dialog();
        }
        switch (state) {
        // The sheet has slid in, and from now on its button and clicks act.
        case g_state::score_sheet_opening: g_game::set_state(g_state::score_sheet); return true;
        case g_state::score_sheet:
            // If the sheet has not been closing, the finished animation was its slide in, or
            // something else, and it is ignored.
            if (g_score_sheet::closing())
                next_hole();
            return true;
        case g_state::leaving_play:
            clean_up_play();
            g_menu::enter_menu();
            return true;
        default: return true;
        }
    }
    if (state != g_state::ball_moving)
        return false;
    if (value == app_ball_at_rest || value == app_ball_holed) {
        p->stroke_over(value == app_ball_holed);
        return true;
    }
    if (value >= app_first_ball_sound && value <= app_last_ball_sound) {
        // Maps the ball messages one to one onto the sound effects from effect_hit_obstacle on:
        // app_first_ball_sound + 2 plays effect_hit_obstacle + 2.
        int effect = value - static_cast<int>(app_first_ball_sound) + static_cast<int>(effect_hit_obstacle);
        g_trace::line("effect: %d", effect);
        game_sound->play_sample(effect);
        return true;
    }
    return false;
}
