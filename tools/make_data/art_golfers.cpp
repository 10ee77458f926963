// The boy and the girl: friendly low-poly golfers holding putters, each with one texture.
//
// Built standing on z = 0 around their feet, facing +y, play going towards -x (their left).
// The sprite camera sees them about 90 pixels tall; both stay below 400 units so that the
// whole figure fits the 212 x 159 window at every aim.
#include <cmath>

#include "canvas.h"
#include "mesh_builder.h"
#include "models.h"

namespace {

constexpr int texture_size = 256;
constexpr double ball_radius = 40;

// Texture layout: colour swatches of 32 x 32 along the top two rows, the head's wrap-around
// picture (face towards +y) below them, the shirt's wrap-around picture at the bottom.
enum swatch { skin, shirt, trim, legs, shoes, hat, hair, metal, grip, putter_head, socks, ribbon, swatch_count };

struct golfer_style {
    std::uint32_t colours[swatch_count];
    bool cap;       // the boy's cap; the girl has a ponytail and a skirt instead
    bool long_legs; // trousers down to the shoes; otherwise bare shins
};

const golfer_style styles[2] = {
    // The boy: red cap, sky-blue polo with a white band, navy trousers.
    {{0xF2C6A0, 0x4FA3E0, 0xFFFFFF, 0x2E3B6E, 0xF4F4F4, 0xD93A34, 0x5B3A22, 0xC8CDD2, 0x262626, 0x9AA3AB,
      0xFFFFFF, 0xD93A34},
     true, true},
    // The girl: dark ponytail with a yellow ribbon, coral shirt, white skirt, bare shins.
    {{0xC98E62, 0xF0706A, 0xFFE27A, 0xF8F8F8, 0x66C2A5, 0x000000, 0x2B1D16, 0xC8CDD2, 0x262626, 0x9AA3AB,
      0xFFFFFF, 0xFFD23F},
     false, false},
};

uv_region swatch_region(swatch s)
{
    int k = static_cast<int>(s);
    // A few pixels inside the swatch, so mipmaps never mix in a neighbour.
    return uv_region::pixels(32 * (k % 8) + 8, 32 * (k / 8) + 8, 16, 16, texture_size, texture_size);
}

const uv_region head_region = uv_region::pixels(0, 64, 256, 128, texture_size, texture_size);
const uv_region shirt_region = uv_region::pixels(0, 192, 128, 64, texture_size, texture_size);

// The head's picture: longitude phi (0 at +x, 90 at +y, the face) across, latitude theta
// (0 at the crown) down; in pixels of the head region.
void head_point(cairo_t* cr, double phi, double theta)
{
    cairo_line_to(cr, phi / 360 * 256, 64 + theta / 180 * 128);
}

void head_ellipse(cairo_t* cr, double phi, double theta, double dphi, double dtheta, std::uint32_t colour)
{
    cairo_save(cr);
    cairo_translate(cr, phi / 360 * 256, 64 + theta / 180 * 128);
    cairo_scale(cr, dphi / 360 * 256, dtheta / 180 * 128);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    set_colour(cr, colour);
    cairo_fill(cr);
}

void draw_head(cairo_t* cr, const golfer_style& s)
{
    set_colour(cr, s.colours[skin]);
    cairo_rectangle(cr, 0, 64, 256, 128);
    cairo_fill(cr);
    // Hair: the crown, and the back of the head down to the neck; a fringe over the brow.
    set_colour(cr, s.colours[hair]);
    cairo_rectangle(cr, 0, 64, 256, 128 * (s.cap ? 60.0 : 52.0) / 180);
    cairo_fill(cr);
    // The back of the head lies around the texture's seam (phi 150 .. 360 and 0 .. 30).
    double low = s.cap ? 112 : 128;
    cairo_rectangle(cr, 150.0 / 360 * 256, 64, (360.0 - 150) / 360 * 256, low / 180 * 128);
    cairo_rectangle(cr, 0, 64, 30.0 / 360 * 256, low / 180 * 128);
    cairo_fill(cr);
    for (double phi = 40; phi <= 140; phi += 20)
        head_ellipse(cr, phi, s.cap ? 62 : 58, 12, 9, s.colours[hair]);
    // Face: big friendly eyes, rosy cheeks, a smile.
    for (int side : {-1, 1}) {
        head_ellipse(cr, 90 + side * 15, 88, 5.5, 8, 0x1E1A1A);
        head_ellipse(cr, 90 + side * 15 - 1.5, 85, 2, 2.5, 0xFFFFFF);
        head_ellipse(cr, 90 + side * 26, 102, 6, 5, 0xF08C84);
        head_ellipse(cr, 90 + side * 86, 92, 6, 12, s.colours[skin] - 0x101010); // ears
    }
    cairo_set_line_width(cr, 2.2);
    set_colour(cr, 0x8A3A2A);
    cairo_new_path(cr);
    for (double phi = 80; phi <= 100.01; phi += 2)
        head_point(cr, phi, 110 + 4 * std::cos((phi - 90) / 10 * M_PI / 2));
    cairo_stroke(cr);
}

void draw_shirt(cairo_t* cr, const golfer_style& s)
{
    set_colour(cr, s.colours[shirt]);
    cairo_rectangle(cr, 0, 192, 128, 64);
    cairo_fill(cr);
    // A band across the chest and a collar at the top.
    set_colour(cr, s.colours[trim]);
    cairo_rectangle(cr, 0, 192 + 22, 128, 7);
    cairo_rectangle(cr, 0, 192, 128, 4);
    cairo_fill(cr);
}

// The figure's points; feet centred on the origin.
struct pose {
    vec3 ankle{24, 4, 16}, knee{22, 16, 96}, hip{18, -4, 172};
    vec3 pelvis{0, -4, 180}, chest{0, 26, 292};
    vec3 shoulder{38, 28, 284}, elbow{27, 56, 226}, hand{6, 60, 176};
    vec3 head{0, 44, 336};
};

vec3 mirror(vec3 p)
{
    return {-p.x, p.y, p.z};
}

void build_body(mesh_builder& b, const golfer_style& s)
{
    pose p;
    // Shoes and legs.
    for (int side : {-1, 1}) {
        auto at = [side](vec3 q) { return side < 0 ? mirror(q) : q; };
        b.ellipsoid(at({24, 12, 10}), {13, 26, 10}, 5, 10, swatch_region(shoes));
        b.tube(at(p.ankle), at(p.knee), 11, 11, 14, 14, 8, swatch_region(s.long_legs ? legs : skin), true, false);
        b.tube(at(p.knee), at(p.hip), 14, 14, 18, 18, 8, swatch_region(legs), false, false);
    }
    b.ellipsoid(p.pelvis, {36, 25, 24}, 6, 12, swatch_region(legs));
    if (!s.cap) {
        // The skirt flares from the waist to above the knees.
        b.tube({0, 2, 124}, {0, -2, 196}, 46, 38, 33, 25, 12, swatch_region(legs), true, false);
    }
    // Torso leaning into the stroke, shoulders rounded over it.
    b.tube(p.pelvis, p.chest, 31, 21, 40, 22, 10, shirt_region, false, false);
    b.ellipsoid(p.chest, {42, 23, 14}, 6, 12, swatch_region(shirt));
    b.tube({0, 30, 292}, {0, 38, 314}, 10, 10, 9, 9, 6, swatch_region(skin), false, false);
    // Arms down to the hands on the grip, left hand above the right.
    for (int side : {-1, 1}) {
        auto at = [side](vec3 q) { return side < 0 ? mirror(q) : q; };
        b.tube(at(p.shoulder), at(p.elbow), 12, 12, 10, 10, 8, swatch_region(shirt), false, false);
        b.tube(at(p.elbow), at(p.hand), 9, 9, 8, 8, 8, swatch_region(skin), false, false);
        b.ellipsoid(at(p.hand) + vec3{0, 0, side < 0 ? 8.0 : -6.0}, {10, 10, 11}, 5, 8, swatch_region(skin));
    }
    // Head and hair or cap.
    b.ellipsoid(p.head, {33, 33, 35}, 8, 14, head_region);
    if (s.cap) {
        b.ellipsoid(p.head + vec3{0, -2, 12}, {35, 35, 27}, 6, 14, swatch_region(hat));
        b.ellipsoid(p.head + vec3{0, 32, 15}, {27, 24, 3}, 3, 12, swatch_region(hat));
    } else {
        b.ellipsoid(p.head + vec3{0, -5, 6}, {35, 34, 33}, 7, 14, swatch_region(hair));
        b.ellipsoid(p.head + vec3{0, -36, 0}, {12, 13, 25}, 5, 10, swatch_region(hair), {1, 0, 0},
                    normalised({0, 1, 0.5}));
        b.ellipsoid(p.head + vec3{0, -30, 20}, {14, 7, 7}, 4, 8, swatch_region(ribbon));
    }
}

// The putter in the hands, its head resting on the ground with its face just behind a ball
// at (ball_x, ball_y).
void build_putter(mesh_builder& b, double ball_x, double ball_y)
{
    pose p;
    vec3 top{0, p.hand.y + 2, p.hand.z + 20};
    double face = ball_x + ball_radius + 5;
    vec3 heel{face + 8, ball_y - 18, 10};
    vec3 along = normalised(heel - top);
    vec3 grip_end = top + along * 50;
    b.tube(top, grip_end, 6, 6, 5, 5, 8, swatch_region(grip), true, false);
    b.tube(grip_end, heel, 3.5, 3.5, 3.5, 3.5, 6, swatch_region(metal), false, false);
    b.box({face, ball_y - 24, 0}, {face + 16, ball_y + 22, 14}, swatch_region(putter_head));
}

} // namespace

