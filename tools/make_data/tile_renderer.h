#pragma once

#include <cstdint>
#include <vector>

#include "tile_look.h"

// A cell look drawn into its 212 x 212 block: one picture per animation frame (0xRRGGBB,
// with the colour key where the block is transparent) and one surface code per pixel.
// Pictures and codes come from the same trace of the same shapes, so they cannot disagree;
// the codes do not depend on the frame.
struct tile_block {
    std::vector<std::vector<std::uint32_t>> frames;
    std::vector<std::uint8_t> codes;
};

tile_block render_look(const tile_look& look, int frame_count);

// The code of a wall pixel whose outward normal is the given heading (rounded to even degrees).
std::uint8_t wall_code(double normal_degrees);
