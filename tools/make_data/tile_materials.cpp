/*
 * Computes the colours of one cell's surfaces before lighting, for the tile renderer: the ground
 * at a cell-local point and animation frame, the faces and tops of walls, posts and hoods, and
 * cliff faces. Each colour starts from the look's theme palette and is varied by cell_noise, whose
 * lattice repeats every 1060 units so texture joins across cells. For slopes and pushers the
 * constructor rasterises a Cairo mark once into a coverage map. ground samples that map after
 * turning the point into the look's direction frame. The object holds a reference to the look,
 * which therefore has to outlive it.
 */
#include "tile_materials.h"

#include <cairo.h>
#include <cmath>

#include "canvas.h"
#include "tile_geometry.h"

namespace {

using tile_geometry::half_cell;

constexpr int mark_size = 256;                // pixels of a mark across the cell
// A quarter of the cell, so four chevrons fit in each cell and the belt joins up with the next
// cell.
constexpr double belt_period = 2 * half_cell / 4; // chevrons on a pusher belt
constexpr double cup_radius = 105, tunnel_radius = 150;

struct theme_colours {
    std::uint32_t grass, grass_stripe, outside, outside_fleck, sand, sand_grain, water, water_light, water_dark;
    std::uint32_t wall, wall_top, post, post_top, cliff, cliff_band, bank, belt, belt_mark, rim, stone;
};

const theme_colours park = {0x5DB443, 0x6AC24E, 0x3E8C3A, 0xF3E37C, 0xE9D59C, 0xCDB377, 0x3F93DA,
                            0x8CCBF3, 0x2B6FB8, 0xB7793F, 0xE2AD6B, 0xA9A59B, 0xD4D0C4, 0x8B6842,
                            0x745533, 0xB9B4A6, 0x3A404C, 0xF4C430, 0xFAFAF2, 0x8E8E88};
const theme_colours moor = {0x6C8A3E, 0x78964A, 0x6B4A6E, 0xB58BC0, 0xCDB98A, 0xAE9868, 0x30566B,
                            0x6E95A6, 0x1F3D4E, 0x8E8A80, 0xB0ACA2, 0x7A766D, 0x9E9A90, 0x5B4636,
                            0x4A382A, 0x9D998C, 0x33302C, 0xE0A83A, 0xEDEBE0, 0x77736A};

const theme_colours& colours_of(tile_theme theme)
{
    return theme == tile_theme::moor ? moor : park;
}

std::uint32_t blend(std::uint32_t a, std::uint32_t b, double t)
{
    // Weights outside 0 to 1 are clamped, so callers can pass ramps without bounding them; for
    // example, a water crest weight of 1.35 acts as 1.
    return mix(a, b, std::fmin(1.0, std::fmax(0.0, t)));
}

// Draws a mark with Cairo into an 8-bit coverage map: the cell's ground plane, direction +x.
template <typename Draw> std::vector<std::uint8_t> draw_mark(int width, int height, Draw draw)
{
    // An A8 surface holds one coverage byte per pixel, but its rows may be padded to the stride,
    // so they are copied one by one into a packed width-by-height map.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<std::size_t>(y) * width + x] = data[y * stride + x];
    cairo_surface_destroy(surface);
    return out;
}

// Three broad arrows down the slope, in a frame of mark_size pixels across the cell.
void draw_arrows(cairo_t* cr)
{
    // The scale maps 1060 world units onto mark_size pixels and the translation puts the cell's
    // centre at the origin. The arrows are therefore drawn in cell-local units: shafts 90 wide
    // from -260 to 90, and heads 240 wide reaching 300.
    double s = mark_size / 1060.0;
    cairo_scale(cr, s, s);
    cairo_translate(cr, half_cell, half_cell);
    for (double across : {-300.0, 0.0, 300.0}) {
        cairo_move_to(cr, -260, across - 45);
        cairo_line_to(cr, 90, across - 45);
        cairo_line_to(cr, 90, across - 120);
        cairo_line_to(cr, 300, across);
        cairo_line_to(cr, 90, across + 120);
        cairo_line_to(cr, 90, across + 45);
        cairo_line_to(cr, -260, across + 45);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
}

// One period of the pusher belt, stretched over the mark: a chevron across the belt pointing
// along +x.
void draw_chevron(cairo_t* cr)
{
    double s = mark_size / 1060.0;
    cairo_scale(cr, s, s);
    cairo_move_to(cr, 180, 110);
    cairo_line_to(cr, 470, 110);
    cairo_line_to(cr, 900, half_cell);
    cairo_line_to(cr, 470, 950);
    cairo_line_to(cr, 180, 950);
    cairo_line_to(cr, 610, half_cell);
    cairo_close_path(cr);
    cairo_fill(cr);
}

} // namespace

double cell_noise(double x, double y, double scale, int seed)
{
    // Lattice cells per 1060 units: scale 10 gives 106, and x from -530 to 529.9 maps to indices 0
    // to 105.
    int period = static_cast<int>(std::lround(1060 / scale));
    int ix = static_cast<int>(std::floor((x + half_cell) / scale)) % period;
    int iy = static_cast<int>(std::floor((y + half_cell) / scale)) % period;
    // The % operator keeps a negative dividend's sign, so points before the cell's corner are
    // wrapped back into 0 to period - 1.
    if (ix < 0)
        ix += period;
    if (iy < 0)
        iy += period;
    std::uint32_t h = static_cast<std::uint32_t>(ix) * 374761393u + static_cast<std::uint32_t>(iy) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits divided by 2^24 give a value in [0, 1); each material passes its own seed,
    // so the patterns differ.
    return (h & 0xFFFFFF) / 16777216.0;
}

tile_materials::tile_materials(const tile_look& look) : look_(look)
{
    // Only slopes and pushers draw a mark. Other looks keep empty maps, which only the slope and
    // pusher branches of ground would read.
    if (look.ground == tile_ground::slope)
        arrows_ = draw_mark(mark_size, mark_size, draw_arrows);
    if (look.ground == tile_ground::pusher)
        chevrons_ = draw_mark(mark_size, mark_size, draw_chevron);
}

double tile_materials::mark(const std::vector<std::uint8_t>& m, double along, double across) const
{
    double scale = mark_size / 1060.0;
    int px = static_cast<int>(std::floor((along + half_cell) * scale));
    int py = static_cast<int>(std::floor((across + half_cell) * scale));
    if (px < 0 || py < 0 || px >= mark_size || py >= mark_size)
        return 0;
    return m[static_cast<std::size_t>(py) * mark_size + px] / 255.0;
}

std::uint32_t tile_materials::grass(double x, double y) const
{
    const theme_colours& c = colours_of(look_.theme);
    // Mown bands across the cell, and a fine grain.
    bool stripe = static_cast<int>(std::floor((x + half_cell) / (half_cell / 2))) % 2 == 1;
    std::uint32_t base = stripe ? c.grass_stripe : c.grass;
    return blend(base, 0x203010, 0.12 * cell_noise(x, y, 10, 1));
}

std::uint32_t tile_materials::water(double x, double y, int frame) const
{
    const theme_colours& c = colours_of(look_.theme);
    double t = frame * 2 * M_PI / 16;
    // Ripples travelling across the cell; every period divides the cell, so cells join up.
    double k = 2 * M_PI / 1060;
    double w = std::sin(3 * k * x + 2 * k * y - t) + 0.6 * std::sin(-2 * k * x + 4 * k * y + 2 * t) +
               0.4 * std::sin(5 * k * x - 3 * k * y - t);
    std::uint32_t base = blend(c.water, c.water_dark, 0.25 + 0.1 * std::sin(k * (x + y)));
    // The three waves sum to at most 2, so only crests above 1.1 lighten; everything below darkens
    // slightly.
    if (w > 1.1)
        return blend(base, c.water_light, (w - 1.1) * 1.5);
    return blend(base, c.water_dark, (1.1 - w) * 0.12);
}

std::uint32_t tile_materials::ground(double x, double y, int frame) const
{
    const theme_colours& c = colours_of(look_.theme);
    double dir = look_.direction * M_PI / 180;
    // Turns the point into the look's direction frame: direction 90 gives along = y and across =
    // -x.
    double along = x * std::cos(dir) + y * std::sin(dir), across = -x * std::sin(dir) + y * std::cos(dir);
    double r = std::hypot(x, y);
    // Grass is the default. Cases that break go on to the exit arrow and bank overlays, while
    // cases that return skip them.
    std::uint32_t out = grass(x, y);
    switch (look_.ground) {
    case tile_ground::outside: {
        out = blend(c.outside, 0x102010, 0.25 * cell_noise(x, y, 12, 2));
        if (cell_noise(x, y, 53, 3) > 0.93 && cell_noise(x, y, 17.6667, 4) > 0.6)
            out = c.outside_fleck;
        return out;
    }
    case tile_ground::grass: break;
    case tile_ground::sand: {
        out = blend(c.sand, c.sand_grain, cell_noise(x, y, 10, 5) * 0.7);
        // Raked arcs.
        double rake = std::sin(std::hypot(x + 400, y + 400) * 2 * M_PI / 90);
        out = blend(out, c.sand_grain, rake > 0.85 ? 0.35 : 0);
        break;
    }
    case tile_ground::water: return water(x, y, frame);
    case tile_ground::slope: {
        // Lighter uphill, darker downhill, with arrows pointing down.
        out = blend(out, 0xFFFFE0, 0.18 - 0.3 * (along / 1060));
        double m = mark(arrows_, along, across);
        out = blend(out, 0xFBFCF2, 0.95 * m);
        break;
    }
    case tile_ground::pusher: {
        // Over 16 frames the pattern moves one whole period, so the animation loops without a
        // seam.
        double shift = frame * belt_period / 16;
        // Adding four periods keeps fmod's argument positive, so a stays within 0 to belt_period.
        double a = std::fmod(along + half_cell - shift + 4 * belt_period, belt_period);
        if (std::fabs(across) < 420) {
            // The belt runs on from cell to cell; its chevrons move along it with the frames.
            out = blend(c.belt, 0x000000, 0.15 * cell_noise(x, y, 10, 6));
            // Stretches one belt period back onto the mark's full 1060-unit frame.
            double m = mark(chevrons_, a * 1060 / belt_period - half_cell, across);
            out = blend(out, c.belt_mark, m);
            if (std::fabs(across) > 385)
                out = blend(c.belt, 0xD0D0D0, 0.4);
        }
        break;
    }
    case tile_ground::cup: {
        if (r < cup_radius) {
            // The hole: its far inner wall catches the light, the near side is in shadow.
            double depth = (x + y) / (2 * cup_radius);
            // -depth is 0 on the half where x + y >= 0 and reaches about 0.71 at the edge of the
            // other half, so the weight tops out near 0.85.
            return blend(0x10180F, 0x4A5A3E, std::fmax(0.0, -depth) * 1.2);
        }
        if (r < cup_radius + 22)
            return c.rim;
        break;
    }
    case tile_ground::tunnel: {
        if (r < tunnel_radius)
            return blend(0x0C0C0C, 0x303030, std::fmax(0.0, -(x + y) / (2 * tunnel_radius)));
        if (r < tunnel_radius + 45) {
            // A ring of stones round the mouth.
            double a = std::atan2(y, x);
            double joint = std::fabs(std::sin(a * 7));
            return joint < 0.12 ? 0x4A4A46 : blend(c.stone, 0x000000, 0.2 * cell_noise(x, y, 15, 7));
        }
        break;
    }
    }
    if (look_.exit_heading >= 0) {
        double h = look_.exit_heading * M_PI / 180;
        // The ball comes out of the hood's dark mouth; an arrow points the way it leaves.
        double r = std::hypot(x, y);
        if (r < tile_sizes::hood_inner && x * std::cos(h) + y * std::sin(h) < 0)
            return blend(0x101010, 0x303030, r / tile_sizes::hood_inner);
        double a = x * std::cos(h) + y * std::sin(h), b = -x * std::sin(h) + y * std::cos(h);
        // A triangle ahead of the exit, 100 to each side at the mouth and narrowing to a point 300
        // out.
        if (a > 0 && a < 300 && std::fabs(b) < 100 - a / 3)
            out = blend(out, c.rim, 0.6);
    }
    // Banks along water: a strip of pale stones.
    static const double nx[4] = {1, 0, -1, 0}, ny[4] = {0, 1, 0, -1};
    for (int e = 0; e < 4; ++e) {
        if (!look_.bank[e])
            continue;
        // d is the distance inward from edge e, with nx and ny in tile_edge order (+x, +y, -x,
        // -y). The strip is 60 deep, and its outer 12 units are darkened further.
        double d = half_cell - (nx[e] * x + ny[e] * y);
        if (d < 60)
            out = blend(c.bank, 0x000000, 0.25 * cell_noise(x, y, 26.5, 8) + (d < 12 ? 0.3 : 0));
    }
    return out;
}

std::uint32_t tile_materials::solid(const tile_solid& s, bool top, double x, double y, double z) const
{
    const theme_colours& c = colours_of(look_.theme);
    if (s.kind == tile_solid::hood) {
        // Dressed stones in rings.
        double a = std::atan2(y, x);
        // sin(9a) gives 18 radial joints, shifted half a radian above height 60 so the courses
        // stagger; horizontal joints come every 45 units.
        bool joint = std::fabs(std::sin(a * 9 + (z > 60 ? 0.5 : 0))) < 0.1 || std::fabs(std::fmod(z, 45.0)) < 4;
        return blend(top ? c.post_top : c.stone, 0x000000, joint ? 0.45 : 0.15 * cell_noise(x, y, 15, 14));
    }
    if (s.kind == tile_solid::post) {
        std::uint32_t base = top ? c.post_top : c.post;
        return blend(base, 0x000000, 0.15 * cell_noise(x + z, y - z, 20, 9));
    }
    std::uint32_t base = top ? c.wall_top : c.wall;
    if (look_.theme == tile_theme::moor) {
        // Dry stones: irregular blocks in courses.
        int course = static_cast<int>(std::floor(z / 22));
        // Straight walls on the x edges run along y, so y is their along coordinate; other walls
        // use x. Each 22-unit course also shifts the noise so that blocks don't line up between
        // courses.
        double along = (s.kind == tile_solid::straight && (s.edge % 2) == 0) ? y : x;
        double n = cell_noise(along + course * 37, course * 53.0, 53, 10);
        base = blend(base, 0x000000, 0.3 * n);
        // The bottom 3 units of each course darken as mortar; adding 1000 keeps fmod's argument
        // positive for heights above -1000.
        if (!top && std::fmod(z + 1000, 22) < 3)
            base = blend(base, 0x000000, 0.4);
    } else if (!top) {
        // A painted board with a dark line along its foot.
        double above = z - std::fmod(z, 1.0);
        base = blend(base, 0x000000, above < 10 ? 0.35 : 0.08 * cell_noise(x, y, 10, 11));
    }
    return base;
}

std::uint32_t tile_materials::cliff(double x, double y, double z) const
{
    const theme_colours& c = colours_of(look_.theme);
    // Bands repeat every 40 units of height, with their phase shifted by noise on a 53-unit
    // lattice so they wobble. Only band values above 0.6 take the band colour.
    double band = std::sin(z * 2 * M_PI / 40 + cell_noise(x, y, 53, 12) * 2);
    return blend(blend(c.cliff, c.cliff_band, band > 0.6 ? 0.8 : 0.0), 0x000000, 0.2 * cell_noise(x - z, y + z, 15, 13));
}
