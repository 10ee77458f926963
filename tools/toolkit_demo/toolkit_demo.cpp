// A screen built from the window toolkit: the title background, a translucent panel that
// slides in with anti-aliased labels, buttons and an edit field. Pictures and the font come
// from data.gpk beside the program when it is there; plain colours and a system font stand
// in otherwise.
//
//   toolkit-demo [seconds]   quits by itself after that many seconds (0: on close only)

#include <cstdio>
#include <cstdlib>

#include "f_display.h"
#include "f_event.h"
#include "f_font.h"
#include "f_image_png.h"
#include "f_process_platform.h"
#include "f_resource_package.h"
#include "f_surface.h"
#include "f_timer.h"
#include "f_window.h"
#include "f_window_button.h"
#include "f_window_edit.h"
#include "f_window_image.h"
#include "f_window_text.h"

namespace {

// Builds the window tree under one root window whose callback is on_event, using three helpers
// (plain, label and button) that each create a child window, style it and return it. Fonts come
// from load_font, and the panel's layout is placed by running sums of line heights.
// run_message_loop then blocks until request_quit is called, either from on_event or from the
// count_down timer. Teardown deletes the root, the fonts and then the display, in that order.
const char* fallback_font = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";
// The value -1 means no countdown; count_down only decrements while the value is positive.
int ticks_left = -1;

// Command 99 is the Exit button, so it both requests a quit and is printed by the general command
// branch below. Every event is reported as handled.
bool on_event(f_window*, int type, int, int, int data)
{
    if (type == event_close || (type == event_command && data == 99))
        request_quit(0);
    if (type == event_app && data == 1)
        std::printf("animations finished\n");
    if (type == event_command)
        std::printf("command %d\n", data);
    return true;
}

bool count_down(void*, int)
{
    // The decrement happens only while ticks_left is positive, so the quit is requested once, when
    // it reaches 0. After that it stays 0 and nothing more happens.
    if (ticks_left > 0 && --ticks_left == 0)
        request_quit(0);
    return true;
}

f_font* load_font(f_display* display, int pixels)
{
    f_font* font = new f_font(display);
    // Each load returns nonzero on failure. The second path is tried only if the first fails, and
    // the program exits with status 1 when both fail.
    if (font->load("SFMincedMeat.ttf") != 0 && font->load(fallback_font) != 0) {
        std::fprintf(stderr, "toolkit-demo: no font\n");
        std::exit(1);
    }
    font->set_pixel_size(pixels);
    return font;
}

// A window with a surface of its own filled with one colour.
f_window* plain(f_window* parent, int x, int y, int w, int h, int mode, int transparency, std::uint32_t rgb)
{
    f_window* win = new f_window(parent, x, y, w, h, mode, transparency);
    win->create_surface();
    win->surface()->set_colour_key(f_window::display()->map_colour(0xFF00FF));
    win->surface()->fill(0, 0, w, h, f_window::display()->map_colour(rgb));
    return win;
}

f_window_text* label(f_window* parent, int x, int y, const char* text, f_font* font, std::uint32_t rgb,
                     int transparency)
{
    // An empty text measures 0 wide, so the width is raised to 1 to avoid making a zero-width
    // window.
    int w = 0, h = 0;
    font->measure(text, &w);
    font->line_height(&h);
    f_window_text* t = new f_window_text(parent, x, y, w > 0 ? w : 1, h, mode_alpha_mapped, transparency);
    t->set_font(font);
    t->set_text_colour(rgb);
    t->set_text(text);
    t->set_visible(true);
    return t;
}

f_window_button* button(f_window* parent, int x, int y, f_image* face, int w, int h, const char* text,
                        f_font* font, int command)
{
    f_window_button* b = new f_window_button(parent, x, y, w, h, mode_translucent, 0);
    // A null face, used when the picture failed to load, leaves the button with no image.
    if (face != nullptr)
        b->set_image(face);
    b->set_font(font);
    b->set_text_colour(0xFFFFFF);
    b->set_text(text);
    b->set_command(command);
    b->set_visible(true);
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    // Non-numeric text gives 0 from atoi, and negative values fail the later seconds > 0 test, so
    // both mean no automatic quit.
    int seconds = argc > 1 ? std::atoi(argv[1]) : 0;
    add_package("data.gpk");
    f_display* display = new f_display("Brindlemoor toolkit demo", 800, 600);
    display->show();
    f_window* root = new f_window(display);
    root->set_callback(on_event);

    f_font* large = load_font(display, 52);
    f_font* medium = load_font(display, 24);
    f_font* small = load_font(display, 14);
    int h14 = 0, h24 = 0;
    small->line_height(&h14);
    medium->line_height(&h24);

    // Background: the title picture, or a dusk gradient.
    f_image_png background(display);
    f_window* back;
    if (background.load("titlebg.png") == 0) {
        f_window_image* image = new f_window_image(root, 0, 0, 800, 600, mode_opaque, 0);
        image->set_image(&background);
        back = image;
    } else {
        back = plain(root, 0, 0, 800, 600, mode_opaque, 0, 0);
        for (int y = 0; y < 600; ++y) {
            // For example, y=0 gives 40,60,140, y=300 gives 100,90,100, and y=599 gives 159,119,61
            // after integer division.
            std::uint32_t r = 40 + y * 120 / 600, g = 60 + y * 60 / 600, b = 140 - y * 80 / 600;
            back->surface()->fill(0, y, 800, 1, display->map_colour(r << 16 | g << 8 | b));
        }
        // There are twelve blocks, 40 wide and spaced 60 apart from x=20, with tops cycling
        // through 420, 450 and 480.
        for (int i = 0; i < 12; ++i)
            back->surface()->fill(60 * i + 20, 420 + (i % 3) * 30, 40, 180, display->map_colour(0x1E3A1E));
    }
    back->set_visible(true);

    f_image_png wide(display);
    f_image_png small_face(display);
    bool have_wide = wide.load("widebuttonbg.png") == 0;
    bool have_small = small_face.load("buttonbg.png") == 0;

    // The panel: dark, translucent, sliding in from the right.
    f_window* panel = plain(root, 800, 120, 400, 380, mode_translucent, 90, 0x10183A);
    panel->set_state(state_normal);
    label(panel, 24, 14, "Brindlemoor", large, 0xFFFFFF, 0);
    label(panel, 24, 96, "Enter your name", small, 0xE8BCD1, 40);
    // The edit field starts just below the label at 96 and is the medium line height plus 4 tall.
    f_window_edit* name = new f_window_edit(panel, 24, 100 + h14, 300, h24 + 4, mode_translucent, 40);
    name->set_font(medium);
    name->set_text_colour(0xFFFFFF);
    name->set_background_colours(0x4C092A, 0x772B4E);
    name->set_max_length(20);
    name->set_text("Player");
    name->set_visible(true);
    name->request_focus();
    // The next row starts 16 below the edit field's bottom edge, which is 104 + h14 + h24.
    int y = 100 + h14 + h24 + 20;
    label(panel, 24, y, "Ball", small, 0xE8BCD1, 40);
    y += h14 + 4;
    const char* balls[] = {"Normal", "Light", "Heavy"};
    // The button width follows the picture, or 110 without it. Buttons sit sw + 8 apart and send
    // commands 16, 17 and 18.
    int sw = have_small ? small_face.width() : 110;
    for (int i = 0; i < 3; ++i) {
        f_window_button* b =
            button(panel, 24 + i * (sw + 8), y, have_small ? &small_face : nullptr, sw, 40, balls[i], small, 16 + i);
        // The buttons latch, and the first one starts latched as the default choice.
        b->set_kind(f_window_button::kind_latching);
        if (i == 0)
            b->set_latched(true);
    }
    y += 56;
    int ww = have_wide ? wide.width() : 170;
    button(panel, 24, y, have_wide ? &wide : nullptr, ww, 40, "Start playing", medium, 19);
    button(panel, 24, y + 48, have_wide ? &wide : nullptr, ww, 40, "Exit", medium, 99);
    panel->set_visible(true);
    // The panel starts at x=800, just off the right edge, and moves to x=370 on the same row.
    panel->start_move(800, 120, 370, 120, 200, 600);

    if (seconds > 0) {
        // The countdown counts timer calls, so 3 seconds gives 150 calls.
        ticks_left = seconds * 50;
        add_timer(count_down, nullptr);
    }
    int code = run_message_loop();
    remove_timer(count_down, nullptr);
    // The windows were given these fonts, so the window tree is deleted before them, and the
    // display goes last.
    delete root;
    delete small;
    delete medium;
    delete large;
    delete display;
    remove_packages();
    return code;
}
