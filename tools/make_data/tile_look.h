#pragma once

#include <string>

// One cell's look: everything the tile renderer needs to draw a cell's block and its surface
// codes. Two cells with equal looks share a block of the tile sheet.
//
// Cell-local world coordinates: x and y from the cell's centre (-530 to 530), z above the
// lowest ground. Edges are named by the side of the cell they lie on.
enum tile_edge : int { edge_plus_x = 0, edge_plus_y = 1, edge_minus_x = 2, edge_minus_y = 3 };

enum class tile_ground : int { outside, grass, sand, water, slope, pusher, cup, tunnel };

enum class tile_theme : int { park, moor };

struct tile_look {
    tile_theme theme = tile_theme::park;
    tile_ground ground = tile_ground::grass;
    // Downhill heading of a slope, push heading of a pusher (0, 90, 180 or 270).
    int direction = 0;
    // Height level of the cell (a slope rises from this level to the next one uphill).
    int level = 0;
    bool wall[4] = {};
    // Water lies beyond this edge: the cell draws the bank.
    bool bank[4] = {};
    // The cell beyond the +x or +y edge lies lower: the cell shows a cliff face there.
    bool cliff[2] = {};
    // Corners where two walls meet are rounded into curved walls.
    bool round = false;
    // A round post stands in the middle of the cell.
    bool post = false;
    // The ball leaves a tunnel here with this heading (-1: no tunnel exit).
    int exit_heading = -1;

    // A text that is equal for equal looks.
    std::string key() const;
};
