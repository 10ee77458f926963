// The in-game panels (hole information, power bar frame) and the course end screen.
#include <cmath>

#include "art_shapes.h"
#include "canvas.h"
#include "families.h"
#include "palette.h"
#include "random_sequence.h"

namespace {

// A full turn in radians, used for the trophy's handle rings.
constexpr double tau = 2 * M_PI;

// A dark green board with a light rim: the ground of white text.
void board_panel(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Three layers share one rounded shape: the outline fill, a gradient fill inset by 2, and a
    // 1.5-wide line inset by 5.5. Each inner radius drops by its inset so the corners stay
    // concentric, which keeps the radii positive only for r of at least 5; callers pass 18 and 16.
    set_colour(cr, palette::outline);
    rounded_rectangle(cr, x, y, w, h, r);
    cairo_fill(cr);
    vertical_gradient(cr, y, y + h, 0x2C7040, palette::board_dark);
    rounded_rectangle(cr, x + 2, y + 2, w - 4, h - 4, r - 2);
    cairo_fill(cr);
    set_colour(cr, palette::cream, 0.45);
    cairo_set_line_width(cr, 1.5);
    rounded_rectangle(cr, x + 5.5, y + 5.5, w - 11, h - 11, r - 5);
    cairo_stroke(cr);
}

// Hole number at (50, 8), par and strokes towards the bottom, all in the 24-pixel font.
bool make_info_panel(const make_context& context, byte_buffer& out)
{
    constexpr int width = 220, height = 120;
    // The layout follows the font. With a line height of 30, the flag stands on y 36 and is 24
    // tall, and the divider falls at 8 + 30 + 4.5 = 42.5.
    const int h24 = context.font->line_height(24);
    canvas c(width, height);
    cairo_t* cr = c.cr();
    board_panel(cr, 1, 1, width - 2, height - 2, 18);

    draw_flag(cr, 26, 8 + h24 - 2, h24 - 6, 0.7);
    set_colour(cr, palette::cream, 0.35);
    cairo_set_line_width(cr, 1.5);
    double divider = 8 + h24 + 4.5;
    cairo_move_to(cr, 14, divider);
    cairo_line_to(cr, width - 14, divider);
    cairo_stroke(cr);
    // This leaves room for two 24-pixel lines and a 16-pixel bottom margin. With h24 = 30 it is
    // 120 - 60 - 16 = 44, and the ball is centred on the first line at 60.
    int par_y = height - 2 * h24 - 16;
    draw_golf_ball(cr, 36, par_y + h24 / 2.0 + 1, 7);
    return c.keyed_png(palette::outline, out);
}

// The frame around the 256 x 15 power bar, which lies at (4, 4).
bool make_velocity_frame(byte_buffer& out)
{
    // The bar's 256 x 15, plus a 4-pixel border on each side, gives 264 x 23.
    constexpr int width = 264, height = 23;
    canvas c(width, height);
    cairo_t* cr = c.cr();
    set_colour(cr, palette::outline);
    // The gold face starts one pixel inside the outline shape, which leaves a one-pixel rim.
    rounded_rectangle(cr, 0.5, 0.5, width - 1, height - 1, 7);
    cairo_fill(cr);
    vertical_gradient(cr, 1.5, height - 1.5, palette::sun, palette::gold_dark);
    rounded_rectangle(cr, 1.5, 1.5, width - 3, height - 3, 6);
    cairo_fill(cr);
    // The track the bar fills; its marks show the quarters of full power.
    set_colour(cr, 0x0F2A16);
    // This draws a one-pixel dark border around the 256 x 15 track at (4, 4).
    cairo_rectangle(cr, 3, 3, 258, 17);
    cairo_fill(cr);
    vertical_gradient(cr, 4, 19, 0x1A3F22, 0x24552E);
    cairo_rectangle(cr, 4, 4, 256, 15);
    cairo_fill(cr);
    set_colour(cr, palette::cream, 0.35);
    // The marks sit at x 67.5, 131.5 and 195.5. Each is one pixel wide over the track's lower six
    // rows, and the single fill below draws all three.
    for (int k = 1; k < 4; ++k) {
        cairo_rectangle(cr, 4 + 64 * k - 0.5, 13, 1, 6);
    }
    cairo_fill(cr);
    return c.keyed_png(palette::outline, out);
}

void trophy(cairo_t* cr, double cx, double top)
{
    // Sets a horizontal gold gradient from x0 to x1. Once the pattern is the source, the context
    // holds its own reference, so the pattern can be destroyed at once and still paints the next
    // fill.
    auto gold_fill = [&](double x0, double x1) {
        cairo_pattern_t* g = cairo_pattern_create_linear(x0, 0, x1, 0);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.80, 0.52, 0.10);
        cairo_pattern_add_color_stop_rgb(g, 0.35, 1.0, 0.88, 0.40);
        cairo_pattern_add_color_stop_rgb(g, 0.55, 1.0, 0.80, 0.22);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.70, 0.42, 0.08);
        cairo_set_source(cr, g);
        cairo_pattern_destroy(g);
    };
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

    // Handles behind the bowl.
    for (int side = -1; side <= 1; side += 2) {
        // Each ring sits 70 to one side and is stroked twice on one path: a 17-wide outline, then
        // a 10-wide gold line. Because the rings are drawn first, the bowl covers their inner
        // halves.
        cairo_new_path(cr);
        cairo_arc(cr, cx + side * 70, top + 48, 28, 0, tau);
        set_colour(cr, palette::outline);
        cairo_set_line_width(cr, 17);
        cairo_stroke_preserve(cr);
        set_colour(cr, palette::gold);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
    }
    // Bowl.
    auto bowl = [&] {
        // The bowl is 156 wide at the top and narrows through two curves to 24 wide at top + 136.
        cairo_move_to(cr, cx - 78, top);
        cairo_line_to(cr, cx + 78, top);
        cairo_curve_to(cr, cx + 78, top + 90, cx + 40, top + 128, cx + 12, top + 136);
        cairo_line_to(cr, cx - 12, top + 136);
        cairo_curve_to(cr, cx - 40, top + 128, cx - 78, top + 90, cx - 78, top);
        cairo_close_path(cr);
    };
    bowl();
    set_colour(cr, palette::outline);
    cairo_set_line_width(cr, 6);
    // Stroking before the fill lets the gold cover the stroke's inner half, which leaves a 3-pixel
    // outline.
    cairo_stroke_preserve(cr);
    gold_fill(cx - 78, cx + 78);
    cairo_fill(cr);
    // Rim.
    set_colour(cr, palette::outline);
    // As with the stem, foot and plinth, the outline shape is 2 larger on every side than its gold
    // face.
    rounded_rectangle(cr, cx - 86, top - 12, 172, 18, 8);
    cairo_fill(cr);
    gold_fill(cx - 84, cx + 84);
    rounded_rectangle(cr, cx - 84, top - 10, 168, 14, 6);
    cairo_fill(cr);
    // Stem and foot.
    set_colour(cr, palette::outline);
    // The stem starts at top + 132, inside the bowl's bottom at 136, so no gap shows between them.
    cairo_rectangle(cr, cx - 16, top + 132, 32, 44);
    cairo_fill(cr);
    gold_fill(cx - 14, cx + 14);
    cairo_rectangle(cr, cx - 13, top + 134, 26, 42);
    cairo_fill(cr);
    set_colour(cr, palette::outline);
    rounded_rectangle(cr, cx - 46, top + 170, 92, 20, 6);
    cairo_fill(cr);
    gold_fill(cx - 44, cx + 44);
    rounded_rectangle(cr, cx - 44, top + 172, 88, 16, 5);
    cairo_fill(cr);
    // Plinth with a plaque.
    set_colour(cr, palette::outline);
    // The plinth is drawn after the foot and covers the foot's lowest 4 pixels, from top + 186 to
    // 190.
    rounded_rectangle(cr, cx - 68, top + 186, 136, 62, 6);
    cairo_fill(cr);
    vertical_gradient(cr, top + 188, top + 246, palette::wood, palette::wood_dark);
    rounded_rectangle(cr, cx - 65, top + 189, 130, 56, 4);
    cairo_fill(cr);
    gold_fill(cx - 40, cx + 40);
    rounded_rectangle(cr, cx - 40, top + 204, 80, 26, 4);
    cairo_fill(cr);
    // A golf ball on the cup's front, and light on the metal.
    draw_golf_ball(cr, cx, top + 58, 24);
    set_colour(cr, palette::white, 0.55);
    cairo_set_line_width(cr, 6);
    cairo_move_to(cr, cx - 58, top + 14);
    cairo_curve_to(cr, cx - 58, top + 60, cx - 42, top + 94, cx - 28, top + 110);
    cairo_stroke(cr);
}

