// The program's icon: a flag on a putting green under a sunny sky, with the ball close by.
#include <cmath>

#include "art_shapes.h"
#include "canvas.h"
#include "families.h"
#include "palette.h"

bool make_icon_png(int size, byte_buffer& out)
{
    canvas c(size, size);
    cairo_t* cr = c.cr();
    // Everything below is laid out in a 64-unit square, so a size of 128 makes each unit two
    // pixels.
    cairo_scale(cr, size / 64.0, size / 64.0);

    set_colour(cr, palette::outline);
    rounded_rectangle(cr, 1, 1, 62, 62, 13);
    cairo_fill(cr);
    // Sky, sun, hill and green are clipped to the inner rounded rectangle, which leaves a 2-unit
    // band of the outline around them; the restore drops the clip.
    cairo_save(cr);
    rounded_rectangle(cr, 3, 3, 58, 58, 11);
    cairo_clip(cr);
    vertical_gradient(cr, 3, 40, palette::sky_top, palette::sky_low);
    cairo_paint(cr);
    set_colour(cr, palette::sun);
    cairo_arc(cr, 15, 15, 7, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, 0, 40);
    cairo_curve_to(cr, 20, 32, 44, 34, 64, 38);
    cairo_line_to(cr, 64, 64);
    cairo_line_to(cr, 0, 64);
    cairo_close_path(cr);
    vertical_gradient(cr, 32, 64, palette::grass_light, palette::grass_dark);
    cairo_fill(cr);
    set_colour(cr, 0x9BE07A);
    fill_ellipse(cr, 34, 50, 22, 7);
    cairo_restore(cr);

    // These come after the restore, so the flag and ball are not clipped.
    draw_flag(cr, 31, 50, 34, 0.95);
    draw_golf_ball(cr, 48, 52, 5.5);
    return c.rgba_png(out);
}

bool add_icon_art(package_writer& package, const make_context&)
{
    byte_buffer icon;
    // make_icon_png fills icon while the arguments are evaluated, before add_png runs.
    return add_png(package, "icon.png", make_icon_png(64, icon), icon);
}
