#pragma once

#include <cmath>
#include <cstdint>

// One sun high over the viewer's left shoulder: faces towards +x and +y (the two sides a
// player sees) get different light, tops the most; ground beside a solid gets a soft shadow.
namespace tile_lighting {

inline double light(double nx, double ny, double nz)
{
    const double lx = 0.30, ly = -0.55, lz = 1.0;
    const double length = std::sqrt(lx * lx + ly * ly + lz * lz);
    double n = std::sqrt(nx * nx + ny * ny + nz * nz);
    double d = (nx * lx + ny * ly + nz * lz) / (length * n);
    return 0.5 + 0.55 * std::fmax(0.0, d);
}

// Darkening of the ground at distance d (world units) from the nearest solid.
inline double contact_shadow(double d)
{
    return d < 0 ? 0.7 : 1.0 - 0.3 * std::exp(-d / 45);
}

inline std::uint32_t lit(std::uint32_t rgb, double f)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double c = ((rgb >> shift) & 0xFF) * f;
        out |= static_cast<std::uint32_t>(std::lround(std::fmin(255.0, std::fmax(0.0, c)))) << shift;
    }
    return out;
}

} // namespace tile_lighting