model3ds::scene golfer_scene(golfer_kind kind)
{
    const golfer_style& s = styles[kind];
    // The view puts the figure's bounds centre 80 units from the ball along -y; the ball's
    // place in the figure's own frame follows from the bounds, which the putter changes, so
    // settle it in a few rounds.
    mesh_builder body;
    build_body(body, s);
    mesh_builder b;
    double ball_x = 0, ball_y = 140;
    for (int round = 0; round < 8; ++round) {
        b = body;
        build_putter(b, ball_x, ball_y);
        vec3 lo, hi;
        b.bounds(lo, hi);
        ball_x = (lo.x + hi.x) / 2;
        ball_y = (lo.y + hi.y) / 2 + 80;
    }
    model3ds::scene scene;
    std::string name = kind == golfer_boy ? "boy" : "girl";
    scene.materials.emplace_back(name, name + "tex.png");
    scene.meshes.push_back(b.finish(name, name));
    return scene;
}

bool make_golfer_texture(golfer_kind kind, byte_buffer& out)
{
    const golfer_style& s = styles[kind];
    canvas c(texture_size, texture_size);
    cairo_t* cr = c.cr();
    for (int k = 0; k < swatch_count; ++k) {
        set_colour(cr, s.colours[k]);
        cairo_rectangle(cr, 32 * (k % 8), 32 * (k / 8), 32, 32);
        cairo_fill(cr);
    }
    draw_head(cr, s);
    draw_shirt(cr, s);
    return c.opaque_png(out);
}
