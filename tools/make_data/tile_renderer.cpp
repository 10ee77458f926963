#include "tile_renderer.h"

#include <algorithm>
#include <cmath>

#include "canvas.h"
#include "tile_geometry.h"
#include "tile_lighting.h"
#include "tile_materials.h"
#include "tile_solids.h"

namespace {

using namespace tile_geometry;

constexpr double grid_step = 5;   // world units between height samples
constexpr int grid_count = 213;   // samples across the cell
constexpr double march_step = 1.5; // height lost per step along a ray
constexpr double cup_capture = 95, tunnel_capture = 135;
constexpr double cup_lip = 127;
constexpr double water_front = 25;
constexpr double wall_reach = 130; // beyond this a ball's picture cannot touch a solid's codes
constexpr std::uint8_t code_foot = 32, code_cup = 64, code_cup_front = 65, code_tunnel = 60;
constexpr std::uint8_t code_water = 72, code_water_front = 73, code_sand = 56;

enum hit_type { hit_none, hit_floor, hit_solid, hit_cliff };

struct hit {
    hit_type type = hit_none;
    double x = 0, y = 0, z = 0;
    int solid = -1;
    bool top = false;
    double nx = 0, ny = 0, nz = 1;
};

// Traces rays through one cell: the floor (flat, raised or sloping) with its solids on it.
class cell_tracer {
public:
    explicit cell_tracer(const tile_look& look) : look_(look), solids_(solids_of(look)), materials_(look)
    {
        heights_.resize(grid_count * grid_count);
        owners_.resize(grid_count * grid_count);
        for (int gy = 0; gy < grid_count; ++gy) {
            for (int gx = 0; gx < grid_count; ++gx) {
                double x = -half_cell + gx * grid_step, y = -half_cell + gy * grid_step;
                double h = floor_height(x, y);
                int owner = -1;
                double top = h;
                for (std::size_t k = 0; k < solids_.size(); ++k) {
                    if (solids_[k].covers(x, y) && h + solids_[k].rise(x, y) > top) {
                        top = h + solids_[k].rise(x, y);
                        owner = static_cast<int>(k);
                    }
                }
                heights_[gy * grid_count + gx] = top;
                owners_[gy * grid_count + gx] = owner;
                top_ = std::max(top_, top + 2);
            }
        }
    }

    const std::vector<tile_solid>& solids() const { return solids_; }
    const tile_materials& materials() const { return materials_; }
    bool sloping() const { return look_.ground == tile_ground::slope; }

    double floor_height(double x, double y) const
    {
        double base = level_world * look_.level;
        if (look_.ground != tile_ground::slope)
            return base;
        double d = look_.direction * M_PI / 180;
        double along = std::clamp(x * std::cos(d) + y * std::sin(d), -half_cell, half_cell);
        return base + level_world * (0.5 - along / (2 * half_cell));
    }

    // The ground point under block pixel (u, v) for a ball resting on the floor there.
    void ground_point(double u, double v, double* x, double* y) const
    {
        double z = level_world * look_.level;
        for (int k = 0; k < 3; ++k) {
            point_at(u, v, z, x, y);
            z = floor_height(std::clamp(*x, -half_cell, half_cell), std::clamp(*y, -half_cell, half_cell));
        }
        point_at(u, v, z, x, y);
    }

    hit trace(double u, double v) const
    {
        hit h;
        double x0, y0;
        point_at(u, v, 0, &x0, &y0);
        double enter_x = (half_cell - x0) / ray_run, enter_y = (half_cell - y0) / ray_run;
        double zlo = std::max({0.0, (-half_cell - x0) / ray_run, (-half_cell - y0) / ray_run});
        double zhi = std::min({top_, enter_x, enter_y});
        if (zlo > zhi)
            return h;
        for (double z = zhi;; z -= march_step) {
            if (z < zlo)
                z = zlo;
            double x = x0 + ray_run * z, y = y0 + ray_run * z;
            int gx = std::clamp(static_cast<int>(std::lround((x + half_cell) / grid_step)), 0, grid_count - 1);
            int gy = std::clamp(static_cast<int>(std::lround((y + half_cell) / grid_step)), 0, grid_count - 1);
            double top = heights_[gy * grid_count + gx];
            if (top >= z) {
                int owner = owners_[gy * grid_count + gx];
                bool on_top = top - z <= march_step + 1.2;
                h.x = x;
                h.y = y;
                h.z = z;
                h.solid = owner;
                h.top = on_top;
                if (owner < 0 && on_top) {
                    h.type = hit_floor;
                    ground_point(u, v, &h.x, &h.y);
                    h.z = floor_height(h.x, h.y);
                    if (look_.ground == tile_ground::slope) {
                        double d = look_.direction * M_PI / 180;
                        h.nx = 0.15 * std::cos(d);
                        h.ny = 0.15 * std::sin(d);
                    }
                } else if (owner < 0) {
                    // The side of a raised or sloping floor: a cliff face.
                    h.type = hit_cliff;
                    bool plus_x = enter_x <= enter_y;
                    h.nx = plus_x ? 1 : 0;
                    h.ny = plus_x ? 0 : 1;
                    h.nz = 0;
                } else if (on_top) {
                    h.type = hit_solid;
                } else {
                    h.type = hit_solid;
                    double n;
                    solids_[owner].distance(x, y, &n);
                    h.nx = std::cos(n * M_PI / 180);
                    h.ny = std::sin(n * M_PI / 180);
                    h.nz = 0;
                }
                return h;
            }
            if (z <= zlo)
                return h;
        }
    }

