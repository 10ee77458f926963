// Publishing a finished course from the course end screen: the scripted game plays the last
// nine holes of course B and publishes to the real score server, and to small servers of the
// test's own that answer in every other way.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "f_webrequest.h"
#include "f_window_edit.h"
#include "f_window_button.h"
#include "f_window_text.h"
#include "g_commands.h"
#include "g_course.h"
#include "g_course_end.h"
#include "g_game.h"
#include "g_publishing.h"
#include "g_settings.h"
#include "g_setup_panels.h"
#include "picture_png.h"
#include "play_package.h"
#include "scratch_dir.h"
#include "score_server_process.h"
#include "score_store.h"
#include "scripted_game.h"
#include "scripted_http_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Ticks the pointer button is held for each stroke in play_to_course_end; every hole there is
// played with this same swing.
constexpr int full_swing_ticks = 31;
// Status line colours as the tests compare them: white after a successful publish, light_red for
// every failure, light_blue while a request runs.
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t light_red = 0xFF9696;
constexpr std::uint32_t light_blue = 0x9696FF;

// Each test gets its own config and data folders under the scratch directory and its own scripted
// game; the helpers drive the course end screen and wait in real time for the request worker.
class publish_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name keeps the folders of different tests apart, so settings and data written
        // by one test never reach another.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        config = scratch_dir() / name / "config";
        data = scratch_dir() / name / "data";
        fs::create_directories(config / "Varnock" / "Brindlemoor");
        // The trace variable and both spellings of each proxy variable are cleared so that what
        // the tests see does not depend on the environment they run in.
        unsetenv("BRINDLEMOOR_TRACE");
        for (const char* proxy : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(proxy);
    }

    void TearDown() override
    {
        // The game goes first, which lets go of any request still running; the loop then gives the
        // workers up to five seconds to end, and the check fails the test if one is still alive.
        game.reset();
        // Requests let go end at once and post nothing.
        for (auto end = std::chrono::steady_clock::now() + 5s;
             f_webrequest::running_workers() > 0 && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(5ms);
        EXPECT_EQ(f_webrequest::running_workers(), 0);
    }

    // Starts the game with the score server of the settings file, then plays the last nine
    // holes of course B as "A&B X", one stroke each, up to the course end screen.
    void play_to_course_end(const std::string& score_server)
    {
        // The settings file is written before the game is made so that the game starts with this
        // score server; later in a test the server is changed through set_server instead.
        std::ofstream(config / "Varnock" / "Brindlemoor" / "settings.ini") << "ScoreServer=" << score_server << "\n";
        ASSERT_TRUE(play_package::write(fs::path(BRINDLEMOOR_BUILD_DIR) / "data.gpk", data, {}));
        game = std::make_unique<scripted_game>(config, data);
        ASSERT_TRUE(game->settle());
        choose("Play course");
        choose("Course B");
        choose("Last 9 holes");
        // The name field is clicked to take the focus, then 30 deletes and 30 backspaces clear
        // whatever it held, on either side of the cursor.
        auto* field = g_menu::current()->panels().setup()->name_field();
        game->click_at(scripted_game::screen_x(field) + 10, scripted_game::screen_y(field) + 5);
        for (int i = 0; i < 30; ++i) {
            f_window::dispatch({event_key_down, 0, 0, key_delete});
            f_window::dispatch({event_key_down, 0, 0, key_backspace});
        }
        // The ampersand and the space make the name need form encoding: expected_form sends it as
        // A%26B+X.
        game->type("A&B X");
        choose("Start playing");
        // One stroke per hole: press, hold for full_swing_ticks, release, then tick until the ball
        // stops, at most 3000 ticks so a ball that never stops cannot hang the test. The hole
        // number is streamed into the assertion so a failure names it.
        for (int n = 10; n <= 18; ++n) {
            ASSERT_EQ(g_game::state(), g_state::aiming) << n;
            scripted_game::pointer(event_button_down, 400, 300);
            game->tick(full_swing_ticks);
            scripted_game::pointer(event_button_up, 400, 300);
            game->deliver();
            for (int i = 0; i < 3000 && g_game::state() == g_state::ball_moving; ++i)
                game->tick();
            ASSERT_TRUE(game->settle());
            game->click_at(400, 150);
            ASSERT_TRUE(game->settle());
            // Hole 18 ends the round with Finish instead of Next hole, which must leave the game
            // on the course end screen.
            choose(n < 18 ? "Next hole" : "Finish");
        }
        ASSERT_EQ(g_game::state(), g_state::course_end);
    }

    // Clicks the control with this text and asserts the game settles. As with every ASSERT in a
    // helper, a failure returns only from the helper, not from the calling test.
    void choose(const char* text)
    {
        game->click(text);
        ASSERT_TRUE(game->settle()) << text;
    }

    // Presses "Publish score" (the answer may come at any time after).
    void publish() { game->click("Publish score"); }

    static void expect_publishing()
    {
        EXPECT_STREQ(status()->text(), "Publishing...");
        EXPECT_EQ(status()->text_colour(), light_blue);
    }

    // Lets real time pass until the request's answer has reached the status line.
    void wait_for_answer()
    {
        // The request runs on a worker, so real time must pass; each round delivers the events
        // posted meanwhile so the answer can reach the status line. After ten seconds the loop
        // gives up and the check below fails.
        for (auto end = std::chrono::steady_clock::now() + 10s;
             g_publishing::running() && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(2ms);
            game->deliver();
        }
        EXPECT_FALSE(g_publishing::running());
    }

    static void set_server(const std::string& host)
    {
        // Writes straight into the running game's settings, so the next press goes to the new host
        // without a restart; snprintf cuts a long host to the field's size and always ends it with
        // a terminator.
        std::snprintf(game_settings->score_server, sizeof game_settings->score_server, "%s", host.c_str());
    }

    static f_window_text* status() { return g_course_end::status(); }

    // Writes the screen beside the test program when the test failed, or always when
    // BRINDLEMOOR_KEEP_PICTURES is set, so that a person can look at it.
    void keep_screen(const char* name)
    {
        // Returns at once for a passing test unless BRINDLEMOOR_KEEP_PICTURES is set to any value.
        if (!HasFailure() && std::getenv("BRINDLEMOOR_KEEP_PICTURES") == nullptr)
            return;
        game->tick();
        std::string path = std::string(BRINDLEMOOR_BUILD_DIR) + "/" + name;
        if (write_surface_png(game_display->back_surface(), path))
            std::printf("picture written to %s\n", path.c_str());
    }

    // The form the course just played must give.
    static std::string expected_form()
    {
        // Holes 1 to 18 all come from the game's stroke table, so the unplayed first nine are sent
        // as 0: the body runs player=A%26B+X&mode=2&course=2&hole1=0 and so on up to hole18 with
        // its stroke count.
        std::string body = "player=A%26B+X&mode=2&course=2";
        for (int hole = 1; hole <= 18; ++hole)
            body += "&hole" + std::to_string(hole) + "=" + std::to_string(game_course.stroke_table[hole - 1]);
        return body;
    }

    fs::path config, data;
    std::unique_ptr<scripted_game> game;
};

