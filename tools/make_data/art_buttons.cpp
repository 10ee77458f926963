// Button faces: five pictures of 40 pixels stacked top to bottom (disabled, normal, hover,
// pressed, latched), for the wide and small text buttons and the sound switch.
#include <cmath>

#include "canvas.h"
#include "families.h"
#include "palette.h"

namespace {

constexpr int face_height = 40;
enum face { disabled, normal, hover, pressed, latched, face_count };

struct face_look {
    std::uint32_t top, bottom, rim;
    double gloss;
};

constexpr face_look looks[face_count] = {
    {0x8C968D, 0x69736A, 0x3A423B, 0.18}, // disabled: grey-green, flat
    {0x4FB45B, 0x24793A, palette::outline, 0.38},
    {0x6ACB73, 0x2F8F41, palette::gold, 0.48},   // hover: lighter, sunny rim
    {0x1D6530, 0x2E8840, palette::outline, 0.12}, // pressed: lit from below
    {0xEE9A3A, 0xB85812, 0x6E3208, 0.36},         // latched: warm orange
};

// One face of a pill-shaped button with its top-left corner at (x, y).
void draw_face(cairo_t* cr, double x, double y, double w, face f)
{
    const face_look& look = looks[f];
    double h = face_height;
    double sink = f == pressed ? 1 : 0;

    // A light halo around a dark rim keeps the button apart from grass and sky alike.
    set_colour(cr, f == disabled ? 0xC9CFC9 : palette::cream);
    rounded_rectangle(cr, x, y, w, h, h / 2);
    cairo_fill(cr);
    set_colour(cr, look.rim);
    rounded_rectangle(cr, x + 1.2, y + 1.2, w - 2.4, h - 2.4, h / 2 - 1.2);
    cairo_fill(cr);

    // Drop edge under the body, so the button seems to stand off the screen.
    double inset = f == hover ? 3.2 : 2.6;
    set_colour(cr, mix(look.bottom, 0x000000, 0.35));
    rounded_rectangle(cr, x + inset, y + inset + sink, w - 2 * inset, h - 2 * inset - sink, h / 2 - inset);
    cairo_fill(cr);

    vertical_gradient(cr, y + inset + sink, y + h - inset - 2, look.top, look.bottom);
    rounded_rectangle(cr, x + inset, y + inset + sink, w - 2 * inset, h - 2 * inset - 2, h / 2 - inset - 1);
    cairo_fill(cr);

    // Gloss on the upper half.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + 4, 0, y + h / 2 + 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, look.gloss);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.04);
    cairo_set_source(cr, g);
    rounded_rectangle(cr, x + 6, y + 4 + sink, w - 12, h / 2 - 4, (h / 2 - 4) / 2);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The mark of a latched choice: a check in a light disc, left of the centred text.
void draw_latch_mark(cairo_t* cr, double cx, double cy)
{
    set_colour(cr, 0x6E3208);
    cairo_arc(cr, cx, cy + 0.5, 9, 0, 2 * M_PI);
    cairo_fill(cr);
    set_colour(cr, palette::cream);
    cairo_arc(cr, cx, cy, 8, 0, 2 * M_PI);
    cairo_fill(cr);
    set_colour(cr, palette::felt);
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, cx - 4.2, cy + 0.2);
    cairo_line_to(cr, cx - 1.2, cy + 3.4);
    cairo_line_to(cr, cx + 4.4, cy - 3.6);
    cairo_stroke(cr);
}

// A loudspeaker centred at (cx, cy); muted, its sound waves give way to a cross.
void draw_speaker(cairo_t* cr, double cx, double cy, bool muted, std::uint32_t ink)
{
    auto speaker_path = [&] {
        cairo_move_to(cr, cx - 10, cy - 4);
        cairo_line_to(cr, cx - 5, cy - 4);
        cairo_line_to(cr, cx + 1, cy - 10);
        cairo_line_to(cr, cx + 1, cy + 10);
        cairo_line_to(cr, cx - 5, cy + 4);
        cairo_line_to(cr, cx - 10, cy + 4);
        cairo_close_path(cr);
    };
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    speaker_path();
    set_colour(cr, palette::outline, 0.55);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    set_colour(cr, ink);
    cairo_fill(cr);
    if (muted) {
        set_colour(cr, palette::cream);
        cairo_set_line_width(cr, 2.6);
        cairo_move_to(cr, cx + 5, cy - 4.5);
        cairo_line_to(cr, cx + 13, cy + 4.5);
        cairo_move_to(cr, cx + 13, cy - 4.5);
        cairo_line_to(cr, cx + 5, cy + 4.5);
        cairo_stroke(cr);
        return;
    }
    set_colour(cr, ink);
    cairo_set_line_width(cr, 2.2);
    cairo_arc(cr, cx + 2, cy, 6, -M_PI / 4, M_PI / 4);
    cairo_stroke(cr);
    cairo_arc(cr, cx + 2, cy, 11, -M_PI / 4.2, M_PI / 4.2);
    cairo_stroke(cr);
}

bool make_text_button(int width, bool mark, byte_buffer& out)
{
    canvas c(width, face_height * face_count);
    for (int f = 0; f < face_count; ++f)
        draw_face(c.cr(), 0, f * face_height, width, static_cast<face>(f));
    if (mark)
        draw_latch_mark(c.cr(), 19, latched * face_height + face_height / 2 - 1);
    return c.keyed_png(palette::cream, out);
}

bool make_sound_button(byte_buffer& out)
{
    constexpr int width = 48;
    canvas c(width, face_height * face_count);
    for (int f = 0; f < face_count; ++f) {
        draw_face(c.cr(), 0, f * face_height, width, static_cast<face>(f));
        double sink = f == pressed || f == latched ? 1 : 0;
        std::uint32_t ink = f == disabled ? 0xD8DDD8 : palette::white;
        draw_speaker(c.cr(), width / 2 - 1 + sink, f * face_height + face_height / 2 - 1 + sink, f == latched, ink);
    }
    return c.keyed_png(palette::cream, out);
}

} // namespace

bool add_button_art(package_writer& package, const make_context&)
{
    byte_buffer wide, small, sound;
    return add_png(package, "widebuttonbg.png", make_text_button(240, true, wide), wide) &&
           add_png(package, "buttonbg.png", make_text_button(120, true, small), small) &&
           add_png(package, "sound.png", make_sound_button(sound), sound);
}
