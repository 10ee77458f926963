#pragma once

#include <map>
#include <string>
#include <vector>

#include "tile_look.h"

// A hole as its designer writes it: a small text file with a header, a legend that gives
// every grid character its meaning, and the grid itself (one character per cell, columns
// along +x, rows along +y; spaces between characters are ignored).
//
//   par 3                      strokes a good player needs
//   theme park                 park or moor
//   aim 0                      the first aim: 0 right, 90 down, 180 left, 270 up the grid
//   legend
//   . outside                  one line per character: a ground and its extras
//   g grass
//   T grass tee
//   grid
//   . . . . .
//   . T g C .
//   . . . . .
//
//   proof 0 10,180 45,90       a stroke sequence that holes ball kind 0, 1 or 2 (aim,power)
//   shortest 0 2               the fewest strokes found for that ball
//
// Grounds: outside, grass, sand, water, cup, tunnel, slope DIR (downhill), pusher DIR.
// Extras: raised (level 1), post, round (curved corners), tee, exit DIR (tunnel exit),
// animated, wall DIR. DIR is right, down, left, up or 0, 90, 180, 270. Edges between the
// course and the outside always get walls; the grid ends at the first empty line.
struct hole_legend_entry {
    tile_ground ground = tile_ground::grass;
    int direction = 0;
    bool raised = false, post = false, round = false, tee = false, animated = false;
    int exit_heading = -1;
    bool wall[4] = {};
    int line = 0, column = 0;
};

struct hole_proof {
    int ball = 0;
    std::vector<std::pair<int, int>> strokes; // aim, power
};

struct hole_source {
    std::string file;
    int par = 0;
    tile_theme theme = tile_theme::park;
    int aim = -1;
    std::map<char, hole_legend_entry> legend;
    std::vector<std::string> grid;            // cell characters, row by row
    std::vector<std::vector<int>> grid_place; // source line and column of each cell: line * 1000 + column
    std::vector<hole_proof> proofs;
    int line_count = 0;
};

// Reads a hole source; false with "file:line:column: message" in error on the first mistake.
bool parse_hole_source(const std::string& file, const std::string& text, hole_source& out, std::string& error);
