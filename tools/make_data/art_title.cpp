// The menu's pictures: the scrolling park landscape behind everything and the game's name.
#include <cmath>
#include <functional>

#include "art_shapes.h"
#include "canvas.h"
#include "families.h"
#include "palette.h"
#include "random_sequence.h"

namespace {

constexpr int title_width = 1024;
constexpr int title_height = 600;
constexpr double tau = 2 * M_PI;

// Draws something three times, a picture width apart, so whatever crosses one side
// comes back in on the other and the landscape wraps without a seam.
void wrapped(const std::function<void(double)>& draw)
{
    // With a width of 1024, the offsets are -1024, 0 and 1024.
    for (int k = -1; k <= 1; ++k)
        draw(k * title_width);
}

// A horizon line made of whole waves over the picture width, so it wraps.
struct skyline {
    double base;
    double amp[3];
    int waves[3];
    double phase[3];
    // Whole wave counts make at(x + 1024) equal at(x). A crest can rise at most the sum of the
    // amplitudes above base, which is 27 for the far and mid lines.
    double at(double x) const
    {
        double y = base;
        for (int i = 0; i < 3; ++i)
            y += amp[i] * std::sin(tau * waves[i] * x / title_width + phase[i]);
        return y;
    }
};

void fill_below(cairo_t* cr, const skyline& line, std::uint32_t top, std::uint32_t bottom)
{
    // The horizon is sampled every 4 pixels from 0 to 1024, then the path is closed along the
    // bottom edge. The gradient starts 40 above base, which is above any crest of the lines filled
    // here.
    cairo_move_to(cr, 0, title_height);
    for (int x = 0; x <= title_width; x += 4)
        cairo_line_to(cr, x, line.at(x));
    cairo_line_to(cr, title_width, title_height);
    cairo_close_path(cr);
    vertical_gradient(cr, line.base - 40, title_height, top, bottom);
    cairo_fill(cr);
}

void cloud(cairo_t* cr, double x, double y, double s)
{
    // Each puff is {x, y, radius} in units of s. A first pass 4 s lower in the shade colour, with
    // a white pass on top, leaves a shaded edge along the bottom.
    const double puffs[][3] = {{-34, 4, 18}, {-14, -8, 24}, {12, -12, 28}, {36, -2, 20}, {52, 6, 14}, {0, 8, 20}};
    set_colour(cr, 0xC4DFF0);
    for (auto& p : puffs) {
        cairo_arc(cr, x + p[0] * s, y + p[1] * s + 4 * s, p[2] * s, 0, tau);
        cairo_fill(cr);
    }
    set_colour(cr, palette::white);
    for (auto& p : puffs) {
        cairo_arc(cr, x + p[0] * s, y + p[1] * s, p[2] * s, 0, tau);
        cairo_fill(cr);
    }
}

void round_tree(cairo_t* cr, double x, double ground, double s, std::uint32_t leaf)
{
    set_colour(cr, palette::wood_dark);
    cairo_rectangle(cr, x - 2.5 * s, ground - 16 * s, 5 * s, 16 * s);
    cairo_fill(cr);
    // The crown is three circles: a mix of leaf with black behind, the leaf colour slightly up and
    // left, and a small mix with white further up and left.
    set_colour(cr, mix(leaf, 0x000000, 0.25));
    cairo_arc(cr, x, ground - 26 * s, 15 * s, 0, tau);
    cairo_fill(cr);
    set_colour(cr, leaf);
    cairo_arc(cr, x - 2 * s, ground - 28 * s, 13 * s, 0, tau);
    cairo_fill(cr);
    set_colour(cr, mix(leaf, palette::white, 0.25));
    cairo_arc(cr, x - 6 * s, ground - 33 * s, 5 * s, 0, tau);
    cairo_fill(cr);
}

void windmill(cairo_t* cr, double x, double ground, double s)
{
    // Tower.
    set_colour(cr, palette::outline);
    // The tower is a trapezoid 38 s wide at the ground and 24 s at the top, on a slightly larger
    // outline shape filled first.
    cairo_move_to(cr, x - 19 * s, ground);
    cairo_line_to(cr, x - 12 * s, ground - 62 * s);
    cairo_line_to(cr, x + 12 * s, ground - 62 * s);
    cairo_line_to(cr, x + 19 * s, ground);
    cairo_close_path(cr);
    cairo_fill(cr);
    set_colour(cr, palette::cream);
    cairo_move_to(cr, x - 17 * s, ground);
    cairo_line_to(cr, x - 10.5 * s, ground - 60 * s);
    cairo_line_to(cr, x + 10.5 * s, ground - 60 * s);
    cairo_line_to(cr, x + 17 * s, ground);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Door and window.
    set_colour(cr, palette::wood);
    rounded_rectangle(cr, x - 5 * s, ground - 16 * s, 10 * s, 16 * s, 5 * s);
    cairo_fill(cr);
    set_colour(cr, 0x5C9BD1);
    cairo_arc(cr, x, ground - 38 * s, 4 * s, 0, tau);
    cairo_fill(cr);
    // Roof.
    set_colour(cr, palette::flag_red);
    cairo_move_to(cr, x - 16 * s, ground - 60 * s);
    cairo_line_to(cr, x, ground - 80 * s);
    cairo_line_to(cr, x + 16 * s, ground - 60 * s);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Sails.
    double hx = x, hy = ground - 64 * s;
    // Four sails sit a quarter turn apart, offset 0.35 from the axes. Each is drawn along +x about
    // the hub: a 46 s spar, with cloth from 12 s to 44 s on one side crossed by four slats.
    for (int k = 0; k < 4; ++k) {
        double a = tau * k / 4 + 0.35;
        cairo_save(cr);
        cairo_translate(cr, hx, hy);
        cairo_rotate(cr, a);
        set_colour(cr, palette::wood_dark);
        cairo_rectangle(cr, 0, -1.2 * s, 46 * s, 2.4 * s);
        cairo_fill(cr);
        set_colour(cr, palette::white, 0.92);
        cairo_rectangle(cr, 12 * s, 1.2 * s, 32 * s, 9 * s);
        cairo_fill(cr);
        set_colour(cr, palette::wood_dark, 0.6);
        cairo_set_line_width(cr, 0.8 * s);
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(cr, (12 + 8 * i) * s, 1.2 * s);
            cairo_line_to(cr, (12 + 8 * i) * s, 10.2 * s);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    set_colour(cr, palette::outline);
    cairo_arc(cr, hx, hy, 3 * s, 0, tau);
    cairo_fill(cr);
}

// A putting green seen from the side: a light oval with its cup and flag.
void putting_green(cairo_t* cr, double x, double y, double w, double h)
{
    // The shadow oval is 2 lower and full size, and the green is 2 smaller in each radius. Their
    // tops meet, so the rim shows only along the sides and bottom.
    set_colour(cr, mix(palette::grass_dark, 0x000000, 0.15));
    cairo_save(cr);
    cairo_translate(cr, x, y + 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_arc(cr, 0, 0, 1, 0, tau);
    cairo_restore(cr);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / 2 - 2, h / 2 - 2);
    cairo_arc(cr, 0, 0, 1, 0, tau);
    cairo_restore(cr);
    vertical_gradient(cr, y - h / 2, y + h / 2, 0x9BE07A, 0x6CC25A);
    cairo_fill(cr);
    // Cup and flag slightly right of the middle.
    double cx = x + w * 0.18, cy = y - h * 0.05;
    set_colour(cr, 0x1F3A1E);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 6, 2.6);
    cairo_arc(cr, 0, 0, 1, 0, tau);
    cairo_restore(cr);
    cairo_fill(cr);
    set_colour(cr, palette::white);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - 52);
    cairo_stroke(cr);
    set_colour(cr, palette::flag_red);
    cairo_move_to(cr, cx + 1, cy - 52);
    cairo_curve_to(cr, cx + 12, cy - 56, cx + 18, cy - 44, cx + 30, cy - 46);
    cairo_line_to(cr, cx + 1, cy - 34);
    cairo_close_path(cr);
    cairo_fill(cr);
}