// Strings of little flags across the top of the screen.
void bunting(cairo_t* cr, random_sequence& random)
{
    const std::uint32_t colours[] = {palette::flag_red, palette::gold, 0x4FB3EA, palette::white, palette::felt_light};
    // The string sags: y is 18 at x = 0 and x = 800, and 56 at x = 400, where the sine peaks.
    auto string_y = [](double x) { return 18 + 38 * std::sin(M_PI * x / 800); };
    set_colour(cr, palette::outline);
    cairo_set_line_width(cr, 2);
    // The line runs from x = -4 to 804, so it leaves the 800-wide picture on both sides.
    cairo_move_to(cr, -4, string_y(-4));
    for (int x = 0; x <= 804; x += 8)
        cairo_line_to(cr, x, string_y(x));
    cairo_stroke(cr);
    int k = 0;
    // There are 21 flags, one every 38 pixels from x = 14, each 28 wide. Each hangs to a point 30
    // below its middle and is nudged sideways by one random value of up to 2.
    for (double x = 14; x < 790; x += 38, ++k) {
        double y0 = string_y(x), y1 = string_y(x + 28);
        double tilt = random.uniform(-2, 2);
        cairo_move_to(cr, x, y0);
        cairo_line_to(cr, x + 28, y1);
        cairo_line_to(cr, x + 14 + tilt, (y0 + y1) / 2 + 30);
        cairo_close_path(cr);
        set_colour(cr, palette::outline);
        cairo_set_line_width(cr, 2.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        set_colour(cr, colours[k % 5]);
        cairo_fill(cr);
    }
}

// The course end screen: a trophy on the left, the text board from (260, 250) on.
bool make_course_end(byte_buffer& out)
{
    constexpr int width = 800, height = 600;
    canvas c(width, height);
    cairo_t* cr = c.cr();
    // A fixed seed gives the same picture on every run. Bunting draws its 21 values first, so
    // changing the number of flags moves every confetti piece.
    random_sequence random(0xC0FFEE);

    bunting(cr, random);

    // Confetti around the trophy and above the board.
    const std::uint32_t confetti[] = {palette::flag_red, palette::gold, 0x4FB3EA, palette::white, 0x8ED357, 0xFF9BC4};
    // Tries that land on the board are dropped after using only their two position values. The
    // others also draw an angle and a colour.
    for (int i = 0; i < 70; ++i) {
        double x = random.uniform(10, 790), y = random.uniform(80, 580);
        // The board's outline starts at (232, 222), so this margin is 6 pixels.
        bool on_board = x > 226 && y > 216;
        if (on_board)
            continue;
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, random.uniform(0, M_PI));
        set_colour(cr, palette::outline);
        cairo_rectangle(cr, -5, -3, 10, 6);
        cairo_fill(cr);
        set_colour(cr, confetti[random.below(6)]);
        cairo_rectangle(cr, -4, -2, 8, 4);
        cairo_fill(cr);
        cairo_restore(cr);
    }

    // Text board with a wooden frame.
    set_colour(cr, palette::outline);
    // The frame has three layers: the outline, wood inset by 3, and the board_panel inset by 12.
    rounded_rectangle(cr, 232, 222, 556, 340, 24);
    cairo_fill(cr);
    vertical_gradient(cr, 224, 560, palette::wood, palette::wood_dark);
    rounded_rectangle(cr, 235, 225, 550, 334, 22);
    cairo_fill(cr);
    board_panel(cr, 244, 234, 532, 316, 16);

    // The right handle's outer edge reaches x = 122 + 70 + 28 + 8.5 = 228.5, just left of the
    // board at 232.
    trophy(cr, 122, 250);
    draw_sparkle(cr, 40, 232, 12, palette::white);
    draw_sparkle(cr, 206, 214, 9, palette::sun);
    draw_sparkle(cr, 198, 360, 7, palette::white);
    draw_sparkle(cr, 30, 380, 8, palette::sun);
    return c.keyed_png(palette::outline, out);
}

} // namespace

bool add_panel_art(package_writer& package, const make_context& context)
{
    byte_buffer info, velocity, course_end;
    // The && chain stops at the first picture that fails, and no later picture is made or added.
    return add_png(package, "infobg.png", make_info_panel(context, info), info) &&
           add_png(package, "velocitybg.png", make_velocity_frame(velocity), velocity) &&
           add_png(package, "endcoursebg.png", make_course_end(course_end), course_end);
}
