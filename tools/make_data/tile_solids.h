#pragma once

#include <vector>

#include "tile_look.h"

// The things that stand on a cell's floor and stop the ball: straight walls along the edges,
// curved walls in rounded corners, a round post, and the cliff faces of a raised cell.
// Each is a signed distance in the ground plane: positive on the side where the ball rolls,
// negative inside, with the outward normal (towards the ball's side) as a world heading.
struct tile_solid {
    // A hood is the stone half-ring over a tunnel's mouth or exit: seen, never hit.
    enum kind_type { straight, curved, post, cliff, hood } kind;
    int edge = 0;           // straight: the edge it stands on; cliff: 1 for the +x face, 2 for +y, 3 both
    int sx = 0, sy = 0;     // curved: the corner's side in x and y (+1 or -1)
    double height = 0;      // above the floor it stands on (a hood: at its back)
    int facing = 0;         // hood: the heading its open side faces
    // Distance from (x, y) to the solid's face (negative inside) and the face's outward normal.
    double distance(double x, double y, double* normal_degrees) const;
    // True where the solid covers the ground point (x, y) of its own cell.
    bool covers(double x, double y) const;
    // Height above the floor at a covered point.
    double rise(double x, double y) const;
};

// Thickness of a straight wall, radius of a curved corner's inner face, radius of a post.
namespace tile_sizes {
constexpr double wall_thickness = 70;
constexpr double wall_height = 66;
constexpr double slope_front_wall_height = 45;
constexpr double corner_radius = 330;
constexpr double post_radius = 95;
constexpr double post_height = 105;
constexpr double cliff_height = 159;
constexpr double hood_inner = 165, hood_outer = 235;
} // namespace tile_sizes

// The solids of a look, in drawing order.
std::vector<tile_solid> solids_of(const tile_look& look);