bool make_title_background(byte_buffer& out)
{
    canvas c(title_width, title_height);
    cairo_t* cr = c.cr();
    // A fixed seed keeps the picture the same on every run. Values go to the far trees, then the
    // mid trees, then the flowers, so changing an earlier loop's count moves everything after it.
    random_sequence random(0x7171);

    vertical_gradient(cr, 0, 380, palette::sky_top, palette::sky_low);
    cairo_paint(cr);

    // Sun with a soft halo.
    cairo_pattern_t* halo = cairo_pattern_create_radial(800, 96, 30, 800, 96, 170);
    // The halo fades from 0.75 opacity at radius 30 to none at 170, so the full-canvas paint shows
    // only within that circle.
    cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.96, 0.7, 0.75);
    cairo_pattern_add_color_stop_rgba(halo, 1, 1, 0.96, 0.7, 0);
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    set_colour(cr, palette::sun);
    cairo_arc(cr, 800, 96, 40, 0, tau);
    cairo_fill(cr);

    const double clouds[][3] = {{90, 70, 1.0}, {330, 140, 0.7}, {560, 58, 0.85}, {700, 190, 0.55}, {960, 128, 0.9}};
    for (auto& k : clouds)
        wrapped([&](double dx) { cloud(cr, k[0] + dx, k[1], k[2]); });

    skyline far{300, {14, 8, 5}, {2, 3, 7}, {0.3, 1.9, 4.0}};
    fill_below(cr, far, 0x9ACFA0, 0x7DBB83);
    // Far trees along the far hills.
    for (int i = 0; i < 26; ++i) {
        // The 26 trees are about 39.4 apart, each jittered by up to 12 and set 6 below the
        // horizon. The height is read at the unshifted x, which the wave period keeps right for
        // the copies.
        double x = i * (title_width / 26.0) + random.uniform(-12, 12);
        double s = random.uniform(0.45, 0.7);
        wrapped([&](double dx) { round_tree(cr, x + dx, far.at(x) + 6, s, 0x5E9E63); });
    }

    skyline mid{372, {16, 7, 4}, {1, 4, 6}, {2.2, 0.5, 1.2}};
    fill_below(cr, mid, palette::grass_light, palette::grass);
    wrapped([&](double dx) { windmill(cr, 170 + dx, mid.at(170) + 8, 1.15); });
    for (int i = 0; i < 14; ++i) {
        double x = 300 + i * 52 + random.uniform(-10, 10);
        // Trees 6 and 7 are skipped after their x is drawn but before their size, which leaves a
        // gap near x 612 to 664.
        if (i == 6 || i == 7)
            continue;
        double s = random.uniform(0.8, 1.15);
        wrapped([&](double dx) { round_tree(cr, x + dx, mid.at(x) + 10, s, palette::grass_dark); });
    }

    // The lawn: mown stripes that repeat every 128 pixels, so they wrap too.
    skyline lawn{430, {10, 5, 0}, {2, 5, 1}, {1.0, 3.0, 0}};
    // The lawn's third wave has zero amplitude, so only two sines shape its edge, and painting
    // inside this clip covers only the lawn.
    cairo_save(cr);
    cairo_move_to(cr, 0, title_height);
    for (int x = 0; x <= title_width; x += 4)
        cairo_line_to(cr, x, lawn.at(x));
    cairo_line_to(cr, title_width, title_height);
    cairo_close_path(cr);
    cairo_clip(cr);
    vertical_gradient(cr, 400, title_height, 0x7CC653, 0x4E9E3A);
    cairo_paint(cr);
    set_colour(cr, palette::white, 0.10);
    // Each stripe is 64 wide at y 400 and leans 240 to the left by the bottom. The step of 128
    // divides 1024, so both edges match, and starting at -512 covers the lean.
    for (int x = -512; x < title_width + 512; x += 128) {
        cairo_move_to(cr, x, 400);
        cairo_line_to(cr, x + 64, 400);
        cairo_line_to(cr, x + 64 - 240, title_height);
        cairo_line_to(cr, x - 240, title_height);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    // The lawn's edge line.
    set_colour(cr, palette::grass_dark, 0.5);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, 0, lawn.at(0));
    for (int x = 4; x <= title_width; x += 4)
        cairo_line_to(cr, x, lawn.at(x));
    cairo_stroke(cr);

    wrapped([&](double dx) {
        putting_green(cr, 120 + dx, 500, 190, 56);
        putting_green(cr, 700 + dx, 468, 150, 40);
        draw_golf_ball(cr, 60 + dx, 512, 6);
    });

    // Flowers scattered in the grass.
    const std::uint32_t petals[] = {palette::white, palette::sun, 0xFF9BC4};
    for (int i = 0; i < 160; ++i) {
        // Flowers lie between y 450 and 596. Their size factor 0.6 + 0.6 (y - 430) / 170 grows
        // from about 0.67 at the top to 1.19 at the bottom.
        double x = random.uniform(0, title_width), y = random.uniform(lawn.base + 20, title_height - 4);
        std::uint32_t colour = petals[random.below(3)];
        double r = random.uniform(1.2, 2.2) * (0.6 + 0.6 * (y - 430) / 170);
        wrapped([&](double dx) {
            set_colour(cr, colour);
            cairo_arc(cr, x + dx, y, r, 0, tau);
            cairo_fill(cr);
        });
    }
    return c.opaque_png(out);
}

