/*
 * Shared cairo drawings: an ellipse, a ball with its shadow, a flag in its cup and a four-pointed
 * sparkle. Each sets its own colour or gradient before filling or stroking, so callers need not
 * set a source first. fill_ellipse is the piece the ball and flag use for their shadow, dimples
 * and cup. draw_flag leaves its line width and its round cap and join on the context.
 */
#include "art_shapes.h"

#include <cmath>

#include "canvas.h"
#include "palette.h"

void fill_ellipse(cairo_t* cr, double x, double y, double rx, double ry)
{
    // Cairo keeps the path in device space, so the unit circle stays an ellipse after the restore.
    // The restore undoes the translate and scale before the fill and any later drawing.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
}

void draw_golf_ball(cairo_t* cr, double x, double y, double r)
{
    set_colour(cr, 0x000000, 0.2);
    fill_ellipse(cr, x + r * 0.3, y + r * 0.85, r * 1.05, r * 0.35);
    // The gradient's bright centre sits up and to the left of the ball's centre.
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.4, r * 0.1, x, y, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.76, 0.80, 0.78);
    cairo_set_source(cr, g);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Balls with a radius under 6 stay plain, so the icon's 5.5 ball has no dimples.
    if (r >= 6) {
        // Dimples.
        set_colour(cr, 0x9AA5A0, 0.45);
        for (int i = 0; i < 7; ++i) {
            double a = i * 2 * M_PI / 7 + 0.4;
            fill_ellipse(cr, x + std::cos(a) * r * 0.5 + r * 0.08, y + std::sin(a) * r * 0.5 + r * 0.1, r * 0.1,
                         r * 0.1);
        }
    }
}

void draw_flag(cairo_t* cr, double x, double ground, double height, double s)
{
    set_colour(cr, 0x173318);
    fill_ellipse(cr, x, ground, 7 * s, 2.8 * s);
    double top = ground - height;
    set_colour(cr, palette::outline);
    cairo_set_line_width(cr, 3.2 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x, ground);
    cairo_line_to(cr, x, top);
    cairo_stroke(cr);
    set_colour(cr, palette::white);
    cairo_set_line_width(cr, 1.6 * s);
    cairo_move_to(cr, x, ground - 0.5 * s);
    cairo_line_to(cr, x, top + 0.5 * s);
    cairo_stroke(cr);
    auto pennant = [&] {
        cairo_move_to(cr, x + 0.8 * s, top);
        cairo_curve_to(cr, x + 10 * s, top - 4 * s, x + 18 * s, top + 6 * s, x + 28 * s, top + 4 * s);
        cairo_line_to(cr, x + 0.8 * s, top + 16 * s);
        cairo_close_path(cr);
    };
    pennant();
    set_colour(cr, palette::outline);
    cairo_set_line_width(cr, 1.6 * s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    set_colour(cr, palette::flag_red);
    cairo_fill(cr);
}

void draw_sparkle(cairo_t* cr, double x, double y, double r, std::uint32_t colour)
{
    set_colour(cr, colour);
    cairo_move_to(cr, x, y - r);
    // Each curve's control points lie 0.12 r out from the centre, which pinches the sides in
    // between the four points.
    cairo_curve_to(cr, x + r * 0.12, y - r * 0.12, x + r * 0.12, y - r * 0.12, x + r, y);
    cairo_curve_to(cr, x + r * 0.12, y + r * 0.12, x + r * 0.12, y + r * 0.12, x, y + r);
    cairo_curve_to(cr, x - r * 0.12, y + r * 0.12, x - r * 0.12, y + r * 0.12, x - r, y);
    cairo_curve_to(cr, x - r * 0.12, y - r * 0.12, x - r * 0.12, y - r * 0.12, x, y - r);
    cairo_close_path(cr);
    cairo_fill(cr);
}
