#pragma once

// The isometric mapping between a cell's local world coordinates and the pixels of its
// 212 x 212 tile block, and the size of the ball's picture on it.
namespace tile_geometry {

constexpr int block = 212;
constexpr double half_cell = 530;  // world units from a cell's centre to its edges
constexpr double level_height = 159;

// Block pixel (u, v) of a cell-local point: the cell's centre on the ground lies at (106, 159).
inline double block_u(double x, double y) { return 106 + (x - y) / 10; }
inline double block_v(double x, double y, double z) { return 159 + (x + y) / 20 - z / 3; }
// The point at height z that block pixel (u, v) shows.
inline void point_at(double u, double v, double z, double* x, double* y)
{
    double a = 10 * (u - 106), b = 20 * (v - 159 + z / 3);
    *x = (a + b) / 2;
    *y = (b - a) / 2;
}

// The ball's picture on the map: a disc of this radius whose centre lies this far above the
// ball's ground point; the ball itself is a sphere of about this radius in world units.
constexpr double ball_picture_radius = 8.5;
constexpr double ball_picture_lift = 7;
constexpr double ball_radius = 64;

} // namespace tile_geometry
