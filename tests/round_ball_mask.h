#pragma once

#include <cstdint>
#include <vector>

#include "g_hole_physics.h"

// A round ball of radius 9 pixels centred where the ball's picture stands, in the picture's
// 2:1-squashed rows: the ball mask the simulation tests play with.
inline std::vector<std::uint8_t> round_ball_mask()
{
    constexpr int size = sprite_size;
    std::vector<std::uint8_t> mask(size * size, 0);
    for (int y = 91; y <= 107; ++y) {
        for (int x = 97; x <= 114; ++x) {
            double dx = x - 105.5, dy = (y - 99) * 1.06;
            if (dx * dx + dy * dy <= 9.0 * 9.0)
                mask[static_cast<std::size_t>(y * size + x)] = 1;
        }
    }
    return mask;
}
