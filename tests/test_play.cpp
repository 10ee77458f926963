/*
 * Drives the golf game from the menu through practice holes, courses and the end screen, and also
 * checks the pure rules for aim, result naming and view placement. Each play_test writes a fresh
 * play package, with chosen files replaced, into a data folder of its own, next to a config folder
 * of its own, and then starts a scripted_game that must settle at the menu. The helpers click
 * buttons by their text, press and release the pointer for a stroke, tick until the ball stops,
 * and read the score sheet back from its text labels by cell position. Tests observe the game
 * through statics such as g_game::state(), g_play::current() and game_course.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "f_display.h"
#include "f_window_edit.h"
#include "f_window_image.h"
#include "f_window_text.h"
#include "g_banner.h"
#include "g_commands.h"
#include "g_course.h"
#include "g_course_end.h"
#include "g_hole.h"
#include "g_info_panel.h"
#include "g_play.h"
#include "g_power_bar.h"
#include "g_score_sheet.h"
#include "g_setup_panels.h"
#include "g_stop_dialog.h"
#include "g_view.h"
#include "g_widgets.h"
#include "play_package.h"
#include "scratch_dir.h"
#include "scripted_game.h"

namespace {

namespace fs = std::filesystem;

// In the power test the bar reads 10, 18, and so on up to 250 over the first 30 ticks, and 256 on
// tick 31, so holding for this many ticks releases at the top of the swing.
constexpr int full_swing_ticks = 31;

// One game per test on the play package, with a settings folder of its own.
class play_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Folders are named after the running test, so no two tests share settings or data. The
        // trace variable is cleared so that trace output starts off in every test; the tests that
        // read it set it themselves.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        config = scratch_dir() / name / "config";
        data = scratch_dir() / name / "data";
        fs::create_directories(config);
        unsetenv("BRINDLEMOOR_TRACE");
    }

    void start(const std::map<std::string, std::string>& overrides = {})
    {
        // overrides maps file names such as "hole4.txt" to replacement text. An ASSERT here only
        // returns from start, so the calling test goes on after a failure.
        ASSERT_TRUE(play_package::write(fs::path(BRINDLEMOOR_BUILD_DIR) / "data.gpk", data, overrides));
        game = std::make_unique<scripted_game>(config, data);
        ASSERT_TRUE(game->settle());
        ASSERT_EQ(g_game::state(), g_state::menu);
    }

    void choose(const char* text)
    {
        // The button's text goes into the failure message, to show which menu step did not settle.
        game->click(text);
        ASSERT_TRUE(game->settle()) << text;
    }

    // From the main menu to the first stroke of practice hole n of course A.
    void practice(int n)
    {
        choose("Practice hole");
        choose("Course A");
        // Holes above 9 are reached through the "Holes 10-18" choice first.
        if (n > 9)
            choose("Holes 10-18");
        choose(("Hole " + std::to_string(n)).c_str());
        choose("Practice hole");
    }

    // From the main menu to the first stroke of a course.
    void course(const char* which, const char* range, const char* name = nullptr)
    {
        choose("Play course");
        choose(which);
        choose(range);
        // A click focuses the name field. Each of the 30 rounds deletes one character after the
        // caret and one before it, which clears up to 30 on each side before the name is typed.
        if (name != nullptr) {
            auto* field = g_menu::current()->panels().setup()->name_field();
            game->click_at(scripted_game::screen_x(field) + 10, scripted_game::screen_y(field) + 5);
            for (int i = 0; i < 30; ++i) {
                f_window::dispatch({event_key_down, 0, 0, key_delete});
                f_window::dispatch({event_key_down, 0, 0, key_backspace});
            }
            game->type(name);
        }
        choose("Start playing");
    }

    // Holds the button for the given ticks and releases it, then lets the ball roll until
    // the stroke is over; the screen is then still.
    void stroke(int held_ticks)
    {
        // Press and release both happen at (400, 300). deliver handles the release before the
        // state check, which must already read ball_moving.
        ASSERT_EQ(g_game::state(), g_state::aiming);
        // No move: that would turn the aim.
        scripted_game::pointer(event_button_down, 400, 300);
        game->tick(held_ticks);
        scripted_game::pointer(event_button_up, 400, 300);
        game->deliver();
        ASSERT_EQ(g_game::state(), g_state::ball_moving);
        roll();
        ASSERT_TRUE(game->settle());
    }

    void roll()
    {
        // At most 3000 ticks, stopping as soon as the ball stops; a ball still moving after that
        // fails the test instead of looping forever.
        for (int i = 0; i < 3000 && g_game::state() == g_state::ball_moving; ++i)
            game->tick();
        ASSERT_NE(g_game::state(), g_state::ball_moving);
    }

    // Returns an empty string once the banner is gone, so comparisons still work after a click or
    // the countdown has removed it.
    static std::string banner_text() { return g_banner::banner() != nullptr ? g_banner::banner()->text() : ""; }

    // The texts of the score sheet's labels, in the order they were made.
    static std::vector<std::string> sheet_texts()
    {
        // Keeps only text windows whose direct parent is the sheet, in the order
        // scripted_game::windows() lists them.
        std::vector<std::string> texts;
        for (f_window* w : scripted_game::windows())
            if (auto* t = dynamic_cast<f_window_text*>(w); t != nullptr && w->parent() == g_score_sheet::sheet())
                texts.push_back(t->text());
        return texts;
    }

    // The text of the cell, or "" when it is empty.
    static std::string cell(int block, int row, int column)
    {
        // Returns the first label whose top-left corner lies in the cell's box, where the left and
        // top edges count and the right and bottom edges do not. In the tests below, block 0 holds
        // holes 1 to 9 and block 1 holds holes 10 to 18; rows 0 to 3 are Hole, Par, Strokes and
        // Score; column 0 holds the player, column 1 the row name, columns 2 to 10 the holes, and
        // column 11 the totals.
        int x, y, w, h;
        g_score_sheet::cell_box(block, row, column, &x, &y, &w, &h);
        for (f_window* win : scripted_game::windows()) {
            auto* t = dynamic_cast<f_window_text*>(win);
            if (t == nullptr || win->parent() != g_score_sheet::sheet())
                continue;
            if (win->x() >= x && win->x() < x + w && win->y() >= y && win->y() < y + h)
                return t->text();
        }
        return "";
    }

    static f_window_button* in_game_button() { return g_play::current()->button(); }

    // Set afresh by SetUp for each test; game is replaced on each call to start.
    fs::path config, data;
    std::unique_ptr<scripted_game> game;
};

} // namespace

TEST(play_rules, aim_turns_by_the_pixels_moved_and_wraps)
{
    struct {
        int aim, dx, expected;
    } cases[] = {{350, 20, 10}, {5, -10, 355}, {90, 0, 90}, {0, -720, 0}, {10, -731, 359}, {359, 1, 0}};
    // Aim is in degrees from 0 to 359 and turns one degree per pixel, wrapped: 10 - 731 = -721
    // becomes 359, and 0 - 720 stays 0.
    for (auto& c : cases)
        EXPECT_EQ(g_play::turned_aim(c.aim, c.dx), c.expected) << c.aim << " " << c.dx;
}

TEST(play_rules, results_are_named_by_strokes_against_par)
{
    struct {
        int strokes, par, index;
    } cases[] = {
        {1, 2, 64}, {1, 1, 64}, {1, 6, 64}, {2, 5, 65}, {3, 5, 66}, {2, 3, 67}, {4, 4, 68},
        {7, 4, 71}, {9, 4, 73}, {10, 4, 74}, {2, 6, 75}, {3, 8, 75},
    };
    // In these cases one stroke gives 64 whatever the par. Otherwise the index is 68 plus strokes
    // minus par for differences from -3 to 6, so 7 on par 4 gives 68 + 3 = 71, and differences of
    // -4 and -5 both give 75.
    for (auto& c : cases)
        EXPECT_EQ(g_banner::result_index(c.strokes, c.par), c.index) << c.strokes << "/" << c.par;
}

TEST(play_rules, the_view_keeps_ball_and_cup_in_sight)
{
    struct {
        int cx, cy, bx, by, map_w, map_h, x, y;
    } cases[] = {
        // Both fit: the span centred across, its bottom on the last row.
        {500, 400, 700, 500, 2000, 2000, 201, 7},
        // Too wide, ball right of the cup: the ball stays 106 pixels inside the right edge.
        {100, 400, 1200, 400, 3000, 2000, 506, 0},
        // Too wide, ball left of the cup: 106 pixels inside the left edge.
        {1200, 400, 100, 400, 3000, 2000, -6 + 0, 0},
        // Too high, ball below the cup: its side wins; ball above: the top.
        {300, 100, 300, 900, 2000, 2000, 0, 406},
        {300, 900, 300, 100, 2000, 2000, 0, 0},
        // Clamped into the map.
        {1900, 1900, 1950, 1950, 2000, 2000, 1200, 1400},
    };
    for (auto& c : cases) {
        int x, y;
        g_view::target(c.cx, c.cy, c.bx, c.by, c.map_w, c.map_h, &x, &y);
        // Expected x is clamped at 0, so the left-edge case written as -6 is checked against 0.
        EXPECT_EQ(x, std::max(c.x, 0)) << c.cx << "," << c.bx;
        EXPECT_EQ(y, c.y) << c.cy << "," << c.by;
    }
    // A third of the distance per call, the last two pixels at once.
    std::vector<int> path;
    // The loop stops only on reaching 100. Each call moves a third of the gap, rounded down: from
    // 55 the gap of 45 gives 70, and from 95 the gap of 5 gives 96. A gap of 2 jumps straight to
    // the target, and the rule also works downward, so 10 toward 0 gives 7.
    for (int at = 0; at != 100;) {
        at = g_view::approach(at, 100);
        path.push_back(at);
    }
    EXPECT_EQ(path, (std::vector<int>{33, 55, 70, 80, 86, 90, 93, 95, 96, 97, 98, 100}));
    EXPECT_EQ(g_view::approach(10, 8), 8);
    EXPECT_EQ(g_view::approach(10, 0), 7);
}

TEST(play_rules, the_view_moves_the_least_to_keep_the_golfer_clear_of_the_widgets)
{
    // Boxes are left, top, right and bottom.
    const g_view::box panel{50, 50, 265, 167};
    struct {
        const char* what;
        g_view::box keep;
        int map_w, map_h, x, y, expected_x, expected_y;
    } cases[] = {
        {"already clear", {400, 300, 540, 414}, 2000, 2000, 0, 0, 0, 0},
        {"under the panel: down, nearer than across", {600, 600, 740, 714}, 2000, 2000, 500, 500, 500, 425},
        {"at the map's top: across", {600, 100, 740, 214}, 2000, 2000, 500, 0, 327, 0},
        {"in the map's corner: down beyond its edge", {100, 100, 240, 214}, 2000, 2000, 0, 0, 0, -75},
        {"below the screen: up into it", {400, 550, 540, 664}, 2000, 2000, 0, 0, 0, 64},
    };
    for (auto& c : cases) {
        int x = c.x, y = c.y;
        // keep is given in map coordinates and the view is at (x, y). In the second case the box
        // shows at top 100 against the panel's bottom 167; moving down costs 167 - 100 + 8 = 75,
        // which gives 425, while moving across costs 265 - 100 + 8 = 173. The nearer move wins
        // unless the map's top edge blocks it, as in the third case, where 500 - 173 gives 327.
        g_view::clear_of(c.keep, &panel, 1, c.map_w, c.map_h, &x, &y);
        EXPECT_EQ(x, c.expected_x) << c.what;
        EXPECT_EQ(y, c.expected_y) << c.what;
    }
}

TEST_F(play_test, a_practice_hole_is_played_to_its_banner_and_back_to_the_menu)
{
    start();
    practice(1);
    ASSERT_EQ(g_game::state(), g_state::aiming);
    g_play* play = g_play::current();
    ASSERT_NE(play, nullptr);
    EXPECT_STREQ(play->info_panel()->hole_label()->text(), "Hole 1");
    EXPECT_STREQ(play->info_panel()->par_label()->text(), "Par 3");
    EXPECT_STREQ(play->info_panel()->strokes_label()->text(), "Strokes 0");
    EXPECT_STREQ(scripted_game::text_of(in_game_button()), "Main menu");
    EXPECT_EQ(in_game_button()->command(), command_main_menu);
    EXPECT_EQ(play->aim(), 0);
    // No menu remains while a hole is being played.
    EXPECT_EQ(g_menu::current(), nullptr);

    stroke(full_swing_ticks);
    EXPECT_EQ(g_game::state(), g_state::hole_result);
    EXPECT_EQ(banner_text(), "Hole in one!");
    EXPECT_STREQ(play->info_panel()->strokes_label()->text(), "Strokes 1");
    EXPECT_STREQ(scripted_game::text_of(in_game_button()), "Score");

    // A click on the banner moves on at once. Hole 1's single stroke is recorded at index 0 of the
    // stroke table.
    game->click_at(400, 200);
    EXPECT_EQ(g_game::state(), g_state::leaving_play);
    EXPECT_EQ(g_banner::banner(), nullptr);
    EXPECT_EQ(game_course.stroke_table[0], 1);
    ASSERT_TRUE(game->settle());
    EXPECT_EQ(g_game::state(), g_state::menu);
    EXPECT_EQ(g_play::current(), nullptr);
}

TEST_F(play_test, power_swings_while_held_and_the_aim_follows_the_pointer_only_while_the_bar_rests)
{
    start();
    practice(2);
    g_play* play = g_play::current();
    g_power_bar* bar = play->power_bar();
    // Tracked moves turn the aim by the pixels moved, across only. The first one turns by
    // the distance from where the pointer was last seen (the click that started the hole).
    scripted_game::pointer(event_pointer_move, 300, 300);
    // aim is whatever the first move turned the aim to. Subtracting it from later x values makes x
    // = 300 - aim the place where the aim reads 0, and the changes in y do not turn it.
    int aim = play->aim();
    scripted_game::pointer(event_pointer_move, 300 - aim, 200);
    EXPECT_EQ(play->aim(), 0);
    scripted_game::pointer(event_pointer_move, 320 - aim, 250);
    EXPECT_EQ(play->aim(), 20);
    scripted_game::pointer(event_pointer_move, 290 - aim, 250);
    EXPECT_EQ(play->aim(), 350);
    EXPECT_EQ(play->hole()->aim(), 350);
    scripted_game::pointer(event_pointer_move, 300 - aim, 250);
    EXPECT_EQ(play->aim(), 0);

    scripted_game::pointer(event_button_down, 300, 250);
    std::vector<int> powers{bar->power()};
    // 63 ticks cover one full round of the bar: up by 8 from 10 to 250, the top at 256, down by 8
    // to 16, then 10 and 18 again. That gives 64 readings, counting the one taken at the press.
    for (int i = 0; i < 63; ++i) {
        game->tick();
        powers.push_back(bar->power());
        EXPECT_EQ(play->hole()->power(), bar->power());
        // Moves while the bar runs change nothing.
        scripted_game::pointer(event_pointer_move, 300 - aim + i, 250);
    }
    std::vector<int> expected;
    for (int p = 10; p <= 250; p += 8)
        expected.push_back(p);
    expected.push_back(256);
    for (int p = 248; p >= 16; p -= 8)
        expected.push_back(p);
    expected.push_back(10);
    expected.push_back(18);
    EXPECT_EQ(powers, expected);
    EXPECT_EQ(play->aim(), 0);

    // A short stroke: released at 18, the ball stops short of the cup and the player aims.
    scripted_game::pointer(event_button_up, 300, 250);
    game->deliver();
    EXPECT_EQ(g_game::state(), g_state::ball_moving);
    EXPECT_EQ(play->hole()->power(), 18);
    roll();
    ASSERT_TRUE(game->settle());
    EXPECT_EQ(g_game::state(), g_state::aiming);
    EXPECT_STREQ(play->info_panel()->strokes_label()->text(), "Strokes 1");
    // The first move after the stroke turns by the whole distance from the last tracked place.
    scripted_game::pointer(event_pointer_move, 340 - aim, 100);
    EXPECT_EQ(play->aim(), 40);
}

TEST_F(play_test, a_hole_ends_with_too_many_strokes_at_par_plus_six)
{
    // Par 1: six strokes at rest leave the player aiming, the seventh ends the hole.
    start({{"hole4.txt", play_package::corridor(1)}});
    practice(4);
    EXPECT_STREQ(g_play::current()->info_panel()->par_label()->text(), "Par 1");
    for (int s = 1; s <= 6; ++s) {
        stroke(0);
        EXPECT_EQ(g_game::state(), g_state::aiming) << s;
    }
    stroke(0);
    EXPECT_EQ(g_game::state(), g_state::hole_result);
    EXPECT_EQ(banner_text(), "Too many strokes");
    EXPECT_STREQ(g_play::current()->info_panel()->strokes_label()->text(), "Strokes 7");
    // Sends command_show_score directly instead of clicking Score, then checks hole 4's entry at
    // index 3 of the stroke table.
    game->post_command(command_show_score);
    game->deliver();
    EXPECT_EQ(game_course.stroke_table[3], 7);
}

TEST_F(play_test, the_banner_moves_on_by_itself_after_150_ticks_or_at_once_on_a_click)
{
    start();
    course("Course A", "First 9 holes");
    // No deliver before roll here; the release is handled during the ticks that roll runs.
    scripted_game::pointer(event_button_down, 400, 300);
    game->tick(full_swing_ticks);
    scripted_game::pointer(event_button_up, 400, 300);
    roll();
    ASSERT_EQ(g_game::state(), g_state::hole_result);
    // One tick short of countdown_start the result is still showing; the tick that completes the
    // count posts command_show_score.
    game->tick(g_banner::countdown_start - 1);
    EXPECT_EQ(g_game::state(), g_state::hole_result);
    game->tick();
    EXPECT_EQ(game->posted_of_type(event_command).back(), command_show_score);
    EXPECT_EQ(g_game::state(), g_state::score_sheet_opening);
    ASSERT_TRUE(game->settle());
    EXPECT_EQ(g_game::state(), g_state::score_sheet);
    choose("Next hole");
    ASSERT_EQ(g_game::state(), g_state::aiming);
    stroke(full_swing_ticks);
    ASSERT_EQ(g_game::state(), g_state::hole_result);
    // After only 3 ticks, a click anywhere moves on without waiting for the countdown.
    game->tick(3);
    game->click_at(400, 150);
    EXPECT_EQ(g_game::state(), g_state::score_sheet_opening);
}

TEST_F(play_test, a_nine_hole_course_shows_the_score_sheet_after_every_hole_and_ends_with_the_totals)
{
    start();
    // The sheet must show "50%d" exactly as typed, in both blocks.
    course("Course A", "First 9 holes", "50%d");
    int par_sum = 0;
    for (int n = 1; n <= 9; ++n)
        par_sum += play_package::par_a(n);
    for (int n = 1; n <= 9; ++n) {
        ASSERT_EQ(g_game::state(), g_state::aiming) << n;
        EXPECT_EQ(scripted_game::text_of(in_game_button()), std::string("Main menu"));
        // In course play this button asks to stop with command_ask_stop, where practice used
        // command_main_menu.
        EXPECT_EQ(in_game_button()->command(), command_ask_stop);
        // Hole 1 takes two strokes, the others one.
        if (n == 1)
            stroke(0);
        // stroke(0) releases when the bar reads 10 and leaves hole 1's ball short, so hole 1 ends
        // in two strokes.
        stroke(full_swing_ticks);
        ASSERT_EQ(g_game::state(), g_state::hole_result) << n;
        game->click("Score");
        ASSERT_TRUE(game->settle());
        ASSERT_EQ(g_game::state(), g_state::score_sheet) << n;

        EXPECT_EQ(cell(0, 2, 0), "50%d");
        EXPECT_EQ(cell(1, 2, 0), "50%d");
        for (int b = 0; b < 2; ++b)
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(cell(b, r, 1), (std::vector<std::string>{"Hole", "Par", "Strokes", "Score"}[r]));
        // Score cells hold strokes minus par for each hole played so far; cells for later holes
        // stay empty until that hole is done.
        int stroke_sum = 0, score_sum = 0;
        for (int h = 1; h <= 9; ++h) {
            int c = h + 1;
            EXPECT_EQ(cell(0, 0, c), std::to_string(h));
            EXPECT_EQ(cell(0, 1, c), std::to_string(play_package::par_a(h)));
            int strokes = h == 1 ? 2 : 1;
            bool played = h <= n;
            EXPECT_EQ(cell(0, 2, c), played ? std::to_string(strokes) : "") << n << " " << h;
            EXPECT_EQ(cell(0, 3, c), played ? std::to_string(strokes - play_package::par_a(h)) : "") << n << " " << h;
            if (played)
                stroke_sum += strokes, score_sum += strokes - play_package::par_a(h);
            // The block of holes 10 to 18 is not played.
            EXPECT_EQ(cell(1, 0, c), "");
            EXPECT_EQ(cell(1, 1, c), "");
        }
        EXPECT_EQ(cell(0, 0, 11), "");
        EXPECT_EQ(cell(1, 0, 11), "Total");
        EXPECT_EQ(cell(1, 1, 11), std::to_string(par_sum));
        EXPECT_EQ(cell(1, 2, 11), std::to_string(stroke_sum));
        EXPECT_EQ(cell(1, 3, 11), std::to_string(score_sum));
        std::vector<std::string> texts = sheet_texts();
        // Counting "Total" across all of the sheet's labels catches a total left over from an
        // earlier hole.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Total"), 1);
        EXPECT_EQ(game_course.score_total, score_sum);

        const char* next = n < 9 ? "Next hole" : "Finish";
        EXPECT_EQ(scripted_game::text_of(in_game_button()), std::string(next));
        choose(next);
    }
    ASSERT_EQ(g_game::state(), g_state::course_end);
    EXPECT_EQ(g_play::current(), nullptr);
    std::vector<std::string> texts = scripted_game::texts_on_show();
    // The final score equals the stroke total minus the par total: 2 strokes on hole 1 and 1
    // stroke on each other hole.
    int score = 2 - play_package::par_a(1);
    for (int h = 2; h <= 9; ++h)
        score += 1 - play_package::par_a(h);
    // The end screen splits this sentence across two labels, so each part is searched for
    // separately.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "You just completed the par " + std::to_string(par_sum) + " course. Your"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "final score is " + std::to_string(score) + "."), texts.end());
    // On the named courses the end screen offers "Publish score".
    f_window_button* publish = scripted_game::button("Publish score");
    ASSERT_NE(publish, nullptr);
    // Publishing comes later: the button does nothing yet.
    choose("Publish score");
    EXPECT_EQ(g_game::state(), g_state::course_end);
    choose("Main menu");
    EXPECT_EQ(g_game::state(), g_state::menu);
    EXPECT_EQ(g_course_end::screen(), nullptr);
}

TEST_F(play_test, the_last_nine_show_only_the_player_and_the_row_names_in_the_first_block)
{
    start();
    // Without a typed name, the sheet below shows the default "Player".
    course("Course B", "Last 9 holes");
    EXPECT_STREQ(g_play::current()->info_panel()->hole_label()->text(), "Hole 10");
    stroke(full_swing_ticks);
    game->click_at(400, 150);
    ASSERT_TRUE(game->settle());
    ASSERT_EQ(g_game::state(), g_state::score_sheet);
    // The first block keeps only the player and the row names; every hole and total cell in it is
    // empty.
    for (int r = 0; r < 4; ++r)
        for (int c = 2; c <= 11; ++c)
            EXPECT_EQ(cell(0, r, c), "") << r << " " << c;
    EXPECT_EQ(cell(0, 2, 0), "Player");
    EXPECT_EQ(cell(0, 0, 1), "Hole");
    EXPECT_EQ(cell(1, 0, 2), "10");
    EXPECT_EQ(cell(1, 2, 2), "1");
    EXPECT_EQ(cell(1, 3, 2), std::to_string(1 - play_package::par_b));
    EXPECT_EQ(cell(1, 2, 3), "");
    // The par total covers all nine holes of Course B, at par_b each.
    EXPECT_EQ(cell(1, 1, 11), std::to_string(9 * play_package::par_b));
    // Escape in course play leaves at once, without the stop dialog.
    game->key(key_escape);
    // The state changes at once on the key, before any settling.
    EXPECT_EQ(g_game::state(), g_state::leaving_play);
    EXPECT_FALSE(g_stop_dialog::exists());
    ASSERT_TRUE(game->settle());
    EXPECT_EQ(g_game::state(), g_state::menu);
}

TEST_F(play_test, the_random_course_plays_holes_1_to_18_each_from_its_own_draw)
{
    setenv("BRINDLEMOOR_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
    // The trace set above makes the game write a "hole: " line to stderr for each hole it loads.
    start();
    course("Random course", "18 holes");
    int draws_of_b = 0;
    for (int n = 1; n <= 18; ++n) {
        ASSERT_EQ(g_game::state(), g_state::aiming) << n;
        // A draw of 1 takes the hole from Course B with its par; any other draw takes Course A's
        // hole n and its par.
        int expected_par = game_course.random_table[n - 1] == 1 ? play_package::par_b : play_package::par_a(n);
        draws_of_b += game_course.random_table[n - 1];
        EXPECT_EQ(game_course.par_table[n - 1], expected_par) << n;
        EXPECT_STREQ(g_play::current()->info_panel()->par_label()->text(), ("Par " + std::to_string(expected_par)).c_str());
        stroke(full_swing_ticks);
        game->click_at(400, 150);
        ASSERT_TRUE(game->settle());
        choose(n < 18 ? "Next hole" : "Finish");
    }
    ASSERT_EQ(g_game::state(), g_state::course_end);
    // Across the 18 draws, at least one hole and not every hole comes from Course B.
    EXPECT_GT(draws_of_b, 0);
    EXPECT_LT(draws_of_b, 18);
    // The random course's end screen has no "Publish score" button.
    EXPECT_EQ(scripted_game::button("Publish score"), nullptr);
    f_window_button* main_menu = scripted_game::button("Main menu");
    ASSERT_NE(main_menu, nullptr);
    int x = main_menu->x();
    std::string output = ::testing::internal::GetCapturedStderr();
    unsetenv("BRINDLEMOOR_TRACE");
    std::string holes;
    // Collects the text after each "hole: " up to the end of its line, so the holes must have
    // loaded in order from 1 to 18.
    for (std::size_t at = output.find("hole: "); at != std::string::npos; at = output.find("hole: ", at + 1))
        holes += output.substr(at + 6, output.find('\n', at) - at - 6) + " ";
    EXPECT_EQ(holes, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 ");
    // "Main menu" stands where it stands beside "Publish score" on the other courses' screen.
    EXPECT_EQ(x, 260 + g_widgets::wide_width() + 8);
}

TEST_F(play_test, the_stop_dialog_resumes_or_leaves_and_never_ends_a_stroke)
{
    start();
    course("Course A", "First 9 holes");
    choose("Main menu");
    ASSERT_TRUE(g_stop_dialog::exists());
    // The in-game button is disabled for as long as the dialog is open.
    EXPECT_EQ(in_game_button()->state(), state_disabled);
    // The blocker takes the clicks: no power, no stroke.
    game->click_at(400, 100);
    // The click at (400, 100) lands on the dialog's blocker, so the bar stays idle.
    EXPECT_EQ(g_play::current()->power_bar()->current_phase(), g_power_bar::idle);
    // Escape closes the dialog, but the resume is only pending until the game settles.
    game->key(key_escape);
    EXPECT_TRUE(g_play::current()->resume_pending());
    ASSERT_TRUE(game->settle());
    EXPECT_FALSE(g_stop_dialog::exists());
    EXPECT_EQ(g_game::state(), g_state::aiming);
    EXPECT_EQ(in_game_button()->state(), state_normal);

    // Opened and closed while the ball rolls: the stroke goes on to its own end.
    scripted_game::pointer(event_button_down, 400, 300);
    // Same swing as stroke(), done step by step so the dialog can be opened while the ball rolls.
    game->tick(full_swing_ticks);
    scripted_game::pointer(event_button_up, 400, 300);
    game->deliver();
    ASSERT_EQ(g_game::state(), g_state::ball_moving);
    // Twelve ticks with the dialog open, then twelve after "Play", and the ball still rolls after
    // both.
    game->click("Main menu");
    ASSERT_TRUE(g_stop_dialog::exists());
    for (int i = 0; i < 12; ++i)
        game->tick();
    EXPECT_EQ(g_game::state(), g_state::ball_moving);
    game->click("Play");
    for (int i = 0; i < 12; ++i)
        game->tick();
    EXPECT_EQ(g_game::state(), g_state::ball_moving);
    EXPECT_FALSE(g_stop_dialog::exists());
    // Neither does a stray "animations finished" while the ball rolls.
    game_display->post_app(app_animations_finished);
    // The game_display message is delivered through the same path as real events.
    game->deliver();
    EXPECT_EQ(g_game::state(), g_state::ball_moving);
    roll();
    ASSERT_TRUE(game->settle());
    EXPECT_EQ(g_game::state(), g_state::hole_result);
    EXPECT_STREQ(g_play::current()->info_panel()->strokes_label()->text(), "Strokes 1");

    // "Main menu" in the dialog leaves for the menu.
    game->click("Score");
    // Goes on to hole 2 and opens the stop dialog there.
    ASSERT_TRUE(game->settle());
    choose("Next hole");
    choose("Main menu");
    // Two "Main menu" buttons are on show: the in-game one, disabled, and the dialog's.
    f_window_button* leave = nullptr;
    // Of the buttons named "Main menu", the one parented to the dialog's box is the one that
    // leaves.
    for (f_window_button* b : scripted_game::buttons("Main menu"))
        if (b->parent() == g_stop_dialog::box())
            leave = b;
    ASSERT_NE(leave, nullptr);
    game->click_at(scripted_game::screen_x(leave) + 10, scripted_game::screen_y(leave) + 10);
    EXPECT_EQ(g_game::state(), g_state::leaving_play);
    ASSERT_TRUE(game->settle());
    EXPECT_EQ(g_game::state(), g_state::menu);
    EXPECT_EQ(g_play::current(), nullptr);
}

TEST_F(play_test, a_hole_map_that_cannot_be_read_returns_to_the_menu_with_its_error)
{
    ::testing::internal::CaptureStderr();
    // This hole map ends after its grid size with no rows after it, so loading hole 5 fails.
    start({{"hole5.txt", "3\nplaysheet.png\n4\n"}});
    practice(5);
    std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_game::state(), g_state::menu);
    EXPECT_EQ(g_play::current(), nullptr);
    // Only the error text is checked; the number printed with it comes from the map reader.
    EXPECT_NE(output.find("read map: error 107"), std::string::npos) << output;
    // The menu works as before.
    choose("Credits");
    EXPECT_EQ(scripted_game::panel(), g_menu_panels::credits);
}

TEST_F(play_test, ball_sounds_are_played_only_while_the_ball_moves)
{
    // With the trace on, each sound played writes an "effect: " line to stderr.
    setenv("BRINDLEMOOR_TRACE", "1", 1);
    ::testing::internal::CaptureStderr();
    start();
    practice(3);
    // Posted while still aiming, before the stroke, so it must make no sound.
    game_display->post_app(8);
    game->deliver();
    scripted_game::pointer(event_button_down, 400, 300);
    game->tick(full_swing_ticks);
    scripted_game::pointer(event_button_up, 400, 300);
    game->deliver();
    // Posted right after the release, while the ball is moving.
    game_display->post_app(10);
    game->deliver();
    roll();
    ASSERT_EQ(g_game::state(), g_state::hole_result);
    // Both are posted after the hole has ended, so neither may make a sound.
    game_display->post_app(app_first_ball_sound);
    game_display->post_app(app_last_ball_sound);
    game->deliver();
    std::string output = ::testing::internal::GetCapturedStderr();
    unsetenv("BRINDLEMOOR_TRACE");
    std::string effects;
    // Collects the text after each "effect: " up to the end of its line, in the order played.
    for (std::size_t at = output.find("effect: "); at != std::string::npos; at = output.find("effect: ", at + 1))
        effects += output.substr(at + 8, output.find('\n', at) - at - 8) + " ";
    // The sand sound posted during the stroke, and the cup's own (13 gives effect 7).
    EXPECT_EQ(effects, "4 7 ");
}


TEST_F(play_test, a_stop_dialog_still_open_when_the_score_sheet_comes_goes_when_closed)
{
    start();
    course("Course A", "First 9 holes");
    scripted_game::pointer(event_button_down, 400, 300);
    game->tick(full_swing_ticks);
    scripted_game::pointer(event_button_up, 400, 300);
    game->deliver();
    // Opens the stop dialog while the ball is still rolling.
    game->click("Main menu");
    roll();
    ASSERT_EQ(g_game::state(), g_state::hole_result);
    ASSERT_TRUE(g_stop_dialog::exists());
    // The banner moves on by itself behind the dialog.
    game->tick(g_banner::countdown_start);
    // The countdown has run out behind the dialog, which is still open when the score sheet is
    // reached.
    ASSERT_TRUE(game->settle());
    ASSERT_EQ(g_game::state(), g_state::score_sheet);
    // "Play" closes the dialog on the score sheet, and the course goes on with hole 2.
    game->click("Play");
    ASSERT_TRUE(game->settle());
    EXPECT_FALSE(g_stop_dialog::exists());
    choose("Next hole");
    EXPECT_EQ(g_game::state(), g_state::aiming);
    EXPECT_STREQ(g_play::current()->info_panel()->hole_label()->text(), "Hole 2");
}

// A hole teed off near the map's top corner, with the cup along the top edge to the right:
// kept in view as they are, the golfer and the ball would stand under the information panel.
TEST_F(play_test, the_golfer_and_the_ball_stay_clear_of_the_panel_on_a_tee_at_the_top_of_the_map)
{
    std::ostringstream text;
    // The same layout as the other hole files: a header, the grid size, two lines of numbers, then
    // grid rows of tiles, here with one "00b" tile at row 1, column 7.
    text << "3\nplaysheet.png\n" << play_package::grid << "\n1,1,270\n0,0,50,0\n";
    for (int j = 0; j < play_package::grid; ++j) {
        for (int i = 0; i < play_package::grid; ++i)
            text << (j == 1 && i == 7 ? "00b " : "00a ");
        text << "\n";
    }
    start({{"hole1.txt", text.str()}});
    practice(1);
    g_play* play = g_play::current();
    g_hole* hole = play->hole();
    // The panel's box on screen, in the same left, top, right, bottom form that g_view uses.
    g_view::box panel = play->info_panel()->shown_box();

    // On screen with the view at (x, y): clear of the panel and whole.
    auto clear = [&](int x, int y) {
        // must_see is given in map coordinates; subtracting the view puts it on screen. It must
        // not overlap the panel, though touching edges are allowed, and it must lie wholly on the
        // screen.
        g_hole::area a = hole->must_see();
        g_view::box s{a.left - x, a.top - y, a.right - x, a.bottom - y};
        bool apart = s.right <= panel.left || s.left >= panel.right || s.bottom <= panel.top || s.top >= panel.bottom;
        return apart && s.left >= 0 && s.top >= 0 && s.right <= screen_width && s.bottom <= screen_height;
    };
    int cx, cy, bx, by, x, y;
    hole->cup_screen_position(&cx, &cy);
    hole->ball_screen_position(&bx, &by);
    // target alone, which ignores the panel, must put the area under the panel; otherwise this map
    // no longer tests the clearing, and the assert message says so.
    g_view::target(cx, cy, bx, by, hole->map_window()->width(), hole->map_window()->height(), &x, &y);
    ASSERT_FALSE(clear(x, y)) << "the hole no longer puts the golfer under the panel";
    EXPECT_TRUE(clear(play->view_x(), play->view_y()));
    // The map window sits at minus the view position, so the view and the drawn map agree.
    EXPECT_EQ(hole->map_window()->x(), -play->view_x());
    EXPECT_EQ(hole->map_window()->y(), -play->view_y());

    // A short stroke along the top edge: the ball rests near the top again, and the view
    // follows it without leaving it under the panel.
    stroke(6);
    ASSERT_EQ(g_game::state(), g_state::aiming);
    // After 30 more ticks the view, wherever it has moved to, must still keep the area clear of
    // the panel.
    game->tick(30);
    EXPECT_TRUE(clear(play->view_x(), play->view_y()));
    // The view never goes above the map's top edge.
    EXPECT_GE(play->view_y(), 0);
}
