/*
 * Drives a display directly with hand-built SDL events and checks the events it hands to a
 * recording sink. It then checks presentation, full-screen switching with its change of pixel
 * format, and start-up with no display at all. The fixture installs record as the sink before
 * creating an 800x600 display. It drains the platform queue after creation and again after
 * destruction, so each test starts with an empty events list. Most helpers call window_message
 * directly and skip the SDL queue; the loop tests and the pointer-scaling test go through
 * handle_pending_messages. input_blocked, the tick source and the primary format are shared by
 * every test, so whichever test changes one puts it back.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "f_clock_platform.h"
#include "f_display.h"
#include "f_event.h"
#include "f_message.h"
#include "f_process_platform.h"
#include "f_surface.h"
#include "f_timer.h"

// Shown by failing expectations.
static void PrintTo(const f_event& e, std::ostream* os)
{
    *os << "{" << e.type << ", " << e.x << ", " << e.y << ", " << e.data << "}";
}

namespace {

// Every event the display delivers through the sink, in order. SetUp and drain clear it, so an
// expectation sees only the events of the step under test.
std::vector<f_event> events;
// Decides whether record accepts a close request; a_refused_close_keeps_the_window sets it false
// so the display keeps its window.
bool allow_close = true;

// Event sink: records every event and answers true for all but a close request, which it answers
// with allow_close.
bool record(const f_event& event)
{
    events.push_back(event);
    return event.type != event_close || allow_close;
}

using event_list = std::vector<f_event>;

// Time returned by fake_clock; tests advance it by hand so tick intervals come out exact.
std::uint32_t fake_now = 5000;
std::uint32_t fake_clock()
{
    return fake_now;
}

// Timer callback that never asks to stop, so the timer stays registered until remove_timer.
bool keep_ticking(void*, int)
{
    return true;
}

class display : public ::testing::Test {
protected:
    // Resets the shared globals before creating the display, so blocked input or a refused close
    // cannot leak in from an earlier test. The window id is kept so the hand-built events target
    // this window.
    void SetUp() override
    {
        events.clear();
        allow_close = true;
        input_blocked = 0;
        set_event_sink(record);
        d = new f_display("Brindlemoor", 800, 600);
        id = SDL_GetWindowID(d->main_window());
        drain();
    }

    // Unblocks input before deleting the display. It then removes the sink and drains, so events
    // queued by the destruction are handled without a sink before the next test.
    void TearDown() override
    {
        input_blocked = 0;
        delete d;
        set_event_sink(nullptr);
        drain();
    }

    // Handles whatever the platform queued, then forgets the events it produced.
    void drain()
    {
        int code;
        handle_pending_messages(&code);
        events.clear();
    }

    // Bypasses the SDL queue, so the effect of the event is in events as soon as the call returns.
    void send(const SDL_Event& e) { d->window_message(e); }

    void key(SDL_Keycode sym, bool down, Uint16 mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        send(e);
    }

    void text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        // e is zero-initialised, so copying at most one byte less than the buffer keeps the text
        // terminated even when utf8 is longer.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        send(e);
    }

    void move(int x, int y, Uint32 buttons)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = buttons;
        send(e);
    }

    void button(bool down, Uint8 which, int x, int y)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        send(e);
    }

    void window_event(Uint8 which)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = which;
        send(e);
    }

    void tick()
    {
        SDL_Event e{};
        // The display treats this as a frame tick: the posted timer message type with
        // frame_timer_id as its code.
        e.type = posted_message_type(posted_message::timer);
        e.user.code = frame_timer_id;
        send(e);
    }

    f_display* d = nullptr;
    Uint32 id = 0;
};

// Fills the back surface with one colour.
void paint(f_display* d, std::uint32_t rgb)
{
    // Fills row by row using the pitch, because rows may be longer than width times bytes per
    // pixel; only the first bytes of the mapped value are copied for narrow formats.
    f_surface* back = d->back_surface();
    int pitch;
    std::uint8_t* p = back->lock(&pitch);
    int bytes = bytes_per_pixel(back->format());
    std::uint32_t pixel = map_colour_for_format(back->format(), rgb);
    for (int y = 0; y < back->height(); ++y)
        for (int x = 0; x < back->width(); ++x)
            std::memcpy(p + y * pitch + x * bytes, &pixel, static_cast<std::size_t>(bytes));
    back->unlock();
}

// Reads one pixel of the back surface and converts it back to 0xRRGGBB, so bits lost in a narrow
// format show up as masked colours.
std::uint32_t back_pixel(f_display* d, int x, int y)
{
    f_surface* back = d->back_surface();
    int pitch;
    std::uint8_t* p = back->lock(&pitch);
    int bytes = bytes_per_pixel(back->format());
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, p + y * pitch + x * bytes, static_cast<std::size_t>(bytes));
    back->unlock();
    return unmap_colour_for_format(back->format(), pixel);
}

// 0xRRGGBB of a pixel of the shown frame.
std::uint32_t screen_pixel(f_display* d, int x, int y)
{
    SDL_Renderer* renderer = SDL_GetRenderer(d->main_window());
    SDL_Rect r{x, y, 1, 1};
    std::uint32_t pixel = 0;
    // Reads one pixel of what the renderer last drew; RGB888 uses 4 bytes per pixel with an unused
    // top byte, which the mask drops.
    SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_RGB888, &pixel, 4);
    return pixel & 0xFFFFFF;
}

} // namespace

TEST_F(display, keys_give_key_codes_and_letters_only_characters)
{
    struct {
        SDL_Keycode sym;
        int code;      // -1: no key events
        int character; // 0: no character
    } cases[] = {
        {SDLK_UP, 0, 0},         {SDLK_DOWN, 1, 0},     {SDLK_LEFT, 2, 0},         {SDLK_RIGHT, 3, 0},
        {SDLK_RETURN, 4, 13},    {SDLK_KP_ENTER, 4, 13}, {SDLK_DELETE, 5, 0},      {SDLK_BACKSPACE, 6, 8},
        {SDLK_ESCAPE, 7, 27},    {SDLK_a, -1, 0},        {SDLK_SPACE, -1, 0},      {SDLK_F1, -1, 0},
        {SDLK_TAB, -1, 0},
    };
    // Shows the window and drains what showing produced, so only the key events below are
    // compared.
    d->show();
    drain();
    for (auto& c : cases) {
        events.clear();
        key(c.sym, true);
        key(c.sym, false);
        // One press and release is expected to give key down, then any character, then key up.
        // Keys with code -1, such as letters and space, give no events at all from key presses.
        event_list expected;
        if (c.code >= 0)
            expected.push_back({event_key_down, -1, -1, c.code});
        if (c.character != 0)
            expected.push_back({event_character, 0, 0, c.character});
        if (c.code >= 0)
            expected.push_back({event_key_up, -1, -1, c.code});
        EXPECT_EQ(events, expected) << SDL_GetKeyName(c.sym);
    }
}

// Each code point up to 255 becomes one character event, so "Z " gives two; a code point above 255
// and a damaged sequence give none.
TEST_F(display, text_input_gives_characters_up_to_255)
{
    text("a");
    text("Z ");
    text("\xC3\xA9");     // e acute, 233
    text("\xE2\x82\xAC"); // euro sign: no 8-bit code
    text("\xFF\xC3");     // damaged: nothing, and nothing read beyond the text
    EXPECT_EQ(events, (event_list{{7, 0, 0, 'a'}, {7, 0, 0, 'Z'}, {7, 0, 0, ' '}, {7, 0, 0, 233}}));
}

// Only the right button of these two is reported, with data 1; the left button carries data 0, as
// the following tests show.
TEST_F(display, right_button_press_and_release)
{
    button(true, SDL_BUTTON_RIGHT, 10, 20);
    button(false, SDL_BUTTON_RIGHT, 10, 20);
    button(true, SDL_BUTTON_MIDDLE, 10, 20);
    button(false, SDL_BUTTON_MIDDLE, 10, 20);
    EXPECT_EQ(events, (event_list{{1, 10, 20, 1}, {2, 10, 20, 1}}));
}

// The press is inside, the drag goes beyond the 800-pixel width and the release happens there. The
// release is held back and delivered at the first position reported back inside, (50,60), ahead of
// the motion for that position.
TEST_F(display, a_release_outside_the_window_comes_once_on_the_return)
{
    button(true, SDL_BUTTON_LEFT, 100, 100);
    move(900, 100, SDL_BUTTON_LMASK);
    button(false, SDL_BUTTON_LEFT, 900, 100);
    move(-5, 30, 0);
    window_event(SDL_WINDOWEVENT_LEAVE);
    move(50, 60, 0);
    move(51, 60, 0);
    // Leaving the picture is told once, however the platform reports it.
    EXPECT_EQ(events, (event_list{{1, 100, 100, 0}, {3, 0, 0, -1}, {2, 50, 60, 0}, {0, 50, 60, 0}, {0, 51, 60, 0}}));
    events.clear();
    // After the pointer has come back, a new leave gives a fresh notice, so "once" applies to each
    // stay outside.
    window_event(SDL_WINDOWEVENT_LEAVE);
    EXPECT_EQ(events, (event_list{{3, 0, 0, -1}}));

    // Held inside and released inside: no synthetic release.
    events.clear();
    // The release here comes at once with its own coordinates, and the later move produces only
    // motion.
    button(true, SDL_BUTTON_RIGHT, 5, 5);
    move(6, 6, SDL_BUTTON_RMASK);
    button(false, SDL_BUTTON_RIGHT, 6, 6);
    move(7, 7, 0);
    EXPECT_EQ(events, (event_list{{1, 5, 5, 1}, {0, 6, 6, 0}, {2, 6, 6, 1}, {0, 7, 7, 0}}));
}

// In full screen a release beside the picture is delivered at once, clamped to x 0..799 and y
// 0..599. For example, (850,120) gives (799,120), and the corner (-5,900) clamps both coordinates
// to (0,599).
TEST_F(display, in_full_screen_a_release_on_the_bars_comes_at_once_at_the_nearest_edge)
{
    d->show();
    d->set_fullscreen(true);
    ASSERT_TRUE(d->fullscreen());
    drain();
    struct {
        int x, y;   // where the release happens, beside the picture
        f_event up; // what is delivered
    } cases[] = {
        {-30, 300, {2, 0, 300, 0}},   {850, 120, {2, 799, 120, 0}}, {400, -10, {2, 400, 0, 0}},
        {400, 640, {2, 400, 599, 0}}, {-5, 900, {2, 0, 599, 0}},
    };
    for (auto& c : cases) {
        events.clear();
        button(true, SDL_BUTTON_LEFT, 400, 300);
        move(c.x, c.y, SDL_BUTTON_LMASK);
        button(false, SDL_BUTTON_LEFT, c.x, c.y);
        // The move back inside yields only motion, because the release was already delivered and
        // is not repeated.
        move(401, 300, 0);
        EXPECT_EQ(events, (event_list{{1, 400, 300, 0}, {3, 0, 0, -1}, c.up, {0, 401, 300, 0}})) << c.x << "," << c.y;
    }

    // A press on the bars is nobody's, and so is its release.
    events.clear();
    button(true, SDL_BUTTON_RIGHT, -20, 300);
    button(false, SDL_BUTTON_RIGHT, -20, 300);
    move(10, 300, 0);
    // Neither the press nor the release appears; only the leave notice and the later motion do.
    EXPECT_EQ(events, (event_list{{3, 0, 0, -1}, {0, 10, 300, 0}}));
}

TEST_F(display, pointer_positions_are_in_client_space_whatever_the_window_size)
{
    d->show();
    // The window becomes twice the client size. This event goes through the SDL queue and
    // handle_pending_messages, and (1200,900) arrives halved as (600,450).
    SDL_SetWindowSize(d->main_window(), 1600, 1200);
    drain();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = 1200;
    e.motion.y = 900;
    SDL_PushEvent(&e);
    int code;
    handle_pending_messages(&code);
    EXPECT_EQ(events, (event_list{{0, 600, 450, 0}}));
}

TEST_F(display, blocked_input_drops_input_and_ticks_but_not_application_notices)
{
    // While input is blocked, the key, text, pointer, leave and tick events and the command post
    // are all dropped. Only the application post (data 2) and the focus-loss notice get through.
    input_blocked = 1;
    key(SDLK_ESCAPE, true);
    text("a");
    move(10, 10, 0);
    button(true, SDL_BUTTON_LEFT, 10, 10);
    button(false, SDL_BUTTON_LEFT, 10, 10);
    window_event(SDL_WINDOWEVENT_LEAVE);
    tick();
    d->post_command(3);
    d->post_app(2);
    int code;
    handle_pending_messages(&code);
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_EQ(events, (event_list{{9, -1, -1, 2}, {11, 0, 0, 0}}));
}

TEST_F(display, posted_messages_arrive_from_any_thread)
{
    // Arrives as 0x2345, the low 16 bits of 0x12345, as the first expectation checks.
    d->post_command(0x12345);
    // Fifty application posts from a second thread must all arrive after the command, in the order
    // they were posted.
    std::thread other([this] {
        for (int i = 0; i < 50; ++i)
            d->post_app(i);
    });
    other.join();
    int code;
    // False: none of these messages asks the loop to end.
    EXPECT_FALSE(handle_pending_messages(&code));
    ASSERT_EQ(events.size(), 51u);
    EXPECT_EQ(events[0], (f_event{8, -1, -1, 0x2345}));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(events[1 + i], (f_event{9, -1, -1, i}));
}

TEST_F(display, ticks_carry_the_milliseconds_since_the_previous_tick)
{
    // With the fake clock installed, take_tick_elapsed sets the baseline at 5000. Each tick then
    // carries the time since the previous one: 5045-5000 gives 45, then 5060-5045 gives 15.
    set_tick_source(fake_clock);
    fake_now = 5000;
    take_tick_elapsed();
    // Registers a timer that keeps running for the whole test and is removed at the end.
    add_timer(keep_ticking, nullptr);
    fake_now += 45;
    tick();
    fake_now += 15;
    tick();
    EXPECT_EQ(events, (event_list{{4, 0, 0, 45}, {4, 0, 0, 15}}));

    // The loop delivers the tick once its deadline has passed.
    events.clear();
    // The deadline is 20 ms after the current time: at +19 nothing fires, and at +20 the loop
    // delivers one tick whose interval is 20.
    set_platform_timer(20);
    fake_now += 19;
    int code;
    handle_pending_messages(&code);
    EXPECT_TRUE(events.empty());
    fake_now += 1;
    handle_pending_messages(&code);
    EXPECT_EQ(events, (event_list{{4, 0, 0, 20}}));
    remove_timer(keep_ticking, nullptr);
    // Restores the real clock for later tests.
    set_tick_source(nullptr);
}

TEST_F(display, a_refused_close_keeps_the_window)
{
    // The sink refuses the close, so only the close request is recorded and the window stays.
    allow_close = false;
    window_event(SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(events, (event_list{{12, 0, 0, 0}}));
    EXPECT_NE(d->main_window(), nullptr);

    allow_close = true;
    events.clear();
    // Set by hand so the test can see that an accepted close clears the global handle along with
    // the window.
    main_window_handle = d->main_window();
    window_event(SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(events, (event_list{{12, 0, 0, 0}, {13, 0, 0, 0}}));
    EXPECT_EQ(d->main_window(), nullptr);
    EXPECT_EQ(main_window_handle, nullptr);
}

TEST_F(display, without_a_window_system_closing_the_window_ends_the_loop)
{
    // With no sink nobody can refuse, so a close request makes the next handle_pending_messages
    // report the end with code 0.
    set_event_sink(nullptr);
    window_event(SDL_WINDOWEVENT_CLOSE);
    int code = -1;
    EXPECT_TRUE(handle_pending_messages(&code));
    EXPECT_EQ(code, 0);
}

TEST_F(display, present_copies_only_the_inside_of_the_client_area)
{
    d->show();
    // The whole frame is shown blue first. The back surface then turns red and only the rectangles
    // below are presented, so red on screen shows exactly which areas were copied.
    paint(d, 0x0000FF);
    d->present(0, 0, 800, 600);
    d->flush_frame();
    paint(d, 0xFF0000);
    d->present(-10, -10, 30, 20); // inside part: 0..20 x 0..10
    // These four cover empty areas: starting at the right edge, starting at the bottom edge, zero
    // width and negative height. None of them copies anything.
    d->present(800, 0, 10, 10);
    d->present(0, 600, 10, 10);
    d->present(0, 0, 0, 10);
    d->present(0, 0, 10, -1);
    d->present(-50, 0, 40, 10); // entirely to the left
    // Clipped to 790..799 x 595..599, hence red at (799,599) and blue at (789,599).
    d->present(790, 595, 100, 100);
    d->flush_frame();
    EXPECT_EQ(screen_pixel(d, 0, 0), 0xFF0000u);
    EXPECT_EQ(screen_pixel(d, 19, 9), 0xFF0000u);
    EXPECT_EQ(screen_pixel(d, 20, 9), 0x0000FFu);
    EXPECT_EQ(screen_pixel(d, 19, 10), 0x0000FFu);
    EXPECT_EQ(screen_pixel(d, 799, 599), 0xFF0000u);
    EXPECT_EQ(screen_pixel(d, 789, 599), 0x0000FFu);
    // The centre was not presented after the repaint, so it stays blue.
    EXPECT_EQ(screen_pixel(d, 400, 300), 0x0000FFu);
}

TEST_F(display, a_format_change_recreates_the_surfaces_keeping_the_picture)
{
    int desktop = d->texture_format();
    // The switch below must be a real change of format for the test to mean anything.
    ASSERT_NE(desktop, format_rgb565);
    d->show();
    drain();
    f_surface* back = d->back_surface();
    EXPECT_EQ(back->format(), desktop);
    int pitch;
    std::uint8_t* p = back->lock(&pitch);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // Each pixel gets a pattern derived from its coordinates so the conversion can be
            // checked at sample points; for (255,1) the colour is 0xFF0100.
            std::uint32_t rgb = static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF));
            std::uint32_t pixel = map_colour_for_format(desktop, rgb);
            std::memcpy(p + y * pitch + x * 4, &pixel, 4);
        }
    back->unlock();

    // The switch alone changes nothing; the next presentation finds the new format.
    d->set_fullscreen(true);
    ASSERT_TRUE(d->fullscreen());
    EXPECT_TRUE(events.empty());
    d->present(0, 0, 1, 1);
    // The format notice and the conversion come only with the first presentation after the switch.
    EXPECT_EQ(events, (event_list{{14, 0, 0, 0}}));
    EXPECT_EQ(d->back_surface()->format(), format_rgb565);
    EXPECT_EQ(f_surface_platform::primary_format(), format_rgb565);
    EXPECT_EQ(d->map_colour(0xFFFFFF), 0xFFFFu);
    for (int y : {0, 1, 300, 599})
        for (int x : {0, 7, 255, 799}) {
            std::uint32_t rgb = static_cast<std::uint32_t>((x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF));
            // Conversion to rgb565 keeps the top 5, 6 and 5 bits of red, green and blue, hence the
            // mask 0xF8FCF8.
            EXPECT_EQ(back_pixel(d, x, y), rgb & 0xF8FCF8) << x << "," << y;
        }

    // Presenting again in the same format announces nothing.
    events.clear();
    d->present(0, 0, 800, 600);
    EXPECT_TRUE(events.empty());

    // Back to the window: the desktop's format again.
    d->set_fullscreen(false);
    EXPECT_FALSE(d->fullscreen());
    // Leaving full screen converts back at once, with the notice. Bits lost in rgb565 stay lost,
    // so (255,1) holds 0xFF0100 masked, that is 0xF80000.
    EXPECT_EQ(events, (event_list{{14, 0, 0, 0}}));
    EXPECT_EQ(d->back_surface()->format(), desktop);
    EXPECT_EQ(back_pixel(d, 255, 1), 0xFF0100u & 0xF8FCF8);
    // Restores the process-wide primary format for later tests.
    f_surface_platform::set_primary_format(desktop);
}

TEST_F(display, alt_enter_toggles_full_screen_and_keeps_the_format)
{
    d->show();
    drain();
    int format = d->back_surface()->format();
    // Return with either Alt key toggles full screen, and a key down alone is enough. None of
    // these keys, and no format notice, reaches the sink, as the final empty check shows.
    key(SDLK_RETURN, true, KMOD_LALT);
    key(SDLK_RETURN, false, KMOD_LALT);
    EXPECT_TRUE(d->fullscreen());
    d->present(0, 0, 800, 600);
    key(SDLK_RETURN, true, KMOD_RALT);
    EXPECT_FALSE(d->fullscreen());
    // Each state has a renderer of its own: the first presentation after a switch shows the
    // whole back surface, not only the rectangle it was asked for.
    paint(d, 0x00FF00);
    d->present(0, 0, 1, 1);
    d->flush_frame();
    EXPECT_EQ(screen_pixel(d, 400, 300), 0x00FF00u);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(d->back_surface()->format(), format);
}

namespace {

struct game_run {
    bool ended = false; // within the time allowed
    // Raw wait status from waitpid, read with WIFEXITED and WEXITSTATUS.
    int status = 0;
    std::string error_output;
};

// Runs the game binary with only the given environment, for at most 30 seconds.
game_run run_game_binary(std::vector<std::string> environment)
{
    std::string program = std::string(BRINDLEMOOR_BUILD_DIR) + "/brindlemoor";
    std::string output_file = testing::TempDir() + std::to_string(getpid()) + "_game_stderr.txt";
    std::vector<char*> envp;
    for (auto& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens the temporary file as descriptor 2 in the child, so the game's standard error is
    // captured and read back after it ends.
    posix_spawn_file_actions_addopen(&actions, 2, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    game_run run;
    // posix_spawn takes the path as given and passes only envp, so the child sees no other
    // environment variables. If spawning fails, ended stays false and the caller's assertion
    // reports it.
    int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 50 ms; with WNOHANG, waitpid returns 0 while the child is still running.
    while (!run.ended && std::chrono::steady_clock::now() < give_up) {
        if (waitpid(child, &run.status, WNOHANG) == child)
            run.ended = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Past the 30 seconds the child is killed and reaped, and ended stays false.
    if (!run.ended) {
        kill(child, SIGKILL);
        waitpid(child, &run.status, 0);
    }
    FILE* f = std::fopen(output_file.c_str(), "rb");
    if (f != nullptr) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            run.error_output.append(buffer, n);
        std::fclose(f);
    }
    std::remove(output_file.c_str());
    return run;
}

} // namespace

TEST(display_start, without_any_display_the_game_ends_at_once_with_a_message)
{
    // The settings folder goes to a scratch home; no X server, no compositor.
    std::string home = testing::TempDir() + std::to_string(getpid()) + "_no_display_home";
    std::filesystem::create_directories(home);
    for (const char* driver : {"", "x11"}) {
        SCOPED_TRACE(driver);
        // detect_leaks=0 turns off the AddressSanitizer leak report at exit, so it cannot alter
        // the exit status checked below.
        std::vector<std::string> environment = {"HOME=" + home, "PATH=/usr/bin:/bin",
                                                "ASAN_OPTIONS=detect_leaks=0"};
        // The empty driver leaves SDL_VIDEODRIVER unset and lets SDL choose; the second run forces
        // x11.
        if (driver[0] != 0)
            environment.push_back(std::string("SDL_VIDEODRIVER=") + driver);
        game_run run = run_game_binary(environment);
        ASSERT_TRUE(run.ended) << "the game kept running without a display";
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
        EXPECT_NE(run.error_output.find("No display could be opened"), std::string::npos) << run.error_output;
    }
    std::filesystem::remove_all(home);
}
