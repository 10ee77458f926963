/*
 * Creates the menu's panels and switches between them. Each panel is a full-screen translucent
 * window in the container, parked far off-screen until its first show. build fills a slot and
 * builds paired panels together, because their buttons lead to each other. show_panel slides the
 * current panel out to the right and the new one in from the left, building it first if needed.
 * The container owns the windows; only the set-up panels object is deleted here.
 */
#include "g_menu_panels.h"

#include "f_message.h"
#include "f_window.h"
#include "f_window_button.h"
#include "g_commands.h"
#include "g_credits_panel.h"
#include "g_game.h"
#include "g_setup_panels.h"
#include "g_texts.h"
#include "g_trace.h"
#include "g_widgets.h"

namespace {

// Rows of the wide buttons on the choice panels.
constexpr int rows[] = {378, 426, 474, 522};
// The practice hole grid: three columns, 8 pixels apart, rows 48 apart from y = 310.
constexpr int grid_top = 310;
constexpr int grid_gap = 8;
constexpr int grid_row = 48;
constexpr int switch_row = 478;
constexpr int back_row = 526;
// A panel waits outside the screen until its first show.
constexpr int parked = -32000;
constexpr int slide = 200;
constexpr int slide_ms = 500;
// The outgoing panel moves at once for 500 ms and the incoming one starts 200 ms later, so the two
// slides overlap for 300 ms.
constexpr int slide_in_delay_ms = 200;

} // namespace

g_menu_panels::g_menu_panels(f_window* container) : container_(container) {}

g_menu_panels::~g_menu_panels()
{
    delete setup_;
}

f_window* g_menu_panels::new_panel(int n)
{
    // Each slot is built once; building it a second time is an assertion.
    F_ASSERT(panels_[n] == nullptr);
    // Visible from creation, but kept at (-32000, -32000) until show_panel's move takes it to
    // (-200, 0) and slides it in.
    auto* p = new f_window(container_, parked, parked, screen_width, screen_height, mode_translucent, 256);
    p->set_visible(true);
    panels_[n] = p;
    return p;
}

void g_menu_panels::build(int n)
{
    switch (n) {
    case main_menu: build_main_menu(); break;
    case practice_holes_1_9:
    case practice_holes_10_18:
        // Both hole grids are built together, since each one carries a button to the other.
        build_practice_holes(practice_holes_1_9, 1);
        build_practice_holes(practice_holes_10_18, 10);
        break;
    case course_range: build_course_range(); break;
    case practice_course:
    case course_play_course:
        build_course_choice(practice_course, false);
        build_course_choice(course_play_course, true);
        break;
    case practice_setup:
    case course_setup: {
        f_window* practice = new_panel(practice_setup);
        f_window* course = new_panel(course_setup);
        // One object serves both set-up windows, so they are always created as a pair.
        setup_ = new g_setup_panels(practice, course);
        break;
    }
    case credits: g_credits_panel::build(new_panel(credits)); break;
    default: F_ASSERT(false);
    }
}

void g_menu_panels::build_main_menu()
{
    f_window* p = new_panel(main_menu);
    g_widgets::centred_button(p, rows[0], text_practice, command_practice);
    g_widgets::centred_button(p, rows[1], text_play_course, command_play_course);
    g_widgets::centred_button(p, rows[2], text_credits, command_credits);
    g_widgets::centred_button(p, rows[3], text_exit, command_exit);
}

void g_menu_panels::build_practice_holes(int n, int first_hole)
{
    f_window* p = new_panel(n);
    int ls = g_widgets::small_width();
    // Centres three buttons and two gaps: with a screen 640 wide and buttons 120 wide, left = (640
    // - 360 - 16) / 2 = 132.
    int left = (screen_width - 3 * ls - 2 * grid_gap) / 2;
    for (int k = 0; k < 9; ++k) {
        int hole = first_hole + k;
        // The column is k % 3 and the row k / 3; for k = 4 that is the middle column at y = 310 +
        // 48 = 358.
        f_window_button* b = g_widgets::small_button(p, left + (k % 3) * (ls + grid_gap), grid_top + grid_row * (k / 3),
                                                     text_hole_number, command_first_practice_hole - 1 + hole);
        b->set_text_format(message_text(text_hole_number), hole);
    }
    // "Holes 1-9" carries command 1, the practice course choice, like the main menu's button.
    if (n == practice_holes_1_9)
        g_widgets::centred_button(p, switch_row, text_holes_10_18, command_holes_10_18);
    else
        g_widgets::centred_button(p, switch_row, text_holes_1_9, command_practice);
    g_widgets::centred_button(p, back_row, text_main_menu, command_main_menu);
}

void g_menu_panels::build_course_range()
{
    f_window* p = new_panel(course_range);
    g_widgets::centred_button(p, rows[0], text_first_nine, command_first_nine);
    g_widgets::centred_button(p, rows[1], text_last_nine, command_last_nine);
    g_widgets::centred_button(p, rows[2], text_all_holes, command_all_holes);
    g_widgets::centred_button(p, rows[3], text_main_menu, command_main_menu);
}

void g_menu_panels::build_course_choice(int n, bool with_random)
{
    f_window* p = new_panel(n);
    g_widgets::centred_button(p, rows[0], text_course_a, command_course_a);
    g_widgets::centred_button(p, rows[1], text_course_b, command_course_b);
    // With the random button, main menu lands on rows[3] = 522; without it, on rows[2] = 474.
    int row = 2;
    if (with_random)
        g_widgets::centred_button(p, rows[row++], text_random_course, command_random_course);
    g_widgets::centred_button(p, rows[row], text_main_menu, command_main_menu);
}

void g_menu_panels::show_panel(int n)
{
    // Showing the panel already on show does nothing, including none after none.
    if (n == current_)
        return;
    if (n != none && panels_[n] == nullptr) {
        F_ASSERT(n != main_menu);
        build(n);
    }
    if (current_ != none) {
        f_window* old = panels_[current_];
        // Moves from (0, 0) to (200, 0) while fading from 0 to 256, both with no delay.
        old->start_move(0, 0, slide, 0, 0, slide_ms);
        old->start_fade(0, 256, 0, slide_ms);
    }
    // current_ changes before the early return, so after none no panel counts as current.
    current_ = n;
    if (n == none)
        g_trace::line("panel: none");
    else
        g_trace::line("panel: %d", n);
    if (n == none)
        return;
    f_window* p = panels_[n];
    p->start_move(-slide, 0, 0, 0, slide_in_delay_ms, slide_ms);
    p->start_fade(256, 0, slide_in_delay_ms, slide_ms);
}