    // Distance from a ground point to the nearest wall or post (for the shadow at its foot).
    double nearest_solid(double x, double y) const
    {
        double best = 1e9, n;
        for (const tile_solid& s : solids_)
            if (s.kind != tile_solid::cliff && s.kind != tile_solid::hood)
                best = std::min(best, s.distance(x, y, &n));
        return best;
    }

    std::uint32_t colour(const hit& h, int frame) const
    {
        using namespace tile_lighting;
        double f = light(h.nx, h.ny, h.nz);
        switch (h.type) {
        case hit_none: return canvas_key;
        case hit_floor:
            return lit(materials_.ground(h.x, h.y, frame), f * contact_shadow(nearest_solid(h.x, h.y)));
        case hit_solid: {
            const tile_solid& s = solids_[h.solid];
            return lit(materials_.solid(s, h.top, h.x, h.y, h.z - floor_height(h.x, h.y)), f);
        }
        case hit_cliff: return lit(materials_.cliff(h.x, h.y, h.z), f);
        }
        return canvas_key;
    }

    static constexpr std::uint32_t canvas_key = key_colour;

private:
    const tile_look& look_;
    std::vector<tile_solid> solids_;
    tile_materials materials_;
    std::vector<double> heights_;
    std::vector<int> owners_;
    double top_ = 0;
};

bool in_capture(const tile_look& look, double x, double y)
{
    switch (look.ground) {
    case tile_ground::cup: return std::hypot(x, y) < cup_capture;
    case tile_ground::tunnel: return std::hypot(x, y) < tunnel_capture;
    case tile_ground::water: return std::fabs(x) <= half_cell && std::fabs(y) <= half_cell;
    default: return false;
    }
}

// The floor's own code at a ground point.
std::uint8_t floor_code(const tile_look& look, double x, double y)
{
    double d = look.direction * M_PI / 180;
    double across = -x * std::sin(d) + y * std::cos(d);
    switch (look.ground) {
    case tile_ground::sand: return code_sand;
    case tile_ground::water: return code_water;
    case tile_ground::slope: return static_cast<std::uint8_t>(51 - look.direction / 90);
    case tile_ground::pusher:
        if (std::fabs(across) < 420)
            return static_cast<std::uint8_t>(27 - look.direction / 90);
        return 0;
    default: return 0;
    }
}

// The codes of captures: every pixel of the picture of a ball whose ground point lies in the
// capture counts, so that a ball standing in it lies wholly over its codes.
std::uint8_t capture_code(const tile_look& look, const cell_tracer& tracer, double u, double v)
{
    if (look.ground != tile_ground::cup && look.ground != tile_ground::tunnel && look.ground != tile_ground::water)
        return 0;
    bool any = false;
    for (int k = 0; k <= 8 && !any; ++k) {
        double a = k * M_PI / 4;
        double r = k == 8 ? 0 : ball_picture_radius;
        double x, y;
        tracer.ground_point(u + r * std::cos(a), v + ball_picture_lift + r * std::sin(a), &x, &y);
        any = in_capture(look, x, y);
    }
    if (!any)
        return 0;
    double x, y;
    tracer.ground_point(u, v, &x, &y);
    switch (look.ground) {
    case tile_ground::cup: return std::hypot(x, y) < cup_lip && x + y > 0 ? code_cup_front : code_cup;
    case tile_ground::tunnel: return code_tunnel;
    default: {
        bool inside = std::fabs(x) <= half_cell && std::fabs(y) <= half_cell;
        return inside && (x > half_cell - water_front || y > half_cell - water_front) ? code_water_front : code_water;
    }
    }
}

// How deep inside a solid a ball's ground point may lie and still count as touching it, for
// the touch band and for the faces seen from behind (which reach down to the band, so that a
// ball behind a wall never leaves the wall's codes before it touches the wall).
double touch_depth(const tile_solid& s)
{
    switch (s.kind) {
    case tile_solid::straight:
    case tile_solid::curved: return tile_sizes::wall_thickness + 20;
    case tile_solid::post: return 2 * tile_sizes::post_radius;
    case tile_solid::cliff: return 100;
    case tile_solid::hood: return 0;
    }
    return 0;
}

// The code a solid gives a pixel, or 0. A ball's picture touches the band of a solid exactly
// when the ball reaches the solid: the band holds the pixels that every picture of a touching
// ball covers. Faces that the ball meets from behind (outward normal 180 to 359) are hit only
// at their foot, so their band is a wall foot and the face above it carries the face's code.
std::uint8_t solid_code(const cell_tracer& tracer, const tile_solid& s, bool silhouette, double u, double v,
                        double* priority)
{
    // The ball stands on the ground below a cliff, and on the floor (which may slope) beside
    // anything else.
    auto contact = [&](double pu, double pv, double* px, double* py) {
        if (s.kind == tile_solid::cliff)
            point_at(pu, pv, 0, px, py);
        else
            tracer.ground_point(pu, pv, px, py);
    };
    double cu = u, cv = v + ball_picture_lift;
    double x, y, n;
    contact(cu, cv, &x, &y);
    double d = s.distance(x, y, &n);
    if (d > ball_radius + wall_reach)
        return 0;
    bool touching = true;
    double open = -1e9, open_normal = n;
    for (int k = 0; k < 12 && touching; ++k) {
        double a = k * M_PI / 6, sx, sy, sn;
        contact(cu + ball_picture_radius * std::cos(a), cv + ball_picture_radius * std::sin(a), &sx, &sy);
        double sd = s.distance(sx, sy, &sn);
        touching = sd < ball_radius;
        if (sd > open) {
            open = sd;
            open_normal = sn;
        }
    }
    // Too deep inside the solid: only balls beyond it cover the pixel. On a flat floor that is
    // judged by the ball whose picture is centred on the pixel. A sloping floor seen from the
    // camera spreads the feet of the balls that cover one pixel over up to twice the ground, wider
    // than a ball's reach and a wall's depth together; there the ball nearest to the open side
    // is judged, or a wall on a slope would have no touching band at all.
    double depth = tracer.sloping() && s.kind != tile_solid::cliff ? open : d;
    if (depth <= -touch_depth(s))
        return 0;
    if (touching) {
        *priority = 10000 - d;
        return open_normal < 180 ? wall_code(open_normal) : code_foot;
    }
    if (silhouette && n >= 180) {
        *priority = -d;
        return wall_code(n);
    }
    return 0;
}

} // namespace

