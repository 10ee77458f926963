#pragma once

#include <cstdint>
#include <vector>

#include "tile_look.h"
#include "tile_solids.h"

// The colours of a look's materials before light: ground, walls, posts and cliffs, with the
// painted marks that tell a player what a surface does (arrows down a slope, chevrons on a
// pusher belt, the rim of the cup). Marks are drawn with Cairo in the cell's ground plane.
class tile_materials {
public:
    explicit tile_materials(const tile_look& look);

    // Ground colour at a cell-local point in an animation frame (0 to 15).
    std::uint32_t ground(double x, double y, int frame) const;
    std::uint32_t solid(const tile_solid& s, bool top, double x, double y, double z) const;
    std::uint32_t cliff(double x, double y, double z) const;

private:
    // A mark's coverage (0 to 1) at a point of the mark's own frame, whose +x axis points
    // along the look's direction.
    double mark(const std::vector<std::uint8_t>& m, double along, double across) const;
    std::uint32_t grass(double x, double y) const;
    std::uint32_t water(double x, double y, int frame) const;

    const tile_look& look_;
    std::vector<std::uint8_t> arrows_;   // slope: arrows pointing downhill
    std::vector<std::uint8_t> chevrons_; // pusher: one period of the belt's chevrons
};

// Cheap repeatable noise in [0, 1) on a lattice that repeats with the cell.
double cell_noise(double x, double y, double scale, int seed);