bool make_logo(const make_context& context, byte_buffer& out)
{
    constexpr int width = 520, height = 200;
    canvas c(width, height);
    cairo_t* cr = c.cr();
    const char* name = "Brindlemoor";

    // The putting green the name stands on: an oval island with a darker edge.
    auto island = [&](double grow) {
        // The same oval is drawn at three sizes: 3 larger in the outline colour, full size with
        // the darker gradient, and 4 smaller with the lighter one.
        cairo_save(cr);
        cairo_translate(cr, 260, 156);
        cairo_scale(cr, 236 + grow, 30 + grow);
        cairo_arc(cr, 0, 0, 1, 0, tau);
        cairo_restore(cr);
    };
    island(3);
    set_colour(cr, palette::outline);
    cairo_fill(cr);
    island(0);
    vertical_gradient(cr, 126, 186, 0x3E9A3E, 0x2B7A32);
    cairo_fill(cr);
    island(-4);
    // This translate comes after island(-4) has built its path, so the oval itself does not move.
    cairo_save(cr);
    cairo_translate(cr, 0, -3);
    vertical_gradient(cr, 126, 186, 0xA5E27E, 0x5DB64A);
    cairo_fill(cr);
    cairo_restore(cr);

    // A ball rolling towards the flag.
    draw_golf_ball(cr, 100, 160, 10);
    set_colour(cr, palette::white, 0.7);
    // The trail has three dots, each 14 further left, one lower and 0.5 smaller: radius 2.2 at x
    // 76 down to 1.2 at x 48.
    for (int k = 0; k < 3; ++k) {
        cairo_arc(cr, 76 - 14 * k, 163 + k, 2.2 - 0.5 * k, 0, tau);
        cairo_fill(cr);
    }
    draw_flag(cr, 418, 164, 40, 1.0);

    context.font->use(cr, 100);
    cairo_text_extents_t e;
    cairo_text_extents(cr, name, &e);
    // Rescales the font so the name is 482 wide, 19 from each side. For example, if it measured
    // 400 at size 100, the size becomes 100 × 482 / 400 = 120.5.
    context.font->use(cr, 100 * 482 / e.width);
    cairo_text_extents(cr, name, &e);
    // Subtracting x_bearing centres the ink rather than the text origin.
    double x = (width - e.width) / 2 - e.x_bearing;
    double baseline = 114;

    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Shadow, thick outline, a light rim, then the sunny fill with a gleam on top.
    cairo_move_to(cr, x + 3, baseline + 5);
    // The shadow sits 3 right and 5 down and is both stroked 14 wide and filled, so it spreads
    // past the 12-wide outline drawn next.
    cairo_text_path(cr, name);
    set_colour(cr, 0x0E2A14);
    cairo_set_line_width(cr, 14);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_move_to(cr, x, baseline);
    cairo_text_path(cr, name);
    set_colour(cr, palette::outline);
    cairo_set_line_width(cr, 12);
    // Two strokes go on one path, a 12-wide outline and then a 4.5-wide line; the fill then covers
    // each stroke's inner half.
    cairo_stroke_preserve(cr);
    set_colour(cr, palette::cream);
    cairo_set_line_width(cr, 4.5);
    cairo_stroke_preserve(cr);
    // y_bearing is negative, so this gradient runs from the top of the highest glyph down to the
    // baseline.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, baseline + e.y_bearing, 0, baseline);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.96, 0.60);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.99, 0.80, 0.22);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.94, 0.50, 0.12);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    // Clipped to the letters, a translucent white band covers the top 28% of their height.
    cairo_clip(cr);
    set_colour(cr, palette::white, 0.35);
    cairo_rectangle(cr, 0, baseline + e.y_bearing, width, -e.y_bearing * 0.28);
    cairo_fill(cr);
    cairo_reset_clip(cr);
    return c.keyed_png(palette::outline, out);
}

} // namespace

bool add_title_art(package_writer& package, const make_context& context)
{
    byte_buffer background, logo;
    // Because of the &&, make_logo is never called when the background fails.
    return add_png(package, "titlebg.png", make_title_background(background), background) &&
           add_png(package, "logo.png", make_logo(context, logo), logo);
}