std::uint8_t wall_code(double normal)
{
    int n = static_cast<int>(std::lround(normal / 2)) * 2 % 360;
    if (n < 0)
        n += 360;
    int w = (n + 90) % 360;
    return static_cast<std::uint8_t>(255 - w / 2);
}

tile_block render_look(const tile_look& look, int frame_count)
{
    tile_block out;
    out.codes.assign(block * block, 0);
    out.frames.assign(frame_count, std::vector<std::uint32_t>(block * block, key_colour));
    cell_tracer tracer(look);

    const double offsets[4][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};
    const std::vector<tile_solid>& solids = tracer.solids();
    for (int v = 0; v < block; ++v) {
        for (int u = 0; u < block; ++u) {
            hit samples[4];
            int covered = 0;
            for (int k = 0; k < 4; ++k) {
                samples[k] = tracer.trace(u + offsets[k][0], v + offsets[k][1]);
                covered += samples[k].type != hit_none;
            }
            if (covered > 0) {
                for (int f = 0; f < frame_count; ++f) {
                    double r = 0, g = 0, b = 0;
                    for (const hit& h : samples) {
                        if (h.type == hit_none)
                            continue;
                        std::uint32_t c = tracer.colour(h, f);
                        r += (c >> 16) & 0xFF;
                        g += (c >> 8) & 0xFF;
                        b += c & 0xFF;
                    }
                    auto avg = [covered](double s) { return static_cast<std::uint32_t>(std::lround(s / covered)); };
                    out.frames[f][v * block + u] = away_from_key((avg(r) << 16) | (avg(g) << 8) | avg(b));
                }
            }

            // Codes from the pixel's centre.
            double cu = u + 0.5, cv = v + 0.5;
            hit centre = tracer.trace(cu, cv);
            std::uint8_t code = centre.type == hit_floor ? floor_code(look, centre.x, centre.y) : 0;
            if (std::uint8_t c = capture_code(look, tracer, cu, cv))
                code = c;
            double best = -1e18;
            for (std::size_t k = 0; k < solids.size(); ++k) {
                if (solids[k].kind == tile_solid::hood)
                    continue;
                double priority = 0;
                bool silhouette = centre.type == hit_solid && centre.solid == static_cast<int>(k);
                if (solids[k].kind == tile_solid::cliff)
                    silhouette = centre.type == hit_cliff;
                std::uint8_t c = solid_code(tracer, solids[k], silhouette, cu, cv, &priority);
                if (c != 0 && priority > best) {
                    best = priority;
                    code = c;
                }
            }
            // A wall or post on a ramp hides the ramp's floor behind it, and the only ball whose
            // picture reaches above the touching band of its face is one rolling on the ramp
            // behind it. Without the slope's code there that ball would read level ground, stop
            // climbing or descending, and its picture would drift off the ramp's surface.
            if (code == 0 && tracer.sloping() && centre.type == hit_solid &&
                solids[centre.solid].kind != tile_solid::hood)
                code = floor_code(look, 0, 0);
            out.codes[v * block + u] = code;
        }
    }
    return out;
}