TEST_F(publish_test, a_finished_course_reaches_the_real_score_server_once)
{
    // The server keeps its scores in an SQLite file in the scratch directory; port 0 lets it take
    // a free port, and its log is printed if no port was taken.
    server_process server("sqlite:" + (scratch_dir() / "publish_scores.db").string(), 0);
    ASSERT_NE(server.port(), 0) << server.log();
    std::string host = "127.0.0.1:" + std::to_string(server.port());
    play_to_course_end(host);
    // Only the last nine holes were played, so strokes sit in holes 10 to 18 while holes 1 to 9
    // stay 0.
    for (int hole = 1; hole <= 9; ++hole)
        EXPECT_EQ(game_course.stroke_table[hole - 1], 0) << hole;
    for (int hole = 10; hole <= 18; ++hole)
        EXPECT_GT(game_course.stroke_table[hole - 1], 0) << hole;
    std::vector<std::string> texts = scripted_game::texts_on_show();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Publish your score sheet on " + host), texts.end());

    // A successful publish turns the status white, names the page on the server and disables the
    // button so the same round cannot be sent twice.
    publish();
    wait_for_answer();
    EXPECT_EQ(status()->text(), "Published at " + host + "/brindlemoor");
    EXPECT_EQ(status()->text_colour(), white);
    ASSERT_NE(g_course_end::publish_button(), nullptr);
    EXPECT_EQ(g_course_end::publish_button()->state(), state_disabled);
    keep_screen("publish_published.png");
    // A disabled button sends nothing more.
    game->click_at(scripted_game::screen_x(g_course_end::publish_button()) + 10,
                   scripted_game::screen_y(g_course_end::publish_button()) + 10);
    EXPECT_FALSE(g_publishing::running());

    choose("Main menu");
    EXPECT_EQ(g_game::state(), g_state::menu);
    // The game is destroyed before the server stops, so no request is open on it, and the server
    // is expected to exit with 0.
    game.reset();
    EXPECT_EQ(server.stop(), 0);
    std::string error;
    // The same SQLite file is read back directly: exactly one entry, with the name decoded to A&B
    // X and the unplayed holes stored as 0.
    auto store = score_store::open("sqlite:" + (scratch_dir() / "publish_scores.db").string(), &error);
    score_page page;
    ASSERT_TRUE(store && store->board(2, 2, 0, 10, &page)) << error;
    ASSERT_EQ(page.count, 1);
    EXPECT_EQ(page.entries[0].player, "A&B X");
    for (int hole = 1; hole <= 9; ++hole)
        EXPECT_EQ(page.entries[0].strokes[static_cast<std::size_t>(hole - 1)], 0);
    // One request line on the server shows that the publish and the click on the disabled button
    // together sent a single request.
    EXPECT_EQ(server.request_lines().size(), 1u) << server.log();
}

