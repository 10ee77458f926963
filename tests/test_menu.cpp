/*
 * Drives the game's title menu end to end through scripted_game, which clicks buttons by caption,
 * types, ticks frames and waits for the screen to settle. It checks panel changes, layout,
 * animation, the trace output, settings written to disk, and what happens when data files fail to
 * load. Each menu_test case gets its own settings folder, so stored options never carry over
 * between tests. start must run before any of the click, key or choose helpers, since they all act
 * on the game it creates. Failures that end the process run in a child process, so their messages
 * can be read afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "corpus.h"
#include "f_display.h"
#include "f_image.h"
#include "f_surface.h"
#include "f_window_edit.h"
#include "f_window_image.h"
#include "g_commands.h"
#include "g_course.h"
#include "g_settings.h"
#include "g_setup_panels.h"
#include "g_sound_button.h"
#include "g_title_background.h"
#include "play_package.h"
#include "png_writer.h"
#include "scratch_dir.h"
#include "scripted_game.h"

namespace {

namespace fs = std::filesystem;

// One game per test, with a settings folder of its own.
class menu_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test and wiped, so each test begins with no
        // settings file unless it writes one.
        config = scratch_dir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(config);
        fs::create_directories(config);
        // Cleared so that only the trace test, which sets the variable itself, gets trace output
        // on stderr.
        unsetenv("BRINDLEMOOR_TRACE");
    }

    // The game's settings file inside the per-test folder; write_settings and read_settings both
    // go through this path.
    fs::path settings_file() const { return config / "Varnock" / "Brindlemoor" / "settings.ini"; }

    void write_settings(const std::string& text)
    {
        fs::create_directories(settings_file().parent_path());
        // Binary mode keeps the text exactly as given, including its line endings.
        std::ofstream(settings_file(), std::ios::binary) << text;
    }

    // Starts the game and lets the menu finish rising.
    void start(const fs::path& data_folder = BRINDLEMOOR_BUILD_DIR)
    {
        // The game takes the per-test settings folder and a data folder, which defaults to the
        // build directory holding the generated package.
        game = std::make_unique<scripted_game>(config, data_folder);
        // settle fails if the screen never stops changing; the checks that follow only hold once
        // the menu has finished rising.
        ASSERT_TRUE(game->settle());
        ASSERT_EQ(g_game::state(), g_state::menu);
        ASSERT_EQ(scripted_game::panel(), g_menu_panels::main_menu);
    }

    // Clicks a button on show and waits until the screen has finished changing.
    void choose(const char* text)
    {
        game->click(text);
        // The button text is attached to the failure so a stuck animation shows which click caused
        // it.
        ASSERT_TRUE(game->settle()) << text;
    }

    void key(int code)
    {
        game->key(code);
        ASSERT_TRUE(game->settle());
    }

    // Reaches the course set-up panel (7) through the menus.
    void open_course_setup()
    {
        choose("Play course");
        choose("Course A");
        choose("First 9 holes");
        ASSERT_EQ(scripted_game::panel(), g_menu_panels::course_setup);
    }

    static g_menu_panels& panels() { return g_menu::current()->panels(); }
    static f_window_edit* name_field() { return panels().setup()->name_field(); }

    void clear_name_field()
    {
        // A click just inside the field's top left corner gives it the focus, so the keys below
        // reach it.
        game->click_at(scripted_game::screen_x(name_field()) + 10, scripted_game::screen_y(name_field()) + 5);
        // Thirty rounds of delete and backspace empty any text up to thirty characters, wherever
        // the cursor sits; a stored name can be twenty long.
        for (int i = 0; i < 30; ++i) {
            f_window::dispatch({event_key_down, 0, 0, key_delete});
            f_window::dispatch({event_key_down, 0, 0, key_backspace});
        }
        ASSERT_STREQ(name_field()->text(), "");
    }

    static bool contains(const std::vector<std::string>& texts, const std::string& text)
    {
        for (const std::string& t : texts)
            if (t == text)
                return true;
        return false;
    }

    std::string read_settings() const
    {
        std::ifstream in(settings_file(), std::ios::binary);
        std::stringstream s;
        // The whole file is read into one string so that searches see it byte for byte.
        s << in.rdbuf();
        return s.str();
    }

    fs::path config;
    std::unique_ptr<scripted_game> game;
};

} // namespace

TEST_F(menu_test, title_screen_rises_with_logo_caption_sound_button_and_main_menu)
{
    start();
    g_menu* menu = g_menu::current();
    f_window* logo = menu->logo();
    // Centred horizontally: for example, a 300 wide logo on an 800 wide screen sits at x 250.
    EXPECT_EQ(logo->x(), (screen_width - logo->width()) / 2);
    EXPECT_EQ(logo->y(), 30);
    // Transparency 0 means fully shown; the leaving animation ends at 256, fully gone.
    EXPECT_EQ(scripted_game::transparency(logo), 0);
    f_window_text* caption = menu->caption();
    EXPECT_STREQ(caption->text(), "Version 1.5.1");
    EXPECT_EQ(caption->x(), (screen_width - caption->width()) / 2);
    EXPECT_EQ(caption->y(), 10);
    EXPECT_EQ(scripted_game::transparency(caption), 0);
    f_window_button* sound = g_sound_button::button();
    ASSERT_NE(sound, nullptr);
    // Measured in screen coordinates, the sound button sits 50 pixels in from the right edge and
    // 50 down from the top.
    EXPECT_EQ(scripted_game::screen_x(sound), screen_width - sound->width() - 50);
    EXPECT_EQ(scripted_game::screen_y(sound), 50);
    EXPECT_FALSE(sound->latched());

    // The main menu buttons stand 48 pixels apart starting at y 378, so they sit at 378, 426, 474
    // and 522.
    int row = 378;
    for (const char* text : {"Practice hole", "Play course", "Credits", "Exit game"}) {
        f_window_button* b = scripted_game::button(text);
        ASSERT_NE(b, nullptr) << text;
        EXPECT_EQ(scripted_game::screen_x(b), (screen_width - b->width()) / 2) << text;
        EXPECT_EQ(scripted_game::screen_y(b), row) << text;
        row += 48;
    }
    // Only the main menu was built.
    for (int n = 1; n < g_menu_panels::count; ++n)
        EXPECT_EQ(panels().panel(n), nullptr) << n;
}

TEST_F(menu_test, title_background_scrolls_a_pixel_a_frame_and_wraps_where_the_copy_hides_the_jump)
{
    start();
    f_window* background = g_menu::current()->background();
    // The background is the picture plus one extra screen width of copied columns, so picture is
    // its width less one screen.
    int picture = background->width() - screen_width;
    ASSERT_GE(picture, screen_width);
    int x = background->x();
    // Three ticks move the background three pixels to the left.
    game->tick(3);
    EXPECT_EQ(background->x(), x - 3);

    // One step before the end, at x = -(picture - 1), the next tick would land where the copied
    // columns line up with the start; it wraps to 0 instead, which shows the same pixels.
    background->set_geometry(-(picture - 1), 0, background->width(), background->height());
    game->tick();
    EXPECT_EQ(background->x(), 0);

    // The columns after the picture repeat its first screen width.
    f_surface* s = background->surface();
    int pitch = 0;
    // Every 37th row, the first screen width of pixels is compared with the same span starting
    // picture columns later.
    const std::uint8_t* pixels = s->lock(&pitch);
    int bytes = bytes_per_pixel(s->format());
    for (int y = 0; y < s->height(); y += 37)
        EXPECT_EQ(0, std::memcmp(pixels + y * pitch, pixels + y * pitch + picture * bytes,
                                 static_cast<std::size_t>(screen_width * bytes)))
            << "row " << y;
    s->unlock();
}

TEST_F(menu_test, the_title_music_starts_from_its_beginning_at_every_entry_of_the_menu)
{
    // Skipped when the test corpus is absent, since the music module comes from it.
    SKIP_WITHOUT_CORPUS();
    // The generated package, and a module beside it as a loose file.
    fs::path data = config / "data";
    fs::create_directories(data);
    // The package is linked rather than copied, and the module is placed beside it as title.xm.
    fs::create_symlink(fs::path(BRINDLEMOOR_BUILD_DIR) / "data.gpk", data / "data.gpk");
    fs::copy_file(fs::path(BRINDLEMOOR_CORPUS) / "music" / "openmpt-test.xm", data / "title.xm");
    start(data);
    ASSERT_NE(Player_GetModule(), nullptr);
    ASSERT_GE(Player_GetModule()->numpos, 2);
    // Moving the song to position 1 gives a value that only a restart from the beginning would set
    // back to 0.
    Player_SetPosition(1);
    ASSERT_EQ(Player_GetModule()->sngpos, 1);

    choose("Practice hole");
    choose("Course A");
    choose("Hole 1");
    // After Hole 1 is chosen, this starts play on that practice hole.
    choose("Practice hole");
    // Back from the hole (or at once, when the package has no such hole).
    if (g_game::in_game(g_game::state()))
        key(key_escape);
    ASSERT_EQ(g_game::state(), g_state::menu);
    ASSERT_NE(Player_GetModule(), nullptr);
    // Back in the menu, the module is at position 0 again and playing.
    EXPECT_EQ(Player_GetModule()->sngpos, 0);
    EXPECT_TRUE(Player_Active());
}

TEST_F(menu_test, main_menu_buttons_lead_to_their_panels_and_main_menu_back)
{
    struct {
        const char* button;
        int panel;
        int built_with; // the partner built together with it, or none
        std::vector<std::string> texts;
    } cases[] = {
        {"Practice hole", g_menu_panels::practice_course, g_menu_panels::course_play_course,
         {"Course A", "Course B", "Main menu"}},
        {"Play course", g_menu_panels::course_play_course, g_menu_panels::practice_course,
         {"Course A", "Course B", "Random course", "Main menu"}},
        {"Credits", g_menu_panels::credits, g_menu_panels::none,
         {"Programmed by", "Tamsin Harrowgate", "Graphics and design by", "Odile Fenwick", "Music by",
          "Barnaby Quillon", "Main menu"}},
    };
    start();
    for (auto& c : cases) {
        choose(c.button);
        EXPECT_EQ(scripted_game::panel(), c.panel) << c.button;
        // Every panel shows the version caption first, then its own texts in order.
        std::vector<std::string> expected = {"Version 1.5.1"};
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        EXPECT_EQ(scripted_game::texts_on_show(), expected) << c.button;
        // The practice and play-course panels are built as a pair, so showing one makes the other
        // exist as well.
        if (c.built_with != g_menu_panels::none) {
            EXPECT_NE(panels().panel(c.built_with), nullptr) << c.button;
        }
        choose("Main menu");
        EXPECT_EQ(scripted_game::panel(), g_menu_panels::main_menu) << c.button;
        EXPECT_EQ(g_game::state(), g_state::menu);
    }
}

TEST_F(menu_test, practice_hole_panels_switch_between_each_other_and_to_the_course_choice)
{
    start();
    choose("Practice hole");
    choose("Course B");
    ASSERT_EQ(scripted_game::panel(), g_menu_panels::practice_holes_1_9);
    // The second nine is built together with the first, though it is not on show yet.
    EXPECT_NE(panels().panel(g_menu_panels::practice_holes_10_18), nullptr);
    for (int hole = 1; hole <= 9; ++hole)
        EXPECT_NE(scripted_game::button(("Hole " + std::to_string(hole)).c_str()), nullptr) << hole;
    EXPECT_EQ(scripted_game::button("Hole 10"), nullptr);

    choose("Holes 10-18");
    ASSERT_EQ(scripted_game::panel(), g_menu_panels::practice_holes_10_18);
    for (int hole = 10; hole <= 18; ++hole)
        EXPECT_NE(scripted_game::button(("Hole " + std::to_string(hole)).c_str()), nullptr) << hole;

    // "Holes 1-9" goes back to the course choice, not to the first nine.
    choose("Holes 1-9");
    EXPECT_EQ(scripted_game::panel(), g_menu_panels::practice_course);

    choose("Course B");
    choose("Holes 10-18");
    choose("Hole 12");
    EXPECT_EQ(scripted_game::panel(), g_menu_panels::practice_setup);
    // Choosing Hole 12 stores it as the course hole before play starts.
    EXPECT_EQ(game_course.hole, 12);
    // Clicked without settling, so the state is read the moment the start command has run.
    game->click("Practice hole");
    EXPECT_EQ(g_game::state(), g_state::starting_play);
    EXPECT_EQ(game_course.play_mode, g_course::mode_practice);
    EXPECT_STREQ(game_course.hole_pattern, "holeb%d.txt");
}

TEST_F(menu_test, escape_on_the_main_menu_leaves_exactly_as_exit_game_does)
{
    // What the leaving screen looks like, frame by frame.
    auto film = [](scripted_game& g) {
        std::vector<int> frames;
        g_menu* menu = g_menu::current();
        for (int i = 0; i < 40; ++i) {
            g.tick();
            frames.push_back(menu->logo()->transparency());
            frames.push_back(menu->caption()->y());
            frames.push_back(menu->caption()->transparency());
            frames.push_back(menu->background()->transparency());
            frames.push_back(g_sound_button::button()->x());
            frames.push_back(menu->panels().panel(0)->x());
            frames.push_back(menu->panels().panel(0)->transparency());
        }
        return frames;
    };
    std::vector<int> films[2];
    for (int way = 0; way < 2; ++way) {
        start();
        if (way == 0)
            game->key(key_escape);
        else
            game->click("Exit game");
        // deliver hands over the posted events without running frames, so the state is read before
        // any animation.
        game->deliver();
        EXPECT_EQ(g_game::state(), g_state::quitting) << way;
        // Escape becomes the same exit command as the button, posted exactly once.
        EXPECT_EQ(game->posted_of_type(event_command), std::vector<int>{command_exit}) << way;
        // Quit is only requested when the leaving animation ends, which happens inside settle
        // below.
        EXPECT_FALSE(game->quit_requested) << way;
        films[way] = film(*game);
        ASSERT_TRUE(game->settle()) << way;
        EXPECT_TRUE(game->quit_requested) << way;
        EXPECT_EQ(game->quit_code, 0) << way;
        EXPECT_EQ(g_menu::current()->background()->transparency(), 256) << way;
        // Destroying the game lets the second way begin from a freshly started one.
        game.reset();
    }
    // Identical films show that both ways take the same leaving path.
    EXPECT_EQ(films[0], films[1]);
}

TEST_F(menu_test, escape_elsewhere_returns_to_the_main_menu)
{
    start();
    const char* paths[][3] = {
        {"Practice hole", nullptr, nullptr},
        {"Credits", nullptr, nullptr},
        {"Practice hole", "Course A", nullptr},
        {"Play course", "Course B", "Last 9 holes"},
    };
    // Each path starts from the main menu, where the previous escape left the game.
    for (auto& path : paths) {
        for (const char* step : path)
            if (step != nullptr)
                choose(step);
        ASSERT_NE(scripted_game::panel(), g_menu_panels::main_menu);
        key(key_escape);
        EXPECT_EQ(scripted_game::panel(), g_menu_panels::main_menu) << path[0];
        EXPECT_EQ(g_game::state(), g_state::menu);
    }
    // With the name field holding the focus as well.
    open_course_setup();
    game->click_at(scripted_game::screen_x(name_field()) + 10, scripted_game::screen_y(name_field()) + 5);
    // Confirms that the name field holds the focus, so escape must still leave the panel even
    // while a text field is being edited.
    ASSERT_EQ(f_window::focus_window(), name_field());
    key(key_escape);
    EXPECT_EQ(scripted_game::panel(), g_menu_panels::main_menu);
}

TEST_F(menu_test, the_window_being_destroyed_requests_quit_at_once)
{
    start();
    // A destroyed window needs no settling: one deliver is enough to request the quit.
    f_window::dispatch({event_destroyed, 0, 0, 0});
    game->deliver();
    EXPECT_TRUE(game->quit_requested);
    EXPECT_EQ(game->quit_code, 0);
}

TEST_F(menu_test, set_up_panels_latch_the_same_character_and_ball_whichever_panel_chose_them)
{
    start();
    open_course_setup();
    g_setup_panels* setup = panels().setup();
    ASSERT_NE(panels().panel(g_menu_panels::practice_setup), nullptr);
    // check looks at both the practice and the course set-up panels, since one choice must latch
    // the same button on each.
    auto check = [&](int character, int ball, const char* where) {
        EXPECT_EQ(player_character, character) << where;
        EXPECT_EQ(player_ball, ball) << where;
        for (int p : {g_setup_panels::practice, g_setup_panels::course}) {
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(setup->character_button(p, c)->latched(), c == character) << where << " panel " << p;
            for (int b = 0; b < 3; ++b)
                EXPECT_EQ(setup->ball_button(p, b)->latched(), b == ball) << where << " panel " << p;
        }
    };
    check(0, 0, "start");
    choose("Female");
    choose("Light");
    check(1, 1, "course panel");
    choose("Main menu");
    choose("Practice hole");
    choose("Course A");
    choose("Hole 3");
    choose("Male");
    choose("Heavy");
    // A second click on Heavy leaves it latched, so a ball choice is not switched off by clicking
    // it again.
    choose("Heavy");
    check(0, 2, "practice panel");
}

TEST_F(menu_test, the_typed_name_is_kept_cut_and_replaced_only_where_it_should_be)
{
    start();
    open_course_setup();
    // The field starts with the default name.
    EXPECT_STREQ(name_field()->text(), "Player");
    clear_name_field();
    game->type("Ann");
    // Leaving by Main menu stores the field's text as the player name.
    choose("Main menu");
    EXPECT_STREQ(player_name, "Ann");
    open_course_setup();
    EXPECT_STREQ(name_field()->text(), "Ann");

    // Practice never reads the field.
    game->type("Zed");
    // Posting a practice-hole command jumps from the course panel to the practice set-up while the
    // field still holds the extra typed text.
    scripted_game::post_command(command_first_practice_hole + 4);
    ASSERT_TRUE(game->settle());
    ASSERT_EQ(scripted_game::panel(), g_menu_panels::practice_setup);
    game->click("Practice hole");
    EXPECT_EQ(g_game::state(), g_state::starting_play);
    // Practice keeps the stored name and ignores what was typed.
    EXPECT_STREQ(player_name, "Ann");
    ASSERT_TRUE(game->settle());
    // Back from the hole (or at once, when the package has no such hole).
    if (g_game::in_game(g_game::state()))
        key(key_escape);
    ASSERT_EQ(g_game::state(), g_state::menu);

    // An emptied field starts the course as "Player".
    open_course_setup();
    clear_name_field();
    choose("Main menu");
    // An emptied field is stored empty on the way back; only starting a course puts the default
    // name in its place.
    EXPECT_STREQ(player_name, "");
    open_course_setup();
    clear_name_field();
    game->click("Start playing");
    EXPECT_EQ(g_game::state(), g_state::starting_play);
    EXPECT_STREQ(player_name, "Player");
}

TEST_F(menu_test, a_stored_name_is_cut_at_twenty_characters_and_kept_so)
{
    write_settings("PlayerName=ABCDEFGHIJKLMNOPQRSTUVWXYZ\n");
    start();
    // Only the first twenty characters are kept, A through T.
    EXPECT_STREQ(player_name, "ABCDEFGHIJKLMNOPQRST");
    open_course_setup();
    EXPECT_STREQ(name_field()->text(), "ABCDEFGHIJKLMNOPQRST");
    // The field takes no more than 9 characters from the keyboard.
    game->type("XYZ");
    EXPECT_STREQ(name_field()->text(), "ABCDEFGHIJKLMNOPQRST");
    choose("Start playing");
    EXPECT_STREQ(player_name, "ABCDEFGHIJKLMNOPQRST");
    ASSERT_TRUE(game->settle());
    // Ending the game writes the settings file that is read next.
    game->end();
    EXPECT_NE(read_settings().find("PlayerName=ABCDEFGHIJKLMNOPQRST\n"), std::string::npos) << read_settings();
}

TEST_F(menu_test, a_start_whose_hole_cannot_be_read_ends_in_a_new_menu_with_course_a_and_the_player_choices_kept)
{
    fs::path data = config / "data";
    // The copied package has holeb1.txt replaced with damaged text, so the first hole of course B
    // cannot be read.
    ASSERT_TRUE(play_package::write(fs::path(BRINDLEMOOR_BUILD_DIR) / "data.gpk", data, {{"holeb1.txt", "damaged"}}));
    start(data);
    choose("Play course");
    choose("Course B");
    choose("18 holes");
    choose("Female");
    choose("Light");
    clear_name_field();
    game->type("Bea");
    game->click("Start playing");
    EXPECT_EQ(g_game::state(), g_state::starting_play);
    EXPECT_EQ(game_course.course, g_course::course_b);
    EXPECT_EQ(game_course.play_mode, g_course::mode_all_holes);
    EXPECT_EQ(game_course.hole, 1);
    EXPECT_STREQ(game_course.hole_pattern, "holeb%d.txt");
    // No menu command arrives while the menu leaves.
    game->tick(5);
    // A click where a main menu button stands, made while the menu is leaving, posts nothing, so
    // the last command is still the start.
    game->click_at(400, 398);
    EXPECT_EQ(game->posted_of_type(event_command).back(), command_start_course);

    ASSERT_TRUE(game->settle());
    EXPECT_EQ(g_game::state(), g_state::menu);
    // After the failed start the game is back in a new menu, with the course reset to A but
    // character, ball and name kept.
    EXPECT_EQ(game_course.course, g_course::course_a);
    EXPECT_EQ(player_character, 1);
    EXPECT_EQ(player_ball, 1);
    EXPECT_STREQ(player_name, "Bea");
    // The new menu builds its panels again when they are first shown.
    for (int n = 1; n < g_menu_panels::count; ++n)
        EXPECT_EQ(panels().panel(n), nullptr) << n;
    open_course_setup();
    EXPECT_STREQ(name_field()->text(), "Bea");
    EXPECT_TRUE(panels().setup()->character_button(g_setup_panels::course, 1)->latched());
    EXPECT_TRUE(panels().setup()->ball_button(g_setup_panels::course, 1)->latched());
}

TEST(course_setup, ranges_give_play_mode_first_hole_and_pattern)
{
    struct {
        int course, range, mode, hole;
        const char* pattern;
    } cases[] = {
        {g_course::course_a, command_first_nine, g_course::mode_first_nine, 1, "hole%d.txt"},
        {g_course::course_b, command_last_nine, g_course::mode_last_nine, 10, "holeb%d.txt"},
        {g_course::course_random, command_all_holes, g_course::mode_all_holes, 1, "holeb%d.txt"},
    };
    for (auto& c : cases) {
        g_course course;
        course.course = c.course;
        course.range = c.range;
        // start_course derives mode, first hole and file pattern from course and range alone: the
        // last nine begin at hole 10, course A uses hole%d.txt, and both B and random use
        // holeb%d.txt.
        course.start_course();
        EXPECT_EQ(course.play_mode, c.mode) << c.range;
        EXPECT_EQ(course.hole, c.hole) << c.range;
        EXPECT_STREQ(course.hole_pattern, c.pattern) << c.range;
    }
}

TEST_F(menu_test, clicks_while_a_panel_slides_are_dropped)
{
    start();
    game->click("Practice hole");
    // Fifteen frames in, the main panel is still sliding out while the course panel slides in.
    game->tick(15);
    ASSERT_GT(f_window::running_animations(), 0);
    // Under the pointer: "Practice hole" sliding out, then "Course A" sliding in.
    f_window_button* course_a = scripted_game::buttons("Course A").front();
    ASSERT_LT(scripted_game::transparency(course_a), 256);
    game->click_at(400, 398);
    game->click_at(scripted_game::screen_x(course_a) + 20, 398);
    ASSERT_TRUE(game->settle());
    // Only the first click, on the outgoing Practice hole button, posted a command.
    EXPECT_EQ(game->posted_of_type(event_command), std::vector<int>{command_practice});
    EXPECT_EQ(scripted_game::panel(), g_menu_panels::practice_course);
}

TEST_F(menu_test, the_sound_button_latches_while_the_sound_is_off_and_the_switch_is_saved)
{
    struct {
        const char* stored;
        bool latched_at_start;
        int clicks;
        const char* saved;
    } cases[] = {
        {"", false, 1, "SoundEnable=0"},
        {"SoundEnable=0\n", true, 1, "SoundEnable=1"},
        {"SoundEnable=0\n", true, 2, "SoundEnable=0"},
    };
    for (auto& c : cases) {
        fs::remove_all(config);
        write_settings(c.stored);
        start();
        EXPECT_EQ(g_sound_button::button()->latched(), c.latched_at_start) << c.stored;
        // on tracks the expected sound state; the button is latched while the sound is off.
        bool on = !c.latched_at_start;
        for (int i = 0; i < c.clicks; ++i) {
            // y 70 falls inside the button, whose top edge is at y 50.
            game->click_at(scripted_game::screen_x(g_sound_button::button()) + 20, 70);
            on = !on;
            EXPECT_EQ(game_sound->sound_on(), on) << c.stored << i;
            EXPECT_EQ(g_sound_button::button()->latched(), !on) << c.stored << i;
        }
        // Destroying the game writes the settings, which are then checked both as text and as
        // loaded by g_settings.
        game.reset();
        EXPECT_NE(read_settings().find(c.saved), std::string::npos) << c.stored << "\n" << read_settings();
        g_settings settings;
        settings.load_settings();
        EXPECT_EQ(settings.sound_choice(), on) << c.stored;
    }
}

TEST_F(menu_test, the_trace_names_states_panels_and_commands_only_when_asked)
{
    // The numbers are the raw command and panel values, as the trace prints them.
    const char* expected = "state: menu\npanel: 0\nframe: first\n"
                           "command: 5\npanel: 8\n"
                           "command: 21\npanel: 0\n"
                           "command: 25\n"
                           "command: 6\npanel: none\nstate: quitting\nquit\n";
    for (bool traced : {true, false}) {
        if (traced)
            setenv("BRINDLEMOOR_TRACE", "1", 1);
        else
            unsetenv("BRINDLEMOOR_TRACE");
        ::testing::internal::CaptureStderr();
        start();
        choose("Credits");
        choose("Main menu");
        game->click_at(scripted_game::screen_x(g_sound_button::button()) + 20, 70);
        choose("Exit game");
        EXPECT_TRUE(game->quit_requested);
        game.reset();
        std::string output = ::testing::internal::GetCapturedStderr();
        // Without the variable set, nothing at all reaches stderr.
        EXPECT_EQ(output, traced ? expected : "");
    }
    // Cleared again so that later tests run without the trace.
    unsetenv("BRINDLEMOOR_TRACE");
}

TEST(load_image, a_picture_that_cannot_be_loaded_ends_the_game_with_the_message_of_its_fault)
{
    fs::path folder = scratch_dir() / "pictures";
    fs::create_directories(folder);
    // A file with a valid signature followed by data that is not a picture.
    std::ofstream(folder / "damaged.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << "not a picture";
    // A header that promises more pixels than the decoder takes.
    png_picture huge = make_png_picture(1, 1, PNG_COLOR_TYPE_RGB, 8);
    std::string bytes = encode_png(huge);
    std::string ihdr;
    // Width and height of 20000 each, written big-endian four bytes at a time, as PNG header
    // fields are stored.
    for (int v : {20000, 20000})
        for (int i = 3; i >= 0; --i)
            ihdr += static_cast<char>(v >> (8 * i));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    // Keeps the 8-byte signature and everything after the original header chunk, which ends at
    // byte 33, and puts the enlarged header between them.
    std::ofstream(folder / "huge.png", std::ios::binary)
        << bytes.substr(0, 8) + png_chunk("IHDR", ihdr) + bytes.substr(33);

    struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"missing.png", "missing.png not found.\nPlease re-install Brindlemoor and try again."},
        {"damaged.png", "damaged.png is corrupted\nPlease re-install Brindlemoor and try again."},
        {"huge.png", "Out of memory.\nPlease close other applications and try again."},
    };
    for (auto& c : cases) {
        // Each load runs in a child, because a failed load ends the process.
        child_outcome outcome = run_in_child([&] {
            // The scratch folder becomes the working directory, so the bare file names are looked
            // up there, and a display is created before loading.
            fs::current_path(folder);
            game_display = new f_display("load test", 800, 600);
            load_image(c.name);
        });
        // Even on failure the child exits with status 0; the message is found in its error output.
        EXPECT_TRUE(outcome.exited_with(0)) << c.name;
        EXPECT_NE(outcome.error_output.find(c.message), std::string::npos) << c.name << ": " << outcome.error_output;
    }
}
