#pragma once

#include "g_hole_geometry.h"

// The hole's isometric mapping (g_hole_geometry) seen from inside one tile block, in
// floating point for the renderer's sub-pixel rays. Cell-local world coordinates: x and y from
// the cell's centre (-530 to 530), z above the lowest ground.
namespace tile_geometry {

constexpr int block = block_size;
constexpr double half_cell = cell_side / 2.0;
constexpr double level_world = level_height;

// A point shows on the map surface (block_size / 2, sprite_offset) right of and below its
// reference point, where the ball's picture puts the ball's foot; the block itself starts
// diamond_height above the cell's reference point.
constexpr double centre_u = block_size / 2.0;
constexpr double centre_v = diamond_height + g_hole_geometry::sprite_offset;

// Block pixel (u, v) of a cell-local point: the same mapping as g_hole_geometry::map_point,
// without its truncation.
inline double block_u(double x, double y) { return centre_u + (x - y) / 10; }
inline double block_v(double x, double y, double z) { return centre_v + (x + y) / 20 - 53 * z / level_world; }
// The point at height z that block pixel (u, v) shows.
inline void point_at(double u, double v, double z, double* x, double* y)
{
    double a = 10 * (u - centre_u), b = 20 * (v - centre_v + 53 * z / level_world);
    *x = (a + b) / 2;
    *y = (b - a) / 2;
}
// Ground run of a ray through a pixel per unit of height.
constexpr double ray_run = 20.0 * 53 / level_world / 2;

// The ball's picture on the map, measured from the rendered ball: a disc of this radius whose
// centre lies this far above the ball's foot; the ball is a sphere of about this radius in
// world units (the picture's radius at the map's horizontal scale).
constexpr double ball_picture_radius = 8.5;
constexpr double ball_picture_lift = 7;
constexpr double ball_radius = 64;

} // namespace tile_geometry