TEST_F(publish_test, every_other_answer_shows_its_text_and_leaves_the_button)
{
    // The exact request bytes are compared first: a POST of the form whose Content-Length equals
    // the form's size. The reply !2 is the one answer with the server failure text, checked after
    // the table.
    scripted_server first("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n!2", ending::answer_and_close);
    play_to_course_end(first.host());
    publish();
    wait_for_answer();
    EXPECT_EQ(first.request(), "POST /brindlemoor_score.php HTTP/1.1\r\nHost: " + first.host() +
                                   "\r\nUser-Agent: Brindlemoor\r\nAccept: text/html\r\nCache-Control: no-cache\r\n"
                                   "Pragma: no-cache\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                   "Content-Length: " + std::to_string(expected_form().size()) + "\r\n\r\n" +
                                   expected_form());

    // Every other reply and its status text: only !3 has its own message; an unknown body, a bare
    // !, an unknown code, a non-200 status even with !0, an empty body and a 204 all give the
    // general failure.
    struct {
        std::string reply;
        const char* text;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n!3", "Invalid request."},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "Failed to send score to server."},
        {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n!", "Failed to send score to server."},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n!7", "Failed to send score to server."},
        {"HTTP/1.1 500 Oops\r\nContent-Length: 2\r\n\r\n!0", "Failed to send score to server."},
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "Failed to send score to server."},
        {"HTTP/1.1 204 No Content\r\n\r\n", "Failed to send score to server."},
    };
    EXPECT_STREQ(status()->text(), "Server failure. Please try again soon.");
    EXPECT_EQ(status()->text_colour(), light_red);
    keep_screen("publish_server_failure.png");
    // Each reply gets a fresh server; after every failure the status is light red and the button
    // stays enabled so the player can press again.
    for (auto& c : cases) {
        scripted_server server(c.reply, ending::answer_and_close);
        set_server(server.host());
        publish();
        wait_for_answer();
        EXPECT_STREQ(status()->text(), c.text) << c.reply;
        EXPECT_EQ(status()->text_colour(), light_red) << c.reply;
        EXPECT_NE(g_course_end::publish_button()->state(), state_disabled) << c.reply;
    }

    // No server at all: the answer cannot be read.
    int closed_port;
    {
        // The server is destroyed at the end of the block, leaving a port where nothing answers
        // any more.
        scripted_server closed("", ending::close_at_once);
        closed_port = closed.port();
    }
    set_server("127.0.0.1:" + std::to_string(closed_port));
    publish();
    wait_for_answer();
    EXPECT_STREQ(status()->text(), "Failed to send score to server.");
    // A host the client cannot even try.
    set_server("bad host");
    // The bad host fails when the button is pressed, before any request runs: the text is there
    // straight after choose, with no wait, and nothing is running.
    choose("Publish score");
    EXPECT_STREQ(status()->text(), "Failed to connect. You may need to dial up.");
    EXPECT_EQ(status()->text_colour(), light_red);
    EXPECT_FALSE(g_publishing::running());
}

