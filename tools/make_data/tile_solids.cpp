#include "tile_solids.h"

#include <algorithm>
#include <cmath>

#include "tile_geometry.h"

namespace {

using tile_geometry::half_cell;
using namespace tile_sizes;

double degrees_of(double x, double y)
{
    double a = std::atan2(y, x) * 180 / M_PI;
    return a < 0 ? a + 360 : a;
}

// The inward offset of a straight wall's inner face and the centre of a rounded corner.
constexpr double inner = half_cell - wall_thickness;
constexpr double corner_centre = inner - corner_radius;
constexpr double not_near = 1e9;

} // namespace

double tile_solid::distance(double x, double y, double* normal) const
{
    switch (kind) {
    case straight: {
        // Only the inner face can be reached: the wall reaches on outwards without end.
        static const double nx[4] = {-1, 0, 1, 0}, ny[4] = {0, -1, 0, 1};
        *normal = degrees_of(nx[edge], ny[edge]);
        return inner + (nx[edge] * x + ny[edge] * y);
    }
    case curved: {
        // Only inside its corner's quarter; beyond it the straight walls hold the ball.
        double ox = sx * corner_centre, oy = sy * corner_centre;
        if (sx * x <= sx * ox || sy * y <= sy * oy) {
            *normal = 0;
            return not_near;
        }
        double dx = ox - x, dy = oy - y;
        double r = std::hypot(dx, dy);
        *normal = r > 0 ? degrees_of(dx, dy) : 0;
        return corner_radius - r;
    }
    case post: {
        double r = std::hypot(x, y);
        *normal = r > 0 ? degrees_of(x, y) : 0;
        return r - post_radius;
    }
    case hood:
        *normal = 0;
        return not_near;
    case cliff: {
        // The raised cell as a box seen from the front: its faces towards +x and +y.
        double a = x - half_cell, b = y - half_cell;
        if (edge == 1) {
            *normal = 0;
            return a;
        }
        if (edge == 2) {
            *normal = 90;
            return b;
        }
        if (a > 0 && b > 0) {
            *normal = degrees_of(a, b);
            return std::hypot(a, b);
        }
        *normal = a > b ? 0 : 90;
        return std::max(a, b);
    }
    }
    return 0;
}

bool tile_solid::covers(double x, double y) const
{
    if (std::fabs(x) > half_cell || std::fabs(y) > half_cell)
        return false;
    double n;
    switch (kind) {
    case straight: return distance(x, y, &n) < 0;
    case curved: return distance(x, y, &n) < 0;
    case post: return distance(x, y, &n) < 0;
    case cliff: return false;
    case hood: {
        double r = std::hypot(x, y);
        double f = facing * M_PI / 180;
        return r > hood_inner && r < hood_outer && x * std::cos(f) + y * std::sin(f) < 0;
    }
    }
    return false;
}

double tile_solid::rise(double x, double y) const
{
    if (kind != hood)
        return height;
    // Highest at its back, falling towards its open side like the top of an arch.
    double f = facing * M_PI / 180;
    double back = -(x * std::cos(f) + y * std::sin(f)) / std::fmax(1.0, std::hypot(x, y));
    return height * (0.35 + 0.65 * std::sqrt(std::fmax(0.0, back)));
}

std::vector<tile_solid> solids_of(const tile_look& look)
{
    std::vector<tile_solid> out;
    for (int e = 0; e < 4; ++e) {
        if (look.wall[e]) {
            tile_solid s{tile_solid::straight};
            s.edge = e;
            // The walls on a slope's front edges stand lower. A wall's picture hides the floor
            // behind it (a full wall about 440 units of it), and a ball there whose picture lies
            // wholly over the wall reads no slope and keeps its height. Over a lower wall the top
            // of a touching ball's picture shows the slope, while the wall's face still meets the
            // picture, so that foot band and face together stop the ball.
            bool front = e == edge_plus_x || e == edge_plus_y;
            s.height = front && look.ground == tile_ground::slope ? slope_front_wall_height : wall_height;
            out.push_back(s);
        }
    }
    if (look.round) {
        // A corner between two walls: +x/-x walls with +y/-y walls.
        static const int xs[2] = {edge_plus_x, edge_minus_x}, ys[2] = {edge_plus_y, edge_minus_y};
        for (int a = 0; a < 2; ++a) {
            for (int b = 0; b < 2; ++b) {
                if (look.wall[xs[a]] && look.wall[ys[b]]) {
                    tile_solid s{tile_solid::curved};
                    s.sx = a == 0 ? 1 : -1;
                    s.sy = b == 0 ? 1 : -1;
                    s.height = wall_height;
                    out.push_back(s);
                }
            }
        }
    }
    if (look.post) {
        tile_solid s{tile_solid::post};
        s.height = post_height;
        out.push_back(s);
    }
    if (look.ground == tile_ground::tunnel || look.exit_heading >= 0) {
        tile_solid s{tile_solid::hood};
        s.height = 125;
        s.facing = look.ground == tile_ground::tunnel ? 45 : look.exit_heading;
        out.push_back(s);
    }
    if (look.level > 0 && (look.cliff[0] || look.cliff[1])) {
        tile_solid s{tile_solid::cliff};
        s.edge = (look.cliff[0] ? 1 : 0) | (look.cliff[1] ? 2 : 0);
        s.height = cliff_height;
        out.push_back(s);
    }
    return out;
}
