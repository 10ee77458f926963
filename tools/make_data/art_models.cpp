// The ball and the aiming arrow, as 3DS models with their textures.
//
// The sprite camera looks at the origin from above the +x +y quarter; every model is centred
// by its bounds and stands on z = 0. A sphere of radius 40 there fills about 18 x 17 pixels.
#include <cmath>
#include <iterator>

#include "canvas.h"
#include "families.h"
#include "mesh_builder.h"
#include "models.h"
#include "palette.h"

namespace {

constexpr double ball_radius = 40;

// White with a close pattern of shallow dimples: rows of small shaded rings, wider towards
// the poles so that they stay round on the sphere.
bool make_ball_texture(byte_buffer& out)
{
    const int w = 128, h = 64;
    canvas c(w, h);
    cairo_t* cr = c.cr();
    set_colour(cr, 0xF6F6F1);
    cairo_paint(cr);
    const int rows = 9;
    for (int r = 0; r < rows; ++r) {
        double y = (r + 0.5) * h / rows;
        double theta = M_PI * y / h;
        double stretch = 1 / std::max(0.25, std::sin(theta));
        int count = std::max(3, static_cast<int>(std::lround(18 / stretch)));
        for (int k = 0; k < count; ++k) {
            double x = (k + (r % 2) * 0.5) * w / count;
            for (double shift : {-static_cast<double>(w), 0.0, static_cast<double>(w)}) {
                cairo_save(cr);
                cairo_translate(cr, x + shift, y);
                cairo_scale(cr, stretch, 1);
                cairo_arc(cr, 0, 0, 2.3, 0, 2 * M_PI);
                cairo_restore(cr);
                set_colour(cr, 0xD5D7D2);
                cairo_fill(cr);
                cairo_save(cr);
                cairo_translate(cr, x + shift + 0.5 * stretch, y + 0.5);
                cairo_scale(cr, stretch, 1);
                cairo_arc(cr, 0, 0, 1.4, 0, 2 * M_PI);
                cairo_restore(cr);
                set_colour(cr, 0xEDEDE8);
                cairo_fill(cr);
            }
        }
    }
    return c.opaque_png(out);
}

model3ds::scene ball_scene()
{
    mesh_builder b;
    b.ellipsoid({0, 0, ball_radius}, {ball_radius, ball_radius, ball_radius}, 16, 24, {});
    model3ds::scene s;
    model3ds::material m("ball", "balltex.png");
    s.materials.push_back(m);
    s.meshes.push_back(b.finish("ball", "ball"));
    return s;
}

// The arrow lies on the ground along the x axis, its tip at -x. The ball stands on the
// middle of its shaft (both are centred on the origin by their bounds).
constexpr double arrow_half_length = 170, arrow_half_width = 60, arrow_shaft_half_width = 24, arrow_height = 5;
constexpr int arrow_texture_width = 256, arrow_texture_height = 64;

// Pieces of the arrow's outline, each convex and counter-clockwise seen from above.
std::vector<std::vector<double>> arrow_pieces()
{
    const double L = arrow_half_length, W = arrow_half_width, s = arrow_shaft_half_width;
    return {
        {-L, 0, -L + 100, -W, -L + 100, W},             // head
        {-L + 99, -s, L, -s, L, s, -L + 99, s},         // shaft
    };
}

// The arrow's top seen from above, drawn where the planar texture mapping puts it: a bright
// face with a dark rim, so it reads on any ground.
bool make_arrow_texture(byte_buffer& out)
{
    const int w = arrow_texture_width, h = arrow_texture_height;
    canvas c(w, h);
    cairo_t* cr = c.cr();
    set_colour(cr, 0x5A2A08);
    cairo_paint(cr);
    // Model x runs along u, model y along v (v grows upwards, rows downwards).
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, w / (2 * arrow_half_length), -h / (2 * arrow_half_width));
    // The outline of both pieces together.
    const double L = arrow_half_length, W = arrow_half_width, s = arrow_shaft_half_width;
    const double outline[] = {-L, 0, -L + 100, -W, -L + 100, -s, L, -s, L, s, -L + 100, s, -L + 100, W};
    for (std::size_t k = 0; k < std::size(outline); k += 2)
        cairo_line_to(cr, outline[k], outline[k + 1]);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(-arrow_half_length, 0, arrow_half_length, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.92, 0.30);
    cairo_pattern_add_color_stop_rgb(g, 1, 1.0, 0.66, 0.12);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    set_colour(cr, 0x5A2A08);
    cairo_stroke(cr);
    cairo_restore(cr);
    return c.opaque_png(out);
}

model3ds::scene arrow_scene()
{
    mesh_builder b;
    const double L = arrow_half_length, W = arrow_half_width;
    uv_region side = uv_region::pixels(0, 0, 2, 2, arrow_texture_width, arrow_texture_height);
    for (const auto& piece : arrow_pieces())
        b.slab(piece, 0, arrow_height, -L, -W, L, W, {}, side);
    model3ds::scene s;
    model3ds::material m("arrow", "arrowtex.png");
    s.materials.push_back(m);
    s.meshes.push_back(b.finish("arrow", "arrow"));
    return s;
}

bool add_model(package_writer& package, const std::string& name, const model3ds::scene& scene)
{
    std::string bytes = model3ds::write(scene);
    if (!package.add(name, byte_buffer(bytes.begin(), bytes.end()))) {
        std::fprintf(stderr, "make_data: cannot add %s\n", name.c_str());
        return false;
    }
    return true;
}

} // namespace

bool add_model_art(package_writer& package, const make_context&)
{
    byte_buffer ball, arrow, boy, girl;
    return add_png(package, "balltex.png", make_ball_texture(ball), ball) &&
           add_model(package, "ball.3ds", ball_scene()) &&
           add_png(package, "arrowtex.png", make_arrow_texture(arrow), arrow) &&
           add_model(package, "arrow.3ds", arrow_scene()) &&
           add_png(package, "boytex.png", make_golfer_texture(golfer_boy, boy), boy) &&
           add_model(package, "boy.3ds", golfer_scene(golfer_boy)) &&
           add_png(package, "girltex.png", make_golfer_texture(golfer_girl, girl), girl) &&
           add_model(package, "girl.3ds", golfer_scene(golfer_girl));
}