// A press while a request runs replaces it, and a request still running when the screen is left
// never posts its end.
TEST_F(publish_test, a_second_press_replaces_the_running_request_and_leaving_ignores_the_late_answer)
{
    scripted_server silent("", ending::hold_silent);
    scripted_server invalid("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n!3", ending::answer_and_close);
    play_to_course_end(silent.host());
    publish();
    expect_publishing();
    keep_screen("publish_publishing.png");
    // The silent server has received the first request, so the second press really meets a running
    // one.
    ASSERT_FALSE(silent.request().empty());
    // The second press goes to another server while the first request still waits.
    set_server(invalid.host());
    // wait_for_answer returns once the replacing request ends; the silent server never answers, so
    // the status can only come from the invalid server.
    publish();
    wait_for_answer();
    EXPECT_STREQ(status()->text(), "Invalid request.");

    // Leaving while a request runs: the request is let go and its end never arrives.
    set_server(silent.host());
    publish();
    expect_publishing();
    // request_number(1) is the silent server's second request, the one sent by this press.
    ASSERT_FALSE(silent.request_number(1).empty());
    // Events posted so far are dropped so that only those posted after leaving are checked.
    game->posted.clear();
    choose("Main menu");
    EXPECT_EQ(g_game::state(), g_state::menu);
    EXPECT_FALSE(g_publishing::running());
    // Waits up to two seconds for the released worker, then delivers whatever it posted; none of
    // it may be the finished event.
    for (auto end = std::chrono::steady_clock::now() + 2s;
         f_webrequest::running_workers() > 0 && std::chrono::steady_clock::now() < end;)
        std::this_thread::sleep_for(5ms);
    game->deliver();
    for (int value : game->posted_of_type(event_app))
        EXPECT_NE(value, app_score_request_finished);
}

// Letters, digits and -_.* stay as they are, a space becomes +, and every other byte becomes % and
// two upper-case hex digits, one per byte.
TEST(publish_form, names_are_encoded_as_form_values)
{
    struct {
        const char* name;
        const char* encoded;
    } cases[] = {
        {"A&B X", "A%26B+X"},
        {"Az09-_.*", "Az09-_.*"},
        {"%+=/?~ ", "%25%2B%3D%2F%3F%7E+"},
        {"\xE9\x01", "%E9%01"},
        {"", ""},
    };
    for (auto& c : cases) {
        char out[64];
        ASSERT_TRUE(g_publishing::encode_name(c.name, out, sizeof out)) << c.name;
        EXPECT_STREQ(out, c.encoded) << c.name;
    }
    // The output needs room for a terminator: & becomes %26, three characters plus one, which just
    // fits four bytes, while && needs six plus one and is refused.
    char small[4];
    EXPECT_FALSE(g_publishing::encode_name("&&", small, sizeof small));
    EXPECT_TRUE(g_publishing::encode_name("&", small, sizeof small));
}

} // namespace
