// Tee mats: four 72 x 36 pictures side by side, one per quarter of aim directions.
// Column q serves the aims of ((540 - aim) mod 360) / 90 = q; its arrow points along the
// middle of that quarter: left, down, right and up on the screen for q = 0, 1, 2, 3.
#include <cmath>

#include "canvas.h"
#include "families.h"
#include "palette.h"

namespace {

constexpr int mat_width = 72, mat_height = 36;

// World headings (0 = screen down-right, 90 = screen down-left) of each column's arrow.
constexpr double column_heading[4] = {135, 45, 315, 225};

// Draws in world units on the ground: x and y along the grid axes, seen from the fixed
// camera as a diamond twice as wide as it is high.
void ground_frame(cairo_t* cr, double cx, double cy)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, 1, 0.5, -1, 0.5, cx, cy);
    cairo_transform(cr, &m);
}

void draw_mat(cairo_t* cr, double cx, double cy, double heading)
{
    cairo_save(cr);
    ground_frame(cr, cx, cy);

    // The mat lies square on the grid.
    set_colour(cr, palette::outline);
    rounded_rectangle(cr, -17, -17, 34, 34, 3.5);
    cairo_fill(cr);
    set_colour(cr, 0x2A7A36);
    rounded_rectangle(cr, -16, -15.5, 33, 32, 3);
    cairo_fill(cr);
    set_colour(cr, 0x4DB256);
    rounded_rectangle(cr, -15, -15, 30, 30, 2.5);
    cairo_fill_preserve(cr);
    cairo_clip(cr);

    // Its markings turn with the direction of play: mown bands across it, the tee line
    // behind the ball and an arrow ahead of it.
    cairo_rotate(cr, heading * M_PI / 180);
    set_colour(cr, 0x62C26A);
    for (int k = -4; k <= 4; k += 2)
        cairo_rectangle(cr, k * 5 - 2.5, -25, 5, 50);
    cairo_fill(cr);
    set_colour(cr, palette::white, 0.9);
    cairo_rectangle(cr, -12, -7, 2.2, 14);
    cairo_fill(cr);
    set_colour(cr, palette::white);
    cairo_move_to(cr, 16, 0);
    cairo_line_to(cr, 8, -6);
    cairo_line_to(cr, 8, 6);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The ball's spot.
    set_colour(cr, palette::white, 0.85);
    cairo_arc(cr, 0, 0, 2.2, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
}

bool make_bases(byte_buffer& out)
{
    canvas c(4 * mat_width, mat_height);
    for (int q = 0; q < 4; ++q)
        draw_mat(c.cr(), q * mat_width + mat_width / 2.0, mat_height / 2.0, column_heading[q]);
    return c.keyed_png(palette::grass, out);
}

} // namespace

bool add_base_art(package_writer& package, const make_context&)
{
    byte_buffer bases;
    return add_png(package, "bases.png", make_bases(bases), bases);
}
